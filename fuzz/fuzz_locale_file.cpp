// Feeds the reader of locale variables (CLocale::parseLine) one input as the
// text of /etc/default/locale or of the output of "locale", line by line as
// readVariables() splits it, and then takes the LANG value apart as the
// language selection does (parseLocaleName()).
//
// Beyond not crashing it asserts that
// - names and values are kept under the same keys, each key the upper-cased
//   name, and a line is refused exactly when its key was set before;
// - a kept value has no whitespace around it, and quotes are removed only in
//   matching pairs;
// - trimWhitespace() leaves no locale whitespace at either end and removes
//   nothing from the inside.
#include "FuzzSandbox.h"

#include "regional/CLocale.h"
#include "regional/LocaleText.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

using dorovozez::CLocale;
using fuzzing::require;

namespace {

bool isLocaleWhitespace(char c)
{
    return c != '\0' && std::strchr(dorovozez::localeWhitespace, c) != nullptr;
}

void requireTrimmed(const std::string& text, const std::string& trimmed)
{
    if (trimmed.empty())
        return;
    require(!isLocaleWhitespace(trimmed.front()) && !isLocaleWhitespace(trimmed.back()),
        "whitespace left at an end");
    require(text.find(trimmed) != std::string::npos, "trimming changed the inside");
}

std::string upperCase(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    CLocale reader;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const std::string trimmed = dorovozez::trimWhitespace(line);
        requireTrimmed(line, trimmed);

        const std::string::size_type equals = trimmed.find('=');
        const std::string name = dorovozez::trimWhitespace(trimmed.substr(0, equals));
        const std::string key = upperCase(name);
        const bool known = reader.names.count(key) != 0;
        require(
            reader.parseLine(line, CLocale::FromFile) == !known, "a line refused or taken wrongly");
        require(reader.names.size() == reader.values.size(), "names and values out of step");
        if (!known)
            require(reader.names.at(key) == name, "a name stored wrongly");
        if (!known && equals != std::string::npos) {
            const std::string raw = dorovozez::trimWhitespace(trimmed.substr(equals + 1));
            const std::string& value = reader.values.at(key);
            const bool unquoted = value.size() + 2 == raw.size();
            require(value == raw
                    || (unquoted && raw.front() == raw.back()
                        && (raw.front() == '"' || raw.front() == '\'')
                        && raw.compare(1, value.size(), value) == 0),
                "a value stored wrongly");
        }
    }
    for (const auto& [key, name] : reader.names)
        require(key == upperCase(name) && reader.values.count(key) == 1, "a key without its pair");

    const auto lang = reader.values.find("LANG");
    if (lang != reader.values.end()) {
        std::string language;
        std::string country;
        std::string codeset;
        require(dorovozez::parseLocaleName(lang->second, language, country, codeset),
            "a locale name refused");
        require(language.size() + country.size() + codeset.size() <= lang->second.size(),
            "parts longer than the name");
    }
    return 0;
}
