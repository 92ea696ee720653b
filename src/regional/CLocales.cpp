/*
 * Builds the installed-locale catalogue. load runs "locale -a", splits its output into lines and
 * hands each line to addLocaleName, then sorts once. addLocaleName splits a name into language,
 * country and codeset and files it under an existing language and country, or creates them;
 * CUniqueStrings keeps each country's codesets free of repeats. sort orders the languages, then
 * each language's countries, then each country's codesets.
 */
#include "regional/CLocales.h"

#include "regional/LocaleText.h"
#include "system/ShellCommand.h"

#include <algorithm>
#include <cstdio>

namespace dorovozez {

void CLocales::CUniqueStrings::add(const std::string& text)
{
    // A linear search, so each add scans the whole list.
    if (!contains(text))
        push_back(text);
}

bool CLocales::CUniqueStrings::contains(const std::string& text) const
{
    return std::find(begin(), end(), text) != end();
}

CLocales::CLocaleCountry::CLocaleCountry(const std::string& country_, const std::string& codeset)
    : country(country_)
{
    encodings.add(codeset);
}

CLocales::CLocaleLanguageCountries::CLocaleLanguageCountries(
    const std::string& language_, const std::string& country, const std::string& codeset)
    : language(language_)
{
    // A new language always starts with the country and codeset of the line that named it.
    countries.emplace_back(country, codeset);
}

void CLocales::addLocaleName(const std::string& line)
{
    std::string language;
    std::string country;
    std::string codeset;
    parseLocaleName(line, language, country, codeset);
    // A blank line names no locale; taking it would offer a language without
    // a name that writes an empty LANG when chosen.
    if (language.empty())
        return;
    if (equalsNoCase(language, "C") || equalsNoCase(language, "POSIX"))
        return;

    auto lang = std::find_if(languages.begin(), languages.end(),
        [&](const CLocaleLanguageCountries& l) { return l.language == language; });
    if (lang == languages.end()) {
        // The first locale of a language creates the language with its first country and codeset
        // in one step.
        languages.emplace_back(language, country, codeset);
        return;
    }
    auto land = std::find_if(lang->countries.begin(), lang->countries.end(),
        [&](const CLocaleCountry& c) { return c.country == country; });
    if (land == lang->countries.end())
        lang->countries.emplace_back(country, codeset);
    else
        land->encodings.add(codeset);
}

void CLocales::sort()
{
    // std::sort is not stable, but no ties can arise here: addLocaleName keeps languages, each
    // language's countries and each country's codesets unique.
    std::sort(languages.begin(), languages.end(),
        [](const CLocaleLanguageCountries& a, const CLocaleLanguageCountries& b) {
            return a.language < b.language;
        });
    for (CLocaleLanguageCountries& lang : languages) {
        std::sort(lang.countries.begin(), lang.countries.end(),
            [](const CLocaleCountry& a, const CLocaleCountry& b) { return a.country < b.country; });
        for (CLocaleCountry& land : lang.countries)
            std::sort(land.encodings.begin(), land.encodings.end());
    }
}

bool CLocales::load()
{
    const CommandResult result = captureCommand({ "locale", "-a" });
    if (!result.started) {
        std::printf("Error: Failed to run command to retrieve installed languages [locale -a]\n");
        return false;
    }

    std::string::size_type start = 0;
    while (start < result.output.size()) {
        std::string::size_type end = result.output.find('\n', start);
        // A last line without a newline is still taken.
        if (end == std::string::npos)
            end = result.output.size();
        addLocaleName(result.output.substr(start, end - start));
        // After a trailing newline, start equals the output size and the loop ends, so no empty
        // line is added.
        start = end + 1;
    }
    sort();
    return true;
}

} // namespace dorovozez
