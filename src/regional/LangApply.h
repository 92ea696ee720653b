// Applying a language: the system locale file, this process's locale, and
// the X keyboard layout that goes with the language.
//
// A chosen language takes effect at once for this program and the keyboard,
// and from the next start for everything that reads "/etc/default/locale".
// For the fourteen main languages of the terminal one fixed locale is always
// used, whichever of the language's locales was listed first.
#pragma once

#include "regional/LangList.h"

#include <glib.h>

#include <string>

namespace VTCONF {
class VtConfig;
}

namespace dorovozez {

// Language code -> setxkbmap arguments, closed by a null row.
struct KeyboardLayoutRow {
    const char* code;
    const char* arguments; // space-separated words after "setxkbmap"
};
extern const KeyboardLayoutRow keyboardLayouts[];

// First two characters of a locale name -> the locale always used, closed by
// a null row.
struct PreferredLocaleRow {
    const char* key;
    const char* locale;
};
extern const PreferredLocaleRow preferredLocales[];

// The setxkbmap arguments for a language code; null when it has no layout.
const char* keyboardLayoutFor(const std::string& code);

// Switches the entry to the preferred locale of its language, when there is
// one; the change stays in the list. Returns `lc`.
LC2* modifyLcToPreffered(LC2* lc);

// Renames the entry to `preferred` (ignored when shorter than ten
// characters) and points its language and country rows at the new name.
void setPreferredLocale(LC2* lc, const char* preferred);

// Writes "/etc/default/locale" for the entry (only when the file exists),
// flushes the file systems, and switches this process's locale and its LANG
// and LC_ALL. `code` receives the language code.
void langSave(LC2* lc, std::string& code);

// Applies the language at `position` of `languages` through the first entry
// of `locales` with the same code (after the preferred-locale rule). `code`
// receives the language code; false, with `code` untouched, when the
// position or a matching locale does not exist.
bool langUpdate(int position, GList* languages, GList* locales, std::string& code);

// Runs setxkbmap with the layout of the language code. False, with a message,
// when the code has no layout or setxkbmap fails.
bool setKeyboardMapping(const std::string& code);

// What the OK button does with the language at `position` of the list:
// applies it (langUpdate), stores its code under the VT configuration's
// "Language" and saves the file, and sets its keyboard layout. Returns the
// code, empty when nothing was applied; the configuration is then left
// alone. `config` may be null.
std::string langConfirm(int position, T_LandEdit* edit, VTCONF::VtConfig* config);

// Prints the locale this process runs with and sets the keyboard layout of
// the language now in force.
void initKeyboardFromLocale();

} // namespace dorovozez
