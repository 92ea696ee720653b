// Applying a language: the system locale file, the process's locale and
// environment, the VT configuration's "Language" and the keyboard command,
// all inside a sandbox root with stand-ins for "locale" and "setxkbmap".
#include "regional/LangApply.h"

#include "LocaleStandIn.h"
#include "harness/SandboxRoot.h"
#include "vtconfig/VtConfig.h"

#include <gtest/gtest.h>

#include <clocale>
#include <locale.h>
#include <memory>
#include <ostream>

using namespace dorovozez;
using regional_test::environmentValue;
using regional_test::installLocaleCommand;

namespace {

// Starting content of the system locale file; tests that must leave the file alone compare against
// it.
const char* const initialLocaleFile = "LANG=\"C.UTF-8\"\n";

// Builds a complete VT configuration whose "Language" is the given code, so each test starts from
// a known stored language ("de" in SetUp).
std::string settingsText(const std::string& language)
{
    return "Language = \"" + language
        + "\";\n"
          "DecPoint = \",\";\nTimeFormat = \"24\";\nDateFormat = \"DDMMYYYY\";\n"
          "DistUnit = \"Metric\";\nAreaUnit = \"Metric\";\nVolUnit = \"Metric\";\n"
          "MassUnit = \"Metric\";\nTempUnit = \"Metric\";\nPressUnit = \"Metric\";\n"
          "ForceUnit = \"Metric\";\nUnitSyst = \"Metric\";\nAuxMode = \"Disabled\";\n"
          "ut1 = { VTAddr = \"38\"; VTFuncInst = \"0\"; SendTime = \"true\"; };\n"
          "ut2 = { VTAddr = \"39\"; VTFuncInst = \"1\"; SendTime = \"false\"; };\n";
}

// Probes the C library with newlocale, which returns a null locale_t when no such locale exists.
// The probe is freed at once, so the process locale is never touched.
bool localeInstalled(const std::string& name)
{
    locale_t probe = newlocale(LC_ALL_MASK, name.c_str(), static_cast<locale_t>(nullptr));
    if (probe == static_cast<locale_t>(nullptr))
        return false;
    freelocale(probe);
    return true;
}

// Lets unique_ptr hand each edit back to langFree, so the language and locale lists are released
// at the end of every test.
struct EditDeleter {
    void operator()(T_LandEdit* edit) const { langFree(edit); }
};
using EditPtr = std::unique_ptr<T_LandEdit, EditDeleter>;

// A terminal with a home for the VT configuration, stand-ins for the locale
// tools and setxkbmap, and the process locale given back afterwards.
class LanguageTerminal : public testing::Test {
protected:
    // HOME is saved, then pointed at /home/root, where the VT configuration is written inside the
    // sandbox. The setxkbmap stub records each run instead of changing a keyboard.
    void SetUp() override
    {
        const char* home = std::getenv("HOME");
        hadHome_ = home != nullptr;
        savedHome_ = home ? home : "";
        setenv("HOME", "/home/root", 1);
        sandbox_.writeFile("/home/root/.vqel/vt.config", settingsText("de"));
        sandbox_.addStubCommand("setxkbmap");
    }

    // Puts HOME back as it was, or removes it if it was unset, so later tests see the original
    // environment.
    void TearDown() override
    {
        if (hadHome_)
            setenv("HOME", savedHome_.c_str(), 1);
        else
            unsetenv("HOME");
    }

    EditPtr listOf(const std::vector<std::string>& installed)
    {
        installLocaleCommand(sandbox_, installed);
        testing::internal::CaptureStdout();
        EditPtr edit(langNew());
        testing::internal::GetCapturedStdout();
        return edit;
    }

    // Returns the zero-based row of code in edit->languages. A missing code fails the test and
    // gives -1, a position langConfirm treats as outside the list.
    static int positionOf(const T_LandEdit* edit, const std::string& code)
    {
        int position = 0;
        for (GList* item = edit->languages; item; item = item->next, ++position) {
            if (code == static_cast<LangEntry*>(item->data)->code)
                return position;
        }
        ADD_FAILURE() << code << " is not in the language list";
        return -1;
    }

    std::string configFile() const { return "/home/root/.vqel/vt.config"; }

    testing_harness::SandboxRoot sandbox_;
    regional_test::ProcessLocaleGuard processLocale_;

private:
    bool hadHome_ = false;
    std::string savedHome_;
};

// One confirmation case: what is installed, which row is chosen, and what the locale file,
// environment, stored language and keyboard command must be afterwards.
struct ChoiceCase {
    const char* title;
    std::vector<std::string> installed;
    const char* chosen; // language code of the row the operator confirms
    // Whether /etc/default/locale exists before the lists are built.
    bool localeFileExists;
    const char* localeFile; // content afterwards; null: still missing
    const char* processName; // LANG and LC_ALL afterwards
    const char* code; // stored under "Language"
    const char* keyboard; // setxkbmap arguments
};

std::ostream& operator<<(std::ostream& out, const ChoiceCase& c) { return out << c.title; }

class ConfirmLanguage : public LanguageTerminal, public testing::WithParamInterface<ChoiceCase> { };

TEST_P(ConfirmLanguage, WritesLocaleFileEnvironmentLanguageKeyAndKeyboard)
{
    const ChoiceCase& c = GetParam();
    if (c.localeFileExists)
        sandbox_.writeFile("/etc/default/locale", initialLocaleFile);
    EditPtr edit = listOf(c.installed);
    VTCONF::VtConfig config;
    // setlocale with a null name only reads the current locale, which the check below compares
    // against.
    const std::string before = std::setlocale(LC_ALL, nullptr);

    testing::internal::CaptureStdout();
    // langConfirm returns the code of the confirmed row, and the same code is stored and reported.
    const std::string code = langConfirm(positionOf(edit.get(), c.chosen), edit.get(), &config);
    const std::string output = testing::internal::GetCapturedStdout();

    EXPECT_EQ(code, c.code);
    if (c.localeFile)
        EXPECT_EQ(sandbox_.readFile("/etc/default/locale"), c.localeFile);
    else
        EXPECT_FALSE(sandbox_.exists("/etc/default/locale")) << "the locale file was created";

    // LANG and LC_ALL both receive the locale name as listed or as preferred (e.g. "en_GB.utf8"),
    // not the ".UTF-8" form written to the file.
    EXPECT_EQ(environmentValue("LANG"), c.processName);
    EXPECT_EQ(environmentValue("LC_ALL"), c.processName);
    // The C library follows when the locale exists on this machine.
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr),
        localeInstalled(c.processName) ? std::string(c.processName) : before);

    EXPECT_EQ(config.getGeneral(VTCONF::Language), c.code);
    // A fresh VtConfig reads the file again, so the language must have been saved, not only set in
    // memory.
    VTCONF::VtConfig reread;
    EXPECT_EQ(reread.getGeneral(VTCONF::Language), c.code) << "the configuration was not saved";

    // setxkbmap runs exactly once, with the layout words of the code.
    EXPECT_EQ(sandbox_.stubCalls("setxkbmap"), std::vector<std::string>({ c.keyboard }));
    EXPECT_NE(output.find(std::string(">>> Keyboard mapping is now set to: ") + c.code + "\n"),
        std::string::npos)
        << output;
    EXPECT_NE(output.find(std::string(">>>>>>>>>> ") + c.code + "\n"), std::string::npos) << output;
}

// In the locale file a ".utf8" codeset is written as ".UTF-8" and LANGUAGE is "locale:language",
// e.g. "de_DE:de". When the first listed codeset of a country is not utf8 (fi_FI.iso88591 sorts
// before fi_FI.utf8), LANG carries no codeset. A missing file is never created, yet the
// environment and keyboard still switch.
INSTANTIATE_TEST_SUITE_P(Languages, ConfirmLanguage,
    testing::Values(
        // The preferred locale is used even when it is not the one installed.
        ChoiceCase { "EnglishUsesBritishLocale", { "en_US.utf8", "de_DE.utf8" }, "en", true,
            "LANG=\"en_GB.UTF-8\"\nLANGUAGE=\"en_GB:en\"\n", "en_GB.utf8", "en", "gb" },
        ChoiceCase { "GermanUsesGermanyOverAustria", { "de_AT.utf8", "de_DE@euro" }, "de", true,
            "LANG=\"de_DE.UTF-8\"\nLANGUAGE=\"de_DE:de\"\n", "de_DE.utf8", "de",
            "de -variant nodeadkeys" },
        ChoiceCase { "NorwegianNo", { "nb_NO.utf8", "no_NO.utf8", "en_GB.utf8" }, "no", true,
            "LANG=\"no_NO.UTF-8\"\nLANGUAGE=\"no_NO:no\"\n", "no_NO.utf8", "no",
            "no -variant nodeadkeys" },
        ChoiceCase { "NorwegianBokmalSharesTheLayout", { "nb_NO.utf8", "no_NO.utf8" }, "nb", true,
            "LANG=\"nb_NO.UTF-8\"\nLANGUAGE=\"nb_NO:nb\"\n", "nb_NO.utf8", "nb",
            "no -variant nodeadkeys" },
        ChoiceCase { "FinnishKeepsItsFirstLocale", { "fi_FI.utf8", "fi_FI@euro", "sv_FI.utf8" },
            "fi", true, "LANG=\"fi_FI.UTF-8\"\nLANGUAGE=\"fi_FI:fi\"\n", "fi_FI.utf8", "fi",
            "se -variant nodeadkeys" },
        ChoiceCase { "FinnishIso88591BeforeUtf8HasNoUtf8Suffix", { "fi_FI.utf8", "fi_FI.iso88591" },
            "fi", true, "LANG=\"fi_FI\"\nLANGUAGE=\"fi_FI:fi\"\n", "fi_FI.iso88591", "fi",
            "se -variant nodeadkeys" },
        ChoiceCase { "MissingLocaleFileStaysMissing", { "de_DE.utf8", "en_GB.utf8" }, "en", false,
            nullptr, "en_GB.utf8", "en", "gb" },
        ChoiceCase { "MissingLocaleFileStillSwitchesGerman", { "de_DE.utf8" }, "de", false, nullptr,
            "de_DE.utf8", "de", "de -variant nodeadkeys" },
        ChoiceCase { "PolishUsesQwertz", { "pl_PL.utf8" }, "pl", true,
            "LANG=\"pl_PL.UTF-8\"\nLANGUAGE=\"pl_PL:pl\"\n", "pl_PL.utf8", "pl",
            "pl -variant qwertz" }),
    [](const testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.title); });

// "eo" has no country and no keyboard layout. LANG is then the bare code and LANGUAGE repeats it
// ("eo:eo"). No setxkbmap runs and failure is reported, yet the code is still returned and stored.
TEST_F(LanguageTerminal, LanguageWithoutLayoutRunsNoKeyboardCommand)
{
    sandbox_.writeFile("/etc/default/locale", initialLocaleFile);
    EditPtr edit = listOf({ "eo", "eo.utf8" });
    VTCONF::VtConfig config;
    testing::internal::CaptureStdout();
    const std::string code = langConfirm(positionOf(edit.get(), "eo"), edit.get(), &config);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, "eo");
    EXPECT_EQ(sandbox_.readFile("/etc/default/locale"), "LANG=\"eo\"\nLANGUAGE=\"eo:eo\"\n");
    EXPECT_EQ(config.getGeneral(VTCONF::Language), "eo");
    EXPECT_TRUE(sandbox_.stubCalls("setxkbmap").empty());
    EXPECT_NE(
        output.find(">>> Could not set keyboard mapping language to: eo\n"), std::string::npos)
        << output;
}

TEST_F(LanguageTerminal, ThreeLetterLanguageKeepsItsWholeCodeAndTerritory)
{
    // csb (Kashubian) starts with the preferred key "cs" but is not Czech.
    sandbox_.writeFile("/etc/default/locale", initialLocaleFile);
    // The row for "csb" keeps its whole three-letter code and its territory PL in both the file
    // and LANG.
    EditPtr edit = listOf({ "csb_PL.utf8", "cs_CZ.utf8" });
    VTCONF::VtConfig config;
    testing::internal::CaptureStdout();
    const std::string code = langConfirm(positionOf(edit.get(), "csb"), edit.get(), &config);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, "csb");
    EXPECT_EQ(sandbox_.readFile("/etc/default/locale"),
        "LANG=\"csb_PL.UTF-8\"\nLANGUAGE=\"csb_PL:csb\"\n");
    EXPECT_EQ(environmentValue("LANG"), "csb_PL.utf8");
}

// -1, 1 (one past a one-entry list) and 7 all return an empty code and leave the file, LANG, the
// saved "de" and the keyboard untouched.
TEST_F(LanguageTerminal, PositionOutsideTheListChangesNothing)
{
    sandbox_.writeFile("/etc/default/locale", initialLocaleFile);
    EditPtr edit = listOf({ "de_DE.utf8" });
    VTCONF::VtConfig config;
    const std::string langBefore = environmentValue("LANG");
    for (int position : { -1, 1, 7 }) {
        testing::internal::CaptureStdout();
        const std::string code = langConfirm(position, edit.get(), &config);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(code, "") << position;
    }
    EXPECT_EQ(sandbox_.readFile("/etc/default/locale"), initialLocaleFile);
    EXPECT_EQ(environmentValue("LANG"), langBefore);
    // A fresh VtConfig reads the saved file, proving nothing was written.
    EXPECT_EQ(VTCONF::VtConfig().getGeneral(VTCONF::Language), "de");
    EXPECT_TRUE(sandbox_.stubCalls("setxkbmap").empty());
}

TEST_F(LanguageTerminal, PreferredLocaleStaysInTheListAfterConfirming)
{
    sandbox_.writeFile("/etc/default/locale", initialLocaleFile);
    EditPtr edit = listOf({ "en_US.utf8", "en_AU.utf8" });
    testing::internal::CaptureStdout();
    // A null configuration is accepted. The locale list is not re-sorted after the rename, so the
    // switched entry stays at its head.
    langConfirm(positionOf(edit.get(), "en"), edit.get(), nullptr);
    testing::internal::GetCapturedStdout();
    const LC2* first = static_cast<LC2*>(edit->locales->data);
    const LC2* second = static_cast<LC2*>(edit->locales->next->data);
    // en_AU sorts first and is the entry that was switched.
    EXPECT_STREQ(first->name, "en_GB.utf8");
    ASSERT_NE(first->country, nullptr);
    EXPECT_STREQ(first->country->code, "GB");
    ASSERT_NE(first->language, nullptr);
    EXPECT_STREQ(first->language->code, "en");
    EXPECT_STREQ(second->name, "en_US.utf8");
}

// name is allocated with strdup so setPreferredLocale can replace it. It is released with free at
// the end.
TEST(PreferredLocale, NamesShorterThanTenCharactersAreIgnored)
{
    LC2 lc {};
    lc.name = strdup("de_AT.utf8");
    lc.language = findIsoRow(languageNames, "de");
    lc.country = findIsoRow(countryNames, "AT");
    // "de_DE" has five characters, under ten, so the entry keeps its name and country.
    // "de_DE.utf8", exactly ten, is applied.
    setPreferredLocale(&lc, "de_DE");
    EXPECT_STREQ(lc.name, "de_AT.utf8");
    EXPECT_STREQ(lc.country->code, "AT");
    setPreferredLocale(&lc, "de_DE.utf8");
    EXPECT_STREQ(lc.name, "de_DE.utf8");
    EXPECT_STREQ(lc.country->code, "DE");
    // A country not in the table leaves the old row in place.
    setPreferredLocale(&lc, "de_XX.utf8");
    EXPECT_STREQ(lc.name, "de_XX.utf8");
    EXPECT_STREQ(lc.country->code, "DE");
    std::free(lc.name);
}

// The terminal's two language tables, written down as the terminal's
// documentation gives them: the locale always used for a language (null:
// the language keeps its first listed locale) and the setxkbmap arguments
// of its code (null: no layout).
struct LanguageRow {
    const char* code;
    const char* preferredLocale;
    const char* keyboardLayout;
};

// The "us" row has a layout but no preferred locale, and el and tr have neither.
const LanguageRow languageRows[] = {
    { "us", nullptr, "us -variant altgr-intl" },
    { "nl", "nl_NL.utf8", "us -variant altgr-intl" },
    { "en", "en_GB.utf8", "gb" },
    { "ir", nullptr, "gb" },
    { "fr", "fr_FR.utf8", "fr -variant nodeadkeys" },
    { "be", nullptr, "be -variant nodeadkeys" },
    { "de", "de_DE.utf8", "de -variant nodeadkeys" },
    { "es", "es_ES.utf8", "es -variant nodeadkeys" },
    { "it", "it_IT.utf8", "it -variant nodeadkeys" },
    { "no", "no_NO.utf8", "no -variant nodeadkeys" },
    { "nb", nullptr, "no -variant nodeadkeys" },
    { "sv", "sv_SE.utf8", "se -variant nodeadkeys" },
    { "fi", nullptr, "se -variant nodeadkeys" },
    { "da", "da_DK.utf8", "dk -variant nodeadkeys" },
    { "ru", "ru_RU.utf8", "ru+us:2" },
    { "pl", "pl_PL.utf8", "pl -variant qwertz" },
    { "ro", "ro_RO.utf8", "ro -variant std" },
    { "cs", "cs_CZ.utf8", "cz" },
    { "hu", "hu_HU.utf8", "hu" },
    { "bg", nullptr, "bgmin+us:2" },
    { "et", nullptr, "ee -variant nodeadkeys" },
    { "lv", nullptr, "lv" },
    { "lt", nullptr, "lt" },
    { "pt", nullptr, "pt -variant nodeadkeys" },
    { "ch", nullptr, "ch" },
    { "ja", nullptr, "ja" },
    // Languages in neither table.
    { "el", nullptr, nullptr },
    { "tr", nullptr, nullptr },
};

// Linear search by whole code, returning null when the code is not in the table.
const LanguageRow* languageRowOf(const std::string& code)
{
    for (const LanguageRow& row : languageRows)
        if (code == row.code)
            return &row;
    return nullptr;
}

// Checks both directions: every row here must match the program, and every row of the program's
// two tables must be named here, so the tables agree exactly.
TEST(LanguageTables, EveryLanguageGetsItsPreferredLocaleAndKeyboardLayout)
{
    for (const LanguageRow& row : languageRows) {
        SCOPED_TRACE(row.code);
        const char* layout = keyboardLayoutFor(row.code);
        EXPECT_STREQ(layout, row.keyboardLayout);

        // A locale of the language in a country no table names.
        const std::string listed = std::string(row.code) + "_ZZ.utf8";
        LC2 lc {};
        lc.name = strdup(listed.c_str());
        // country stays null, since "ZZ" names no row.
        lc.language = findIsoRow(languageNames, row.code);
        // modifyLcToPreffered changes the entry in place and returns the same pointer.
        EXPECT_EQ(modifyLcToPreffered(&lc), &lc);
        EXPECT_STREQ(lc.name, row.preferredLocale ? row.preferredLocale : listed.c_str());
        std::free(lc.name);
    }
    // And the program knows no language the tables do not name.
    for (const KeyboardLayoutRow* row = keyboardLayouts; row->code != nullptr; ++row) {
        const LanguageRow* expected = languageRowOf(row->code);
        EXPECT_TRUE(expected != nullptr && expected->keyboardLayout != nullptr)
            << "keyboard layout for " << row->code;
    }
    for (const PreferredLocaleRow* row = preferredLocales; row->key != nullptr; ++row) {
        const LanguageRow* expected = languageRowOf(row->key);
        EXPECT_TRUE(expected != nullptr && expected->preferredLocale != nullptr)
            << "preferred locale for " << row->key;
    }
}

struct LayoutCase {
    const char* code;
    const char* arguments; // null: no command may run
};

// The code is quoted so an empty code is still visible in test output.
std::ostream& operator<<(std::ostream& out, const LayoutCase& c)
{
    return out << '"' << c.code << '"';
}

class KeyboardMapping : public testing::TestWithParam<LayoutCase> { };

TEST_P(KeyboardMapping, RunsSetxkbmapWithTheLayoutWordsOfTheCode)
{
    const LayoutCase& c = GetParam();
    testing_harness::SandboxRoot sandbox;
    sandbox.addStubCommand("setxkbmap");
    testing::internal::CaptureStdout();
    const bool ok = setKeyboardMapping(c.code);
    const std::string output = testing::internal::GetCapturedStdout();
    if (c.arguments) {
        EXPECT_TRUE(ok);
        EXPECT_EQ(sandbox.stubCalls("setxkbmap"), std::vector<std::string>({ c.arguments }));
        EXPECT_EQ(output, std::string(">>> Keyboard mapping is now set to: ") + c.code + "\n");
    } else {
        EXPECT_FALSE(ok);
        EXPECT_TRUE(sandbox.stubCalls("setxkbmap").empty());
        EXPECT_EQ(output,
            std::string(">>> Could not set keyboard mapping language to: ") + c.code + "\n");
    }
}

// The last five codes differ from table entries by case, by being a prefix, by being longer, by
// being empty or by carrying extra shell text. None may run setxkbmap.
INSTANTIATE_TEST_SUITE_P(Codes, KeyboardMapping,
    testing::Values(LayoutCase { "nl", "us -variant altgr-intl" }, LayoutCase { "ir", "gb" },
        LayoutCase { "ru", "ru+us:2" }, LayoutCase { "bg", "bgmin+us:2" },
        LayoutCase { "ro", "ro -variant std" }, LayoutCase { "cs", "cz" },
        LayoutCase { "et", "ee -variant nodeadkeys" }, LayoutCase { "ja", "ja" },
        // Codes are compared whole and with case.
        LayoutCase { "EN", nullptr }, LayoutCase { "e", nullptr }, LayoutCase { "enx", nullptr },
        LayoutCase { "", nullptr }, LayoutCase { "fi; touch /tmp/x", nullptr }));

TEST(KeyboardMapping, FailingSetxkbmapIsReported)
{
    testing_harness::SandboxRoot sandbox;
    sandbox.addStubCommand("setxkbmap", "", 1);
    testing::internal::CaptureStdout();
    const bool ok = setKeyboardMapping("de");
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(ok);
    EXPECT_EQ(
        sandbox.stubCalls("setxkbmap"), std::vector<std::string>({ "de -variant nodeadkeys" }));
    EXPECT_EQ(output, ">>> Could not set keyboard mapping language to: de\n");
}

struct StartCase {
    const char* title;
    const char* localeOutput;
    const char* keyboard; // null: none
};

std::ostream& operator<<(std::ostream& out, const StartCase& c) { return out << c.title; }

class KeyboardAtStart : public testing::TestWithParam<StartCase> { };

TEST_P(KeyboardAtStart, FollowsTheLanguageInForce)
{
    const StartCase& c = GetParam();
    testing_harness::SandboxRoot sandbox;
    regional_test::ProcessLocaleGuard guard;
    sandbox.addStubCommand("setxkbmap");
    installLocaleCommand(sandbox, {}, c.localeOutput);
    testing::internal::CaptureStdout();
    // The language comes from LANG in that output. An empty or missing LANG means English ("gb"),
    // and the C locale has no layout.
    initKeyboardFromLocale();
    const std::string output = testing::internal::GetCapturedStdout();
    if (c.keyboard)
        EXPECT_EQ(sandbox.stubCalls("setxkbmap"), std::vector<std::string>({ c.keyboard }));
    else
        EXPECT_TRUE(sandbox.stubCalls("setxkbmap").empty());
    // rfind from position 0 equals 0 only when the output starts with this text.
    EXPECT_EQ(output.rfind("Thousands Separator: ", 0), 0u) << output;
    EXPECT_NE(output.find("\nCurrency Symbol: "), std::string::npos);
    EXPECT_NE(output.find("\nThe default locale is "), std::string::npos);
    EXPECT_NE(output.find("\nThe user's locale is "), std::string::npos);
    EXPECT_NE(output.find("\nA nameless locale is *\n"), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(Locales, KeyboardAtStart,
    testing::Values(StartCase { "German", "LANG=de_DE.UTF-8\n", "de -variant nodeadkeys" },
        StartCase { "Swedish", "LANG=\"sv_SE.utf8\"\n", "se -variant nodeadkeys" },
        StartCase { "EmptyLangMeansEnglish", "LANG=\n", "gb" },
        StartCase { "NoLangMeansEnglish", "LC_ALL=\n", "gb" },
        StartCase { "CLocaleHasNoLayout", "LANG=C.UTF-8\n", nullptr }),
    [](const testing::TestParamInfo<StartCase>& info) { return std::string(info.param.title); });

// LC_ALL is removed so LANG alone names the process locale, which is not installed. Start still
// completes: it reports the missing locale and tries the layout of "xx", which has none.
TEST(KeyboardAtStart, UninstalledLocaleInEnvironmentDoesNotStopStart)
{
    testing_harness::SandboxRoot sandbox;
    regional_test::ProcessLocaleGuard guard;
    sandbox.addStubCommand("setxkbmap");
    installLocaleCommand(sandbox, {}, "LANG=xx_YY.UTF-8\n");
    unsetenv("LC_ALL");
    setenv("LANG", "xx_YY.UTF-8", 1);
    testing::internal::CaptureStdout();
    initKeyboardFromLocale();
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("The user's locale is not available"), std::string::npos) << output;
    EXPECT_NE(
        output.find(">>> Could not set keyboard mapping language to: xx\n"), std::string::npos);
}

} // namespace
