/*
 * Maps the system language to an installed manual and to the reader command that opens it.
 * systemManualLanguage reads the first line of the locale file, takes the first two characters
 * after LANG=" and hands them to manualLanguageFor, which looks them up in manualLanguageCodes and
 * falls back to English. findManual turns a code into a readable PDF path, trying upper case, then
 * lower case, then English. readerCommand wraps that path, or its absence, in one pipe line.
 */
#include "info/PdfManual.h"

#include "system/SystemPath.h"
#include "system/ValueFile.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace dorovozez {

// Indexed by ManualLanguage::index; English sits at manualLanguageEnglish (13).
const char* const manualLanguageCodes[manualLanguageCount] = { "pl", "ro", "cs", "hu", "ru", "no",
    "sv", "nl", "de", "fr", "it", "es", "da", "en", "bg", "et", "lt", "fi", "lv", "pt" };

namespace {

const char* const localeFile = "/etc/default/locale";
// Only the start of the LANG line matters.
constexpr std::size_t localeLineMaxBytes = 199;
const char* const manualPattern = "/var/lib/dorovozez-manual-metapackage/manual_%c%c.pdf";

std::string manualPath(char first, char second)
{
    char name[128];
    std::snprintf(name, sizeof name, manualPattern, first, second);
    return systemPath(name);
}

// The manual of one language, upper-case spelling first.
std::string findManualOf(const char* code)
{
    // Upper case is tried first, so when both spellings exist the upper-case file wins: "de"
    // checks manual_DE.pdf, then manual_de.pdf.
    const char upper0 = static_cast<char>(std::toupper(static_cast<unsigned char>(code[0])));
    const char upper1 = static_cast<char>(std::toupper(static_cast<unsigned char>(code[1])));
    std::string path = manualPath(upper0, upper1);
    std::printf("Checking UPPERCASE file %s\n", path.c_str());
    if (access(path.c_str(), R_OK) == 0)
        return path;

    const char lower0 = static_cast<char>(std::tolower(static_cast<unsigned char>(code[0])));
    const char lower1 = static_cast<char>(std::tolower(static_cast<unsigned char>(code[1])));
    path = manualPath(lower0, lower1);
    std::printf("Checking lowercase file %s\n", path.c_str());
    if (access(path.c_str(), R_OK) == 0)
        return path;
    // Empty tells findManual to try English instead.
    return std::string();
}

} // namespace

ManualLanguage manualLanguageFor(const std::string& systemCode)
{
    // Norwegian Bokmål has its own locale code but shares the manual.
    const std::string code = systemCode == "nb" ? std::string("no") : systemCode;
    // index starts at English, so a code outside the table, such as "zh", keeps 13 and yields
    // "EN".
    ManualLanguage language;
    for (int i = 0; i < manualLanguageCount; ++i) {
        if (code == manualLanguageCodes[i]) {
            language.index = i;
            break;
        }
    }
    // The returned code comes from the table entry, upper-cased, not from the caller's spelling:
    // "nb" gives "NO".
    const char* chosen = manualLanguageCodes[language.index];
    language.code[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(chosen[0])));
    language.code[1] = static_cast<char>(std::toupper(static_cast<unsigned char>(chosen[1])));
    language.code[2] = '\0';
    return language;
}

ManualLanguage systemManualLanguage()
{
    // The language widget writes LANG="xx_YY.UTF-8" as the first line.
    std::string line;
    char value[200] = {};
    // Any read result other than a full line, or a line not starting with LANG=", gives English.
    if (readValueLine(systemPath(localeFile), line, localeLineMaxBytes) != ValueFileRead::Line
        || std::sscanf(line.c_str(), "LANG=\"%199s", value) != 1)
        return manualLanguageFor("en");
    // value keeps everything up to the first space, closing quote included, but only the first two
    // characters count: LANG="de_AT.UTF-8" gives "de".
    return manualLanguageFor(std::string(value, std::min<size_t>(2, std::strlen(value))));
}

std::string findManual(const char* code)
{
    // A usable code has two non-empty characters; null or shorter codes go straight to English.
    const bool usable = code != nullptr && code[0] != '\0' && code[1] != '\0';
    const std::string manual = usable ? findManualOf(code) : std::string();
    if (!manual.empty())
        return manual;
    // Still empty when no English manual is readable either; readerCommand turns that into a close
    // command.
    return findManualOf("EN");
}

std::string readerCommand(const std::string& manualPath)
{
    // An empty path becomes the close command rather than an open with no file.
    if (manualPath.empty())
        return ":close::\n";
    return ":open:x:" + manualPath + "\n";
}

} // namespace dorovozez
