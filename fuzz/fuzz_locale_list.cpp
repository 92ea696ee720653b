// Feeds the locale catalogue (CLocales) one input as the output of
// "locale -a": each line goes to addLocaleName() as load() passes it, then
// the catalogue is sorted.
//
// Beyond not crashing it asserts that
// - no language is empty, "C" or "POSIX" (in any case);
// - every language, every country of a language and every codeset of a
//   country appears once, each level in ascending byte order;
// - every line that names a language can be found again in the catalogue
//   by the parts parseLocaleName() gives, and for a line without whitespace
//   those parts put back together with their separators are the line itself.
#include "FuzzSandbox.h"

#include "regional/CLocales.h"
#include "regional/LocaleText.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using dorovozez::CLocales;
using fuzzing::require;

namespace {

std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    while (start < text.size()) {
        std::string::size_type end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

template <typename Range, typename Key> bool strictlyAscending(const Range& range, Key key)
{
    return std::adjacent_find(range.begin(), range.end(), [&](const auto& a, const auto& b) {
        return !(key(a) < key(b));
    }) == range.end();
}

// The parts with the separators the name had between them make up the
// name; parts are trimmed, so this holds for names without whitespace.
void requireReassembles(const std::string& name, const std::string& language,
    const std::string& country, const std::string& codeset)
{
    if (name.find_first_of(dorovozez::localeWhitespace) != std::string::npos)
        return;
    std::string joined = language;
    if (joined.size() < name.size())
        joined += name[joined.size()];
    joined += country;
    if (joined.size() < name.size())
        joined += name[joined.size()];
    joined += codeset;
    require(joined == name, "the parts of a locale name do not make up the name");
}

bool findable(const CLocales& catalogue, const std::string& language, const std::string& country,
    const std::string& codeset)
{
    for (const auto& lang : catalogue.languages) {
        if (lang.language != language)
            continue;
        for (const auto& land : lang.countries) {
            if (land.country == country)
                return land.encodings.contains(codeset);
        }
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::string> lines
        = splitLines(std::string(reinterpret_cast<const char*>(data), size));
    CLocales catalogue;
    for (const std::string& line : lines)
        catalogue.addLocaleName(line);
    catalogue.sort();

    require(strictlyAscending(catalogue.languages, [](const auto& l) { return l.language; }),
        "languages not unique and ascending");
    for (const auto& lang : catalogue.languages) {
        require(!lang.language.empty(), "an empty language");
        require(!dorovozez::equalsNoCase(lang.language, "C")
                && !dorovozez::equalsNoCase(lang.language, "POSIX"),
            "C or POSIX taken as a language");
        require(!lang.countries.empty(), "a language without a country entry");
        require(strictlyAscending(lang.countries, [](const auto& c) { return c.country; }),
            "countries not unique and ascending");
        for (const auto& land : lang.countries) {
            require(!land.encodings.empty(), "a country without a codeset entry");
            require(strictlyAscending(land.encodings, [](const std::string& s) { return s; }),
                "codesets not unique and ascending");
        }
    }

    for (const std::string& line : lines) {
        std::string language;
        std::string country;
        std::string codeset;
        dorovozez::parseLocaleName(line, language, country, codeset);
        requireReassembles(line, language, country, codeset);
        if (language.empty() || dorovozez::equalsNoCase(language, "C")
            || dorovozez::equalsNoCase(language, "POSIX"))
            continue;
        require(findable(catalogue, language, country, codeset), "a locale line went missing");
    }
    return 0;
}
