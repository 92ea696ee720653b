/*
 * Trims, splits and compares locale text. parseLocaleName builds on trimWhitespace and trims each
 * part again after every cut, so blanks around "_" or "." never end up in a part.
 */
#include "regional/LocaleText.h"

#include <cctype>

namespace dorovozez {

const char* const localeWhitespace = " \n\r\t\f\v";

std::string trimWhitespace(const std::string& text)
{
    const std::string::size_type first = text.find_first_not_of(localeWhitespace);
    // Empty or all-whitespace text has no first non-blank byte, so the result is empty. This
    // return also keeps last - first below from being computed with npos.
    if (first == std::string::npos)
        return std::string();
    const std::string::size_type last = text.find_last_not_of(localeWhitespace);
    // Example: for "  fr_FR \n", first is 2 and last is 6, so substr(2, 5) gives "fr_FR".
    return text.substr(first, last - first + 1);
}

bool parseLocaleName(
    const std::string& name, std::string& language, std::string& country, std::string& codeset)
{
    language = trimWhitespace(name);
    country.clear();
    codeset.clear();

    const std::string::size_type separator = language.find_first_of("_.");
    if (separator == std::string::npos)
        return true;
    country = trimWhitespace(language.substr(separator + 1));
    language = trimWhitespace(language.substr(0, separator));

    const std::string::size_type dot = country.find('.');
    if (dot != std::string::npos) {
        codeset = trimWhitespace(country.substr(dot + 1));
        country = trimWhitespace(country.substr(0, dot));
    }
    return true;
}

bool equalsNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::string::size_type i = 0; i < a.size(); ++i) {
        // std::toupper needs values representable as unsigned char, and a plain char above 0x7F
        // may be negative, hence the casts.
        const unsigned char ca = static_cast<unsigned char>(a[i]);
        const unsigned char cb = static_cast<unsigned char>(b[i]);
        if (ca != cb && std::toupper(ca) != std::toupper(cb))
            return false;
    }
    return true;
}

} // namespace dorovozez
