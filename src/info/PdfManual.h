// Which operator's manual the manual tab shows, and the reader command that
// opens it.
//
// The terminal's language is the LANG value on the first line of the system
// locale file. The manual package installs one PDF per language, spelt with
// an upper-case or a lower-case code depending on its age; the upper-case
// file wins, and a language without a manual gets the English one. The
// reader program takes one command per line on its pipe. No GUI here.
#pragma once

#include <string>

namespace dorovozez {

// Manual languages, numbered as PdfGUI::PDF_LANG_ENUM.
constexpr int manualLanguageCount = 20;
extern const char* const manualLanguageCodes[manualLanguageCount];
constexpr int manualLanguageEnglish = 13;

struct ManualLanguage {
    int index = manualLanguageEnglish; // into manualLanguageCodes
    char code[3] = { 'E', 'N', '\0' }; // upper-case
};

// The manual language of a two-letter system language code: nb counts as
// Norwegian (no), a code outside the table as English.
ManualLanguage manualLanguageFor(const std::string& systemCode);

// The manual language of the system: the first two characters of the LANG
// value on the first line of "/etc/default/locale". English when the file
// cannot be read, is empty, or does not start with a LANG line.
ManualLanguage systemManualLanguage();

// The readable manual for a two-letter code (either case): the upper-case
// file, then the lower-case one, then the same for English. Reports each
// candidate it checks on standard output. Empty when there is none.
std::string findManual(const char* code);

// The reader command for a manual: ":open:x:PATH\n", or ":close::\n" when
// there is no manual (empty path).
std::string readerCommand(const std::string& manualPath);

} // namespace dorovozez
