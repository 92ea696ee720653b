#include "regional/LangList.h"

#include "LocaleStandIn.h"
#include "harness/SandboxRoot.h"
#include "regional/LocaleText.h"
#include "system/ShellCommand.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <sstream>

using namespace dorovozez;
using regional_test::installLocaleCommand;

namespace {

struct EditDeleter {
    void operator()(T_LandEdit* edit) const { langFree(edit); }
};
using EditPtr = std::unique_ptr<T_LandEdit, EditDeleter>;

// langNew prints the catalogue while building; this drops that text.
EditPtr newEditQuietly()
{
    testing::internal::CaptureStdout();
    EditPtr edit(langNew());
    testing::internal::GetCapturedStdout();
    return edit;
}

std::vector<std::string> languageCodes(GList* languages)
{
    std::vector<std::string> codes;
    for (GList* item = languages; item; item = item->next)
        codes.push_back(static_cast<LangEntry*>(item->data)->code);
    return codes;
}

std::vector<std::string> languageNamesShown(GList* languages)
{
    std::vector<std::string> names;
    for (GList* item = languages; item; item = item->next)
        names.push_back(langEntryName(static_cast<LangEntry*>(item->data)));
    return names;
}

// "name language-code country-code" per locale entry, "-" for a missing row.
std::vector<std::string> describeLocales(GList* locales)
{
    std::vector<std::string> lines;
    for (GList* item = locales; item; item = item->next) {
        const LC2* lc = static_cast<LC2*>(item->data);
        lines.push_back(std::string(lc->name) + " " + (lc->language ? lc->language->code : "-")
            + " " + (lc->country ? lc->country->code : "-"));
    }
    return lines;
}

TEST(LangNew, BuildsLanguageAndLocaleListsFromInstalledLocales)
{
    testing_harness::SandboxRoot sandbox;
    // C, C.UTF-8 and POSIX give no entries. "de_DE@euro" gets the German row but no country row,
    // because "DE@euro" is not a country code.
    installLocaleCommand(sandbox,
        { "C", "C.UTF-8", "POSIX", "en_US.utf8", "de_DE.utf8", "de_DE@euro", "en_GB.utf8" });
    testing::internal::CaptureStdout();
    EditPtr edit(langNew());
    const std::string listing = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(edit);

    EXPECT_EQ(
        languageNamesShown(edit->languages), std::vector<std::string>({ "English", "German" }));
    EXPECT_EQ(describeLocales(edit->locales),
        std::vector<std::string>(
            { "de_DE.utf8 de DE", "de_DE@euro de -", "en_GB.utf8 en GB", "en_US.utf8 en US" }));
    // size counts languages. Each level is indented two more spaces with names quoted, and an
    // empty codeset shows as ''.
    EXPECT_EQ(listing,
        "Locales:\n  size: 2\n"
        "  'de'\n    'DE'\n      'utf8'\n    'DE@euro'\n      ''\n"
        "  'en'\n    'GB'\n      'utf8'\n    'US'\n      'utf8'\n");
}

TEST(LangNew, LocaleEntryUsesTheFirstCodesetOfEachCountry)
{
    testing_harness::SandboxRoot sandbox;
    // "en_GB" has an empty codeset, which sorts first, so its entry is named "en_GB". "eo.utf8"
    // had its codeset taken as a country, so the entry is rejoined as "eo_utf8" with no country
    // row.
    installLocaleCommand(
        sandbox, { "fi_FI.utf8", "fi_FI.iso88591", "en_GB.utf8", "en_GB", "eo", "eo.utf8" });
    EditPtr edit = newEditQuietly();
    EXPECT_EQ(describeLocales(edit->locales),
        std::vector<std::string>(
            { "en_GB en GB", "eo eo -", "eo_utf8 eo -", "fi_FI.iso88591 fi FI" }));
}

TEST(LangNew, OrdersLanguagesByEnglishNameComparingAllButTheLastByteOfTheShorter)
{
    testing_harness::SandboxRoot sandbox;
    installLocaleCommand(sandbox,
        { "ms_MY.utf8", "ml_IN.utf8", "mg_MG.utf8", "zh_CN.utf8", "de_DE.utf8", "no_NO.utf8",
            "nb_NO.utf8", "en_GB.utf8", "ia_FR.utf8", "ie.utf8", "ast_ES.utf8", "kl_GL.utf8",
            "el_GR.utf8" });
    EditPtr edit = newEditQuietly();
    // "Malay" compares equal to "Malagasy" and "Malayalam" (only "Mala" is
    // compared), so it keeps its catalogue place after them; the two
    // "Norwegian" entries keep catalogue order too. A code missing from the
    // name table is shown as itself and sorts after the capitalised names.
    EXPECT_EQ(languageCodes(edit->languages),
        std::vector<std::string>(
            { "zh", "en", "de", "el", "kl", "ia", "ie", "mg", "ml", "ms", "nb", "no", "ast" }));
    EXPECT_EQ(languageNamesShown(edit->languages),
        std::vector<std::string>(
            { "Chinese", "English", "German", "Greek", "Greenlandic", "Interlingua", "Interlingue",
                "Malagasy", "Malayalam", "Malay", "Norwegian", "Norwegian", "ast" }));
}

TEST(LangNew, CodesMissingFromTheNameTableHaveNoLanguageRow)
{
    testing_harness::SandboxRoot sandbox;
    installLocaleCommand(sandbox, { "ast_ES.utf8", "ast_XX", "de_DE.utf8" });
    EditPtr edit = newEditQuietly();
    // The name table has no "ast", so its entry has a null language row but keeps its code;
    // "ast_XX" has no country row either.
    ASSERT_EQ(g_list_length(edit->languages), 2u);
    const LangEntry* unknown = static_cast<LangEntry*>(g_list_nth_data(edit->languages, 1));
    EXPECT_EQ(unknown->language, nullptr);
    EXPECT_STREQ(unknown->code, "ast");
    EXPECT_EQ(describeLocales(edit->locales),
        std::vector<std::string>({ "ast_ES.utf8 - ES", "ast_XX - -", "de_DE.utf8 de DE" }));
    // The country table still knows "ES" and gives its English name.
    EXPECT_STREQ(findIsoRow(countryNames, "ES")->name, "Spain");
}

// With no "locale" command langNew still returns an edit whose lists are both null, and the
// message names the command it tried.
TEST(LangNew, UnreadableCatalogueGivesEmptyLists)
{
    testing_harness::SandboxRoot sandbox;
    regional_test::NoCommandsOnPath noCommands(sandbox);
    testing::internal::CaptureStdout();
    EditPtr edit(langNew());
    const std::string output = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->languages, nullptr);
    EXPECT_EQ(edit->locales, nullptr);
    EXPECT_NE(output.find("[locale -a]"), std::string::npos) << output;
}

TEST(LangNew, ListsAreTracedOnlyWhenTracingIsOn)
{
    testing_harness::SandboxRoot sandbox;
    installLocaleCommand(sandbox, { "de_DE.utf8", "ast_ES.utf8" });
    EditPtr edit = newEditQuietly();
    // Trace is switched off after each pass so no later test prints a trace. The trace shows "code
    // 'Name'" per language and leaves a missing row's name empty.
    for (bool on : { false, true }) {
        langSetTrace(on);
        testing::internal::CaptureStdout();
        LangPrintListStats(edit.get());
        const std::string trace = testing::internal::GetCapturedStdout();
        langSetTrace(false);
        if (on) {
            EXPECT_NE(trace.find("de 'German'"), std::string::npos) << trace;
            EXPECT_NE(trace.find("ast_ES.utf8 language '' country 'Spain'"), std::string::npos)
                << trace;
        } else {
            EXPECT_EQ(trace, "");
        }
    }
}

TEST(LangNew, RealInstalledLocalesAppearOnceEachOrderedByName)
{
    const CommandResult raw = captureCommand({ "locale", "-a" });
    if (!raw.started)
        GTEST_SKIP() << "no locale command on this machine";
    std::set<std::string> expected;
    std::istringstream lines(raw.output);
    for (std::string line; std::getline(lines, line);) {
        // The language is the text before the first '_' or '.', e.g. "de" from "de_DE.utf8" and
        // "eo" from "eo".
        const std::string language = line.substr(0, line.find_first_of("_."));
        if (!language.empty() && !equalsNoCase(language, "C") && !equalsNoCase(language, "POSIX"))
            expected.insert(language);
    }
    // Fewer than ten languages would make the order checks say little.
    if (expected.size() < 10)
        GTEST_SKIP() << "too few locales installed to be telling (install locales-all)";

    EditPtr edit = newEditQuietly();
    const std::vector<std::string> codes = languageCodes(edit->languages);
    std::map<std::string, int> seen;
    for (const std::string& code : codes)
        ++seen[code];
    for (const auto& [code, count] : seen)
        EXPECT_EQ(count, 1) << code;
    // langNew must list exactly the languages found in the raw listing.
    EXPECT_EQ(std::set<std::string>(codes.begin(), codes.end()), expected);

    const std::vector<std::string> names = languageNamesShown(edit->languages);
    for (std::size_t i = 1; i < names.size(); ++i) {
        const std::string& a = names[i - 1];
        const std::string& b = names[i];
        // Either in byte order, or equal over all but the last byte of the
        // shorter name (such ties keep catalogue order).
        const std::size_t common = std::min(a.size(), b.size());
        // E.g. "Malay" and "Malayalam": the shorter has five bytes, the first four ("Mala") match,
        // so either order passes.
        const bool tie = common > 1 && a.compare(0, common - 1, b, 0, common - 1) == 0;
        EXPECT_TRUE(a <= b || tie) << "'" << a << "' listed before '" << b << "'";
    }
    // Every locale entry belongs to a listed language.
    for (GList* item = edit->locales; item; item = item->next)
        EXPECT_EQ(seen.count(langLocaleCode(static_cast<LC2*>(item->data))), 1u);
}

// start is the value language holds before langGetCurrent runs.
struct CurrentCase {
    const char* title;
    const char* localeOutput; // null: "locale" cannot be run
    const char* file; // null: no locale file
    const char* start;
    bool result;
    const char* language;
};

std::ostream& operator<<(std::ostream& out, const CurrentCase& c) { return out << c.title; }

class LangGetCurrent : public testing::TestWithParam<CurrentCase> { };

TEST_P(LangGetCurrent, TakesLanguageOfLangPreferringTheRunningProcess)
{
    const CurrentCase& c = GetParam();
    testing_harness::SandboxRoot sandbox;
    if (c.file)
        sandbox.writeFile("/etc/default/locale", c.file);
    // The path is emptied only for the case that cannot run "locale", and only until the test
    // ends.
    std::unique_ptr<regional_test::NoCommandsOnPath> noCommands;
    if (c.localeOutput)
        installLocaleCommand(sandbox, {}, c.localeOutput);
    else
        noCommands = std::make_unique<regional_test::NoCommandsOnPath>(sandbox);

    // LANG from the "locale" command wins over the file. An empty LANG there means "en" and the
    // file is not read. Only when the command reports no LANG is the file used. When no LANG is
    // found, or the command cannot run, the result is false: an empty start comes back as "en",
    // while "pl" is kept.
    std::string language = c.start;
    testing::internal::CaptureStdout();
    const bool result = langGetCurrent(language);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(language, c.language);
}

INSTANTIATE_TEST_SUITE_P(Sources, LangGetCurrent,
    testing::Values(CurrentCase { "FromLocaleCommand", "LANG=de_DE.UTF-8\nLC_ALL=\n",
                        "LANG=\"fr_FR.UTF-8\"\n", "", true, "de" },
        CurrentCase { "EmptyLangFromCommandHidesFile", "LANG=\nLC_ALL=\n", "LANG=\"fr_FR.UTF-8\"\n",
            "", true, "en" },
        CurrentCase {
            "FromFileWhenCommandHasNoLang", "LC_ALL=\n", "LANG=\"fr_FR.UTF-8\"\n", "", true, "fr" },
        CurrentCase { "QuotedValueOfCommand", "LANG=\"nb_NO.utf8\"\n", nullptr, "", true, "nb" },
        CurrentCase { "NoLangAnywhere", "LC_ALL=\n", nullptr, "", false, "en" },
        CurrentCase {
            "NoLangKeepsGivenLanguage", "LC_ALL=\n", "LANGUAGE=\"de_DE:de\"\n", "pl", false, "pl" },
        CurrentCase { "CommandCannotRun", nullptr, "LANG=\"fr_FR.UTF-8\"\n", "", false, "en" }),
    [](const testing::TestParamInfo<CurrentCase>& info) { return std::string(info.param.title); });

struct IndexCase {
    const char* title;
    std::vector<std::string> installed;
    const char* lang;
    bool result;
    int index;
};

std::ostream& operator<<(std::ostream& out, const IndexCase& c) { return out << c.title; }

class LangGetCurrentIndex : public testing::TestWithParam<IndexCase> { };

TEST_P(LangGetCurrentIndex, FindsCurrentLanguageInNameOrder)
{
    const IndexCase& c = GetParam();
    testing_harness::SandboxRoot sandbox;
    installLocaleCommand(sandbox, c.installed, std::string("LANG=") + c.lang + "\n");
    EditPtr edit = newEditQuietly();
    // index starts at -1, so a 0 afterwards shows the function writes 0 when it finds nothing.
    int index = -1;
    testing::internal::CaptureStdout();
    // The index is the row in the name-ordered language list. An empty LANG means English, and a
    // language that is not installed, the C locale or an empty list give false.
    const bool result = langGetCurrentIndex(edit->languages, edit->locales, &index);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(index, c.index);
}

INSTANTIATE_TEST_SUITE_P(Languages, LangGetCurrentIndex,
    testing::Values(
        // English, French, German by name.
        IndexCase {
            "French", { "de_DE.utf8", "en_GB.utf8", "fr_FR.utf8" }, "fr_FR.UTF-8", true, 1 },
        IndexCase {
            "German", { "de_DE.utf8", "en_GB.utf8", "fr_FR.utf8" }, "de_DE.UTF-8", true, 2 },
        IndexCase {
            "NoLangMeansEnglish", { "de_DE.utf8", "en_GB.utf8", "fr_FR.utf8" }, "", true, 0 },
        IndexCase { "NoLangWithoutEnglish", { "fr_FR.utf8", "de_DE.utf8" }, "", false, 0 },
        IndexCase {
            "LanguageNotInstalled", { "de_DE.utf8", "fr_FR.utf8" }, "pl_PL.UTF-8", false, 0 },
        IndexCase { "CLocaleIsNoLanguage", { "en_GB.utf8", "fr_FR.utf8" }, "C.UTF-8", false, 0 },
        IndexCase { "NoLanguagesAtAll", {}, "de_DE.UTF-8", false, 0 }),
    [](const testing::TestParamInfo<IndexCase>& info) { return std::string(info.param.title); });

} // namespace
