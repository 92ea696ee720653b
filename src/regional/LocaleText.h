// Splitting and comparing locale names and the lines of locale variable
// listings.
//
// The catalogue, the current-locale reader and the language selection all
// take locale names apart the same way, so they share these few helpers.
#pragma once

#include <string>

namespace dorovozez {

// The characters every trim of locale text removes: space, newline,
// carriage return, tab, form feed and vertical tab.
extern const char* const localeWhitespace;

// `text` without leading and trailing whitespace.
std::string trimWhitespace(const std::string& text);

// Splits "language_COUNTRY.codeset". The first "_" or "." ends the language;
// only a "." after it starts the codeset, so a name without a country
// ("eo.utf8") leaves its codeset in `country`, and a modifier stays with the
// last part ("sr_RS.utf8@latin" gives the codeset "utf8@latin"). Always
// returns true.
bool parseLocaleName(
    const std::string& name, std::string& language, std::string& country, std::string& codeset);

// Equal lengths and, byte by byte, equal or equal after toupper().
bool equalsNoCase(const std::string& a, const std::string& b);

} // namespace dorovozez
