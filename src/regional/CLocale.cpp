/*
 * Fills CLocale's name and value maps. readVariables runs "locale" and then reads the locale file,
 * feeding each line to parseLine with its source. parseLine rejects keys already present, so the
 * call order in readVariables is what makes the command's values win over the file's.
 */
#include "regional/CLocale.h"

#include "regional/LocaleText.h"
#include "system/ShellCommand.h"
#include "system/SystemPath.h"
#include "system/ValueFile.h"

#include <cctype>
#include <cstdio>
#include <sstream>

namespace dorovozez {
namespace {

constexpr std::size_t localeFileMaxBytes = 64 * 1024;

void parseLines(CLocale& reader, const std::string& text, int source)
{
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        reader.parseLine(line, source);
}

} // namespace

bool CLocale::readVariables()
{
    bool ok = false;
    const CommandResult result = captureCommand({ "locale" });
    if (!result.started) {
        std::printf(
            "Error: Failed to run command to retrieve installed locale variables [locale]\n");
    } else {
        parseLines(*this, result.output, FromCommand);
        // ok reflects only the command; the file is read whether or not the command ran.
        ok = true;
    }

    // The locale tools own the file: a FIFO or a runaway file there must not
    // hold the GUI thread. A real one has a few short lines.
    const std::string path = systemPath("/etc/default/locale");
    std::string text;
    if (!readSmallFile(path, text, localeFileMaxBytes))
        std::printf("Error: Failed to open file '%s' for reading locales\n", path.c_str());
    else
        parseLines(*this, text, FromFile);
    return ok;
}

bool CLocale::parseLine(const std::string& line, int /*source*/)
{
    // For example, a line lang = "de_DE.UTF-8" gives the name lang, the key LANG and the value
    // de_DE.UTF-8.
    const std::string trimmed = trimWhitespace(line);
    std::string name = trimmed;
    std::string value;
    const std::string::size_type equals = trimmed.find('=');
    if (equals != std::string::npos) {
        name = trimWhitespace(trimmed.substr(0, equals));
        value = trimWhitespace(trimmed.substr(equals + 1));
    }
    // Only one matching pair of quotes is stripped; a value opened with " and closed with ' keeps
    // both quotes.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')
        && value.back() == value.front())
        value = value.substr(1, value.size() - 2);

    std::string key = name;
    for (char& c : key)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

    // A repeated variable in any case spelling (lang after LANG) leaves the first name and value
    // in place.
    if (names.count(key) != 0)
        return false;
    names[key] = name;
    values[key] = value;
    return true;
}

} // namespace dorovozez
