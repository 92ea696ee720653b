#include "regional/CLocales.h"

#include "LocaleStandIn.h"
#include "harness/SandboxRoot.h"

#include <gtest/gtest.h>

#include <algorithm>

using dorovozez::CLocales;
using regional_test::installLocaleCommand;

namespace {

// "de{DE[utf8] DE@euro[]} en{...}": the whole catalogue on one line, so a
// failure shows what was built.
std::string describe(const CLocales& catalogue)
{
    std::string text;
    for (const auto& lang : catalogue.languages) {
        if (!text.empty())
            text += " ";
        text += lang.language + "{";
        bool first = true;
        for (const auto& land : lang.countries) {
            // Countries are separated by single spaces, so the first one gets no leading space.
            text += (first ? "" : " ") + land.country + "[";
            for (std::size_t i = 0; i < land.encodings.size(); ++i)
                text += (i ? "," : "") + land.encodings[i];
            text += "]";
            first = false;
        }
        text += "}";
    }
    return text;
}

TEST(CLocales, GroupsInstalledLocalesByLanguageCountryAndCodeset)
{
    testing_harness::SandboxRoot sandbox;
    installLocaleCommand(sandbox,
        { "C", "C.UTF-8", "POSIX", "de_DE.utf8", "de_DE@euro", "en_GB.utf8", "en_US.utf8" });
    CLocales catalogue;
    ASSERT_TRUE(catalogue.load());
    EXPECT_EQ(describe(catalogue), "de{DE[utf8] DE@euro[]} en{GB[utf8] US[utf8]}");
    EXPECT_EQ(sandbox.stubCalls("locale"), std::vector<std::string>({ "-a" }));
}

TEST(CLocales, SortsEveryLevelAndKeepsEachNameOnce)
{
    testing_harness::SandboxRoot sandbox;
    installLocaleCommand(sandbox,
        { "fi_FI.utf8", "en_US.utf8", "fi_FI.iso88591", "en_GB.utf8", "fi_FI", "fi_FI.utf8",
            "en_US.utf8", "c", "posix", "C.utf8", "eo", "eo.utf8", "", "  ", "ast_ES.utf8" });
    CLocales catalogue;
    ASSERT_TRUE(catalogue.load());
    // An empty codeset sorts first; "eo.utf8" has no country, so its codeset
    // is taken as the country.
    EXPECT_EQ(describe(catalogue),
        "ast{ES[utf8]} en{GB[utf8] US[utf8]} eo{[] utf8[]} fi{FI[,iso88591,utf8]}");
}

TEST(CLocales, UnrunnableLocaleCommandLeavesCatalogueEmpty)
{
    testing_harness::SandboxRoot sandbox;
    regional_test::NoCommandsOnPath noCommands(sandbox);
    CLocales catalogue;
    testing::internal::CaptureStdout();
    const bool loaded = catalogue.load();
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(loaded);
    EXPECT_TRUE(catalogue.languages.empty());
    EXPECT_EQ(output, "Error: Failed to run command to retrieve installed languages [locale -a]\n");
}

TEST(CLocales, RealLocaleListHoldsEachLanguageOnceInByteOrder)
{
    CLocales catalogue;
    if (!catalogue.load())
        GTEST_SKIP() << "no locale command on this machine";
    if (catalogue.languages.empty())
        GTEST_SKIP() << "no locales installed beyond C and POSIX (install locales-all)";
    // A strictly increasing order shows both byte order and that no language appears twice.
    for (std::size_t i = 1; i < catalogue.languages.size(); ++i)
        EXPECT_LT(catalogue.languages[i - 1].language, catalogue.languages[i].language);
    for (const auto& lang : catalogue.languages) {
        EXPECT_FALSE(lang.countries.empty()) << lang.language;
        for (std::size_t i = 1; i < lang.countries.size(); ++i)
            EXPECT_LT(lang.countries[i - 1].country, lang.countries[i].country) << lang.language;
        for (const auto& land : lang.countries) {
            // Each country keeps at least one codeset, even if it is empty, and its codesets are
            // sorted without adjacent repeats.
            EXPECT_FALSE(land.encodings.empty());
            EXPECT_TRUE(std::is_sorted(land.encodings.begin(), land.encodings.end()));
            EXPECT_EQ(std::adjacent_find(land.encodings.begin(), land.encodings.end()),
                land.encodings.end());
        }
    }
}

} // namespace
