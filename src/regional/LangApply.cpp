/*
 * Turns a chosen language into system state. langConfirm uses langUpdate to find the language's
 * first catalogue locale, and modifyLcToPreffered and setPreferredLocale swap that locale for the
 * fixed preferred one. langSave then writes "/etc/default/locale" and switches this process's
 * locale and environment. The returned code goes into the VT configuration and to
 * setKeyboardMapping, which looks it up in keyboardLayouts and runs setxkbmap.
 * initKeyboardFromLocale does only the keyboard half, from the LANG already in force.
 */
#include "regional/LangApply.h"

#include "regional/LocaleText.h"
#include "system/ShellCommand.h"
#include "system/SystemPath.h"
#include "vtconfig/VtConfig.h"

#include <fcntl.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace dorovozez {

// keyboardLayoutFor looks a row up by an exact match on the language code. splitWords splits each
// arguments string on whitespace, so a row must hold the words exactly as setxkbmap takes them.
const KeyboardLayoutRow keyboardLayouts[] = {
    { "us", "us -variant altgr-intl" },
    { "nl", "us -variant altgr-intl" },
    { "en", "gb" },
    { "ir", "gb" },
    { "fr", "fr -variant nodeadkeys" },
    { "be", "be -variant nodeadkeys" },
    { "de", "de -variant nodeadkeys" },
    { "es", "es -variant nodeadkeys" },
    { "it", "it -variant nodeadkeys" },
    { "no", "no -variant nodeadkeys" },
    { "nb", "no -variant nodeadkeys" },
    { "sv", "se -variant nodeadkeys" },
    { "fi", "se -variant nodeadkeys" },
    { "da", "dk -variant nodeadkeys" },
    { "ru", "ru+us:2" },
    { "pl", "pl -variant qwertz" },
    { "ro", "ro -variant std" },
    { "cs", "cz" },
    { "hu", "hu" },
    { "bg", "bgmin+us:2" },
    { "et", "ee -variant nodeadkeys" },
    { "lv", "lv" },
    { "lt", "lt" },
    { "pt", "pt -variant nodeadkeys" },
    { "ch", "ch" },
    { "ja", "ja" },
    { nullptr, nullptr },
};

// Every locale here is exactly ten characters long, with the country at offsets 3 and 4.
// setPreferredLocale's length check and country slice rely on that, and it ignores any row shorter
// than ten.
const PreferredLocaleRow preferredLocales[] = {
    { "pl", "pl_PL.utf8" },
    { "ro", "ro_RO.utf8" },
    { "ru", "ru_RU.utf8" },
    { "cs", "cs_CZ.utf8" },
    { "hu", "hu_HU.utf8" },
    { "no", "no_NO.utf8" },
    { "nl", "nl_NL.utf8" },
    { "sv", "sv_SE.utf8" },
    { "de", "de_DE.utf8" },
    { "da", "da_DK.utf8" },
    { "fr", "fr_FR.utf8" },
    { "it", "it_IT.utf8" },
    { "es", "es_ES.utf8" },
    { "en", "en_GB.utf8" },
    { nullptr, nullptr },
};

namespace {

// The locale name without codeset and modifier: "de_DE" of "de_DE.utf8".
std::string languageTerritory(const std::string& name)
{
    return name.substr(0, name.find_first_of(".@"));
}

// Splits on any run of whitespace and drops empty words: "de -variant nodeadkeys" gives {"de",
// "-variant", "nodeadkeys"}.
std::vector<std::string> splitWords(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

} // namespace

const char* keyboardLayoutFor(const std::string& code)
{
    for (const KeyboardLayoutRow* row = keyboardLayouts; row->code != nullptr; ++row) {
        if (code == row->code)
            return row->arguments;
    }
    return nullptr;
}

void setPreferredLocale(LC2* lc, const char* preferred)
{
    // Example: "pl_PL.utf8" has ten characters, so it passes and gives the country "PL" from
    // offsets 3 and 4.
    if (std::strlen(preferred) < 10)
        return;
    char* name = strdup(preferred);
    if (name == nullptr)
        return;
    const std::string country(preferred + 3, 2);
    std::free(lc->name);
    lc->name = name;

    // The first languageNames row whose code occurs anywhere in the new name wins, so the table's
    // order decides; with no match the old language row stays.
    for (const IsoNameRow* row = languageNames; row->code != nullptr; ++row) {
        if (std::strstr(name, row->code) != nullptr) {
            lc->language = row;
            break;
        }
    }
    for (const IsoNameRow* row = countryNames; row->code != nullptr; ++row) {
        if (country.find(row->code) != std::string::npos) {
            lc->country = row;
            break;
        }
    }
}

LC2* modifyLcToPreffered(LC2* lc)
{
    // Matched on the whole language code, not on the first two characters of
    // the name: a three-letter language such as csb (Kashubian) must not turn
    // into Czech.
    const std::string code = langLocaleCode(lc);
    // The first row with that key is applied; a language without a row keeps the locale the
    // catalogue listed first.
    for (const PreferredLocaleRow* row = preferredLocales; row->key != nullptr; ++row) {
        if (code == row->key) {
            setPreferredLocale(lc, row->locale);
            break;
        }
    }
    return lc;
}

void langSave(LC2* lc, std::string& code)
{
    const std::string name = lc->name;
    const std::string territory = languageTerritory(name);
    code = langLocaleCode(lc);

    // For "de_DE.utf8" and code "de" this builds LANG="de_DE.UTF-8" and LANGUAGE="de_DE:de"; a
    // name without ".utf" gets no codeset in LANG.
    std::string text = "LANG=\"" + territory;
    if (name.find(".utf") != std::string::npos)
        text += ".UTF-8";
    text += "\"\nLANGUAGE=\"" + territory + ":" + code + "\"\n";

    // The file belongs to the system image; it is rewritten, never created.
    const std::string path = systemPath("/etc/default/locale");
    // When the file cannot be opened, nothing is written and no message is printed; a short write
    // is reported but not retried.
    const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd >= 0) {
        const ssize_t written = write(fd, text.data(), text.size());
        if (written != static_cast<ssize_t>(text.size()))
            std::printf("Error: Failed to write file '%s'\n", path.c_str());
        close(fd);
    }
    sync();

    // Not every listed locale is installed under the preferred name; the
    // environment is set all the same so that child programs follow.
    std::setlocale(LC_ALL, name.c_str());
    // Both variables get the list entry's name as it stands, e.g. "de_DE.utf8", not the ".UTF-8"
    // form written to the file.
    setenv("LC_ALL", name.c_str(), 1);
    setenv("LANG", name.c_str(), 1);
}

bool langUpdate(int position, GList* languages, GList* locales, std::string& code)
{
    if (position < 0)
        return false;
    // position counts entries of the sorted language list, the order LangWidget shows its rows in;
    // g_list_nth_data gives null past the end.
    const LangEntry* entry = static_cast<const LangEntry*>(g_list_nth_data(languages, position));
    if (entry == nullptr || entry->code == nullptr)
        return false;
    for (GList* item = locales; item != nullptr; item = item->next) {
        LC2* locale = static_cast<LC2*>(item->data);
        // The first locale with the same code in catalogue order is used. modifyLcToPreffered
        // changes that list entry itself, so later lookups see the preferred name.
        if (langLocaleCode(locale) == entry->code) {
            langSave(modifyLcToPreffered(locale), code);
            return true;
        }
    }
    return false;
}

bool setKeyboardMapping(const std::string& code)
{
    const char* layout = keyboardLayoutFor(code);
    bool ok = false;
    if (layout != nullptr) {
        std::vector<std::string> argv = splitWords(layout);
        argv.insert(argv.begin(), "setxkbmap");
        ok = runCommand(argv).succeeded();
    }
    if (ok)
        std::printf(">>> Keyboard mapping is now set to: %s\n", code.c_str());
    else
        std::printf(">>> Could not set keyboard mapping language to: %s\n", code.c_str());
    return ok;
}

std::string langConfirm(int position, T_LandEdit* edit, VTCONF::VtConfig* config)
{
    std::string code;
    const bool applied
        = edit != nullptr && langUpdate(position, edit->languages, edit->locales, code);
    // An empty code would leave the VT application without a language.
    if (applied && config != nullptr) {
        config->setGeneral(VTCONF::Language, code);
        config->save();
    }
    // Runs even when nothing was applied; an empty code has no layout row, so the failure message
    // is printed and the layout is left as it was.
    setKeyboardMapping(code);
    std::printf(">>>>>>>>>> %s\n", code.c_str());
    return code;
}

void initKeyboardFromLocale()
{
    const std::lconv* formats = std::localeconv();
    std::printf("Thousands Separator: %s\n", formats->thousands_sep);
    std::printf("Currency Symbol: %s\n", formats->currency_symbol);

    std::printf("The default locale is %s\n", std::locale().name().c_str());
    // A LANG naming a locale that is not installed makes the standard library
    // throw; that must not stop the program from starting.
    try {
        std::printf("The user's locale is %s\n", std::locale("").name().c_str());
    } catch (const std::runtime_error& error) {
        std::printf("The user's locale is not available: %s\n", error.what());
    }
    const std::locale nameless(std::locale(), new std::ctype<char>());
    std::printf("A nameless locale is %s\n", nameless.name().c_str());

    std::string language;
    // An empty string makes langGetCurrent start from "en", which stays when LANG cannot be read,
    // so the "gb" layout is set in that case.
    langGetCurrent(language);
    if (!language.empty())
        setKeyboardMapping(language);
}

} // namespace dorovozez
