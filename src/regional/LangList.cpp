/*
 * Builds the language widget's two lists from the installed-locale catalogue and reads the
 * language now in force. langGetSupported loads a CLocales catalogue and makes one LangEntry per
 * language and one LC2 per country that has an encoding. It then sorts only the language list with
 * compareEnglishNames. langNew and langFree own the calloc'd records and their strdup'd strings.
 * langGetCurrent and langGetCurrentIndex map LANG onto a position in the sorted list.
 */
#include "regional/LangList.h"

#include "regional/CLocale.h"
#include "regional/CLocales.h"
#include "regional/LocaleText.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace dorovozez {
namespace {

bool traceOn = false;

void trace(const char* format, ...) G_GNUC_PRINTF(1, 2);

void trace(const char* format, ...)
{
    if (!traceOn)
        return;
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
}

// The language list's order, kept as the terminal has always shown it: the
// names are compared as signed bytes, and only up to the second-to-last byte
// of the shorter name (the first byte always). Names that differ only from
// there on count as equal and keep catalogue order, which is why "Malayalam"
// (ml) stays before "Malay" (ms).
gint compareEnglishNames(gconstpointer a, gconstpointer b)
{
    const char* nameA = langEntryName(static_cast<const LangEntry*>(a));
    const char* nameB = langEntryName(static_cast<const LangEntry*>(b));
    // Example: "Malayalam" and "Malay" give a minimum of 5, so only 4 bytes, "Mala", are compared;
    // one-character names compare that single byte.
    std::size_t count = std::min(std::strlen(nameA), std::strlen(nameB));
    count = count > 1 ? count - 1 : 1;
    for (std::size_t i = 0; i < count; ++i) {
        // Bytes of 0x80 and above count as negative, so a name with a non-ASCII byte at the first
        // difference sorts before an ASCII one.
        const signed char byteA = static_cast<signed char>(nameA[i]);
        const signed char byteB = static_cast<signed char>(nameB[i]);
        if (byteA != byteB)
            return byteA < byteB ? -1 : 1;
    }
    return 0;
}

void printCatalogue(const CLocales& catalogue)
{
    std::printf("Locales:\n");
    std::printf("  size: %zu\n", catalogue.languages.size());
    for (const CLocales::CLocaleLanguageCountries& lang : catalogue.languages) {
        std::printf("  '%s'\n", lang.language.c_str());
        for (const CLocales::CLocaleCountry& land : lang.countries) {
            std::printf("    '%s'\n", land.country.c_str());
            for (const std::string& codeset : land.encodings)
                std::printf("      '%s'\n", codeset.c_str());
        }
    }
}

LC2* newLocaleEntry(
    const IsoNameRow* language, const std::string& code, const CLocales::CLocaleCountry& land)
{
    // Example: code "de", country "DE" and first encoding "utf8" give "de_DE.utf8"; an empty
    // country gives "de.utf8", and an empty codeset drops the dot part.
    std::string name = code;
    if (!land.country.empty())
        name += "_" + land.country;
    // Only the first encoding is used. The caller skips countries with none, since front() on an
    // empty vector is undefined.
    const std::string& codeset = land.encodings.front();
    if (!codeset.empty())
        name += "." + codeset;

    LC2* entry = static_cast<LC2*>(std::calloc(1, sizeof(LC2)));
    if (entry == nullptr)
        return nullptr;
    entry->name = strdup(name.c_str());
    if (entry->name == nullptr) {
        std::free(entry);
        return nullptr;
    }
    entry->language = language;
    entry->country = findIsoRow(countryNames, land.country);
    return entry;
}

void freeLangEntry(gpointer data)
{
    LangEntry* entry = static_cast<LangEntry*>(data);
    std::free(entry->code);
    std::free(entry);
}

void freeLocaleEntry(gpointer data)
{
    LC2* entry = static_cast<LC2*>(data);
    std::free(entry->name);
    std::free(entry);
}

} // namespace

void langSetTrace(bool on) { traceOn = on; }

bool langTraceEnabled() { return traceOn; }

const char* langEntryName(const LangEntry* entry)
{
    if (entry->language != nullptr)
        return entry->language->name;
    return entry->code != nullptr ? entry->code : "";
}

std::string langLocaleCode(const LC2* locale)
{
    std::string language;
    std::string country;
    std::string codeset;
    parseLocaleName(locale->name != nullptr ? locale->name : "", language, country, codeset);
    return language;
}

bool langGetSupported(GList** languages, GList** locales)
{
    CLocales catalogue;
    // On failure nothing is appended, so the callers' lists keep what they held before, which is
    // empty for langNew.
    if (!catalogue.load()) {
        trace("langGetSupported: installed locales could not be read\n");
        return false;
    }
    printCatalogue(catalogue);

    // Appended in catalogue order; only the language list is sorted at the end, and the locale
    // list keeps catalogue order.
    for (const CLocales::CLocaleLanguageCountries& lang : catalogue.languages) {
        const IsoNameRow* row = findIsoRow(languageNames, lang.language);
        LangEntry* entry = static_cast<LangEntry*>(std::calloc(1, sizeof(LangEntry)));
        char* code = strdup(lang.language.c_str());
        // A failed allocation drops this language and its locales, and the loop goes on with the
        // next.
        if (entry == nullptr || code == nullptr) {
            std::free(entry);
            std::free(code);
            continue;
        }
        entry->language = row;
        entry->code = code;

        // The language entry is appended even when none of its countries yields a locale, so it
        // can be listed yet have nothing for langUpdate to apply.
        for (const CLocales::CLocaleCountry& land : lang.countries) {
            if (land.encodings.empty())
                continue;
            if (LC2* locale = newLocaleEntry(row, lang.language, land))
                *locales = g_list_append(*locales, locale);
        }
        *languages = g_list_append(*languages, entry);
    }
    *languages = g_list_sort(*languages, compareEnglishNames);
    return true;
}

T_LandEdit* langNew()
{
    T_LandEdit* edit = static_cast<T_LandEdit*>(std::calloc(1, sizeof(T_LandEdit)));
    if (edit == nullptr)
        return nullptr;
    // The result is ignored: a catalogue that cannot be read still returns the record, with both
    // lists empty.
    langGetSupported(&edit->languages, &edit->locales);
    LangPrintListStats(edit);
    return edit;
}

void langFree(T_LandEdit* edit)
{
    if (edit == nullptr)
        return;
    g_list_free_full(edit->languages, freeLangEntry);
    g_list_free_full(edit->locales, freeLocaleEntry);
    std::free(edit);
}

void LangPrintListStats(const T_LandEdit* edit)
{
    if (!traceOn || edit == nullptr)
        return;
    trace("languages: %u\n", g_list_length(edit->languages));
    for (GList* item = edit->languages; item != nullptr; item = item->next) {
        const LangEntry* entry = static_cast<const LangEntry*>(item->data);
        trace("  %s '%s'\n", entry->code, langEntryName(entry));
    }
    trace("locales: %u\n", g_list_length(edit->locales));
    for (GList* item = edit->locales; item != nullptr; item = item->next) {
        const LC2* locale = static_cast<const LC2*>(item->data);
        trace("  %s language '%s' country '%s'\n", locale->name,
            locale->language ? locale->language->name : "",
            locale->country ? locale->country->name : "");
    }
}

bool langGetCurrent(std::string& language)
{
    // Set before anything can fail, so a failed read leaves "en" in an empty argument.
    if (language.empty())
        language = "en";
    CLocale reader;
    if (!reader.readVariables())
        return false;
    const auto name = reader.names.find("LANG");
    const auto value = reader.values.find("LANG");
    // LANG must appear in both maps the reader fills; if either lacks it, LANG counts as unset.
    if (name == reader.names.end() || value == reader.values.end())
        return false;

    std::string country;
    std::string codeset;
    std::string current;
    // Only the language part is kept: "de_DE.UTF-8" gives "de".
    parseLocaleName(value->second, current, country, codeset);
    language = current.empty() ? "en" : current;
    return true;
}

bool langGetCurrentIndex(GList* languages, GList* /*locales*/, int* index)
{
    std::string current;
    // current starts empty, so it is at least "en" even when LANG cannot be read.
    langGetCurrent(current);
    int position = 0;
    // A linear scan comparing codes exactly; the first match gives the position in sorted order.
    for (GList* item = languages; item != nullptr; item = item->next, ++position) {
        const LangEntry* entry = static_cast<const LangEntry*>(item->data);
        if (entry->code != nullptr && current == entry->code) {
            *index = position;
            return true;
        }
    }
    *index = 0;
    return false;
}

} // namespace dorovozez
