// The keyboard layout reaches a real X server: the real setxkbmap runs
// against this test binary's own Xvfb (its DISPLAY is set by the GUI test
// main before any test), and "setxkbmap -query" reads back what the server
// now uses.
#include "regional/LangApply.h"

#include "LocaleStandIn.h"
#include "harness/SandboxRoot.h"
#include "system/ShellCommand.h"

#include <gdk/gdk.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <sstream>

using namespace dorovozez;

namespace {

struct ServerLayout {
    std::string layout;
    std::string variant;
};

ServerLayout queryLayout()
{
    const CommandResult query = captureCommand({ "setxkbmap", "-query" });
    EXPECT_TRUE(query.succeeded());
    ServerLayout result;
    std::istringstream lines(query.output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string field, value;
        words >> field >> value;
        if (field == "layout:")
            result.layout = value;
        else if (field == "variant:")
            result.variant = value;
    }
    return result;
}

// Refuses to run anywhere but on the display GTK was opened on by the test
// main, which is the private Xvfb.
class PrivateDisplay : public testing::Test {
protected:
    void SetUp() override
    {
        GdkDisplay* display = gdk_display_get_default();
        const char* name = std::getenv("DISPLAY");
        ASSERT_NE(display, nullptr);
        ASSERT_NE(name, nullptr);
        ASSERT_STREQ(gdk_display_get_name(display), name);
        if (!captureCommand({ "setxkbmap", "-query" }).started)
            GTEST_SKIP() << "setxkbmap is not installed (package x11-xkb-utils)";
        // A known starting point, so each case shows its own change.
        ASSERT_TRUE(runCommand({ "setxkbmap", "us" }).succeeded());
    }

    testing_harness::SandboxRoot sandbox_;
};

struct LayoutCase {
    const char* code;
    const char* layout;
    const char* variant;
};

std::ostream& operator<<(std::ostream& out, const LayoutCase& c) { return out << c.code; }

class RealKeyboardLayout : public PrivateDisplay,
                           public testing::WithParamInterface<LayoutCase> { };

TEST_P(RealKeyboardLayout, LanguageCodeSetsServerLayout)
{
    const LayoutCase& c = GetParam();
    testing::internal::CaptureStdout();
    const bool ok = setKeyboardMapping(c.code);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(ok);
    const ServerLayout now = queryLayout();
    EXPECT_EQ(now.layout, c.layout);
    EXPECT_EQ(now.variant, c.variant);
}

INSTANTIATE_TEST_SUITE_P(Codes, RealKeyboardLayout,
    testing::Values(LayoutCase { "de", "de", "nodeadkeys" }, LayoutCase { "en", "gb", "" },
        LayoutCase { "nb", "no", "nodeadkeys" }, LayoutCase { "fi", "se", "nodeadkeys" },
        LayoutCase { "pl", "pl", "qwertz" }, LayoutCase { "ru", "ru+us:2", "" }));

TEST_F(PrivateDisplay, LayoutUnknownToTheServerIsReportedAndLeavesTheLayout)
{
    // "ja" is no layout name of the X keyboard data, so setxkbmap fails.
    testing::internal::CaptureStdout();
    const bool ok = setKeyboardMapping("ja");
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(ok);
    EXPECT_NE(
        output.find(">>> Could not set keyboard mapping language to: ja\n"), std::string::npos)
        << output;
    EXPECT_EQ(queryLayout().layout, "us");
}

TEST_F(PrivateDisplay, StartAppliesLayoutOfTheLanguageInForce)
{
    regional_test::ProcessLocaleGuard guard;
    regional_test::installLocaleCommand(sandbox_, {}, "LANG=da_DK.UTF-8\nLC_ALL=\n");
    testing::internal::CaptureStdout();
    initKeyboardFromLocale();
    testing::internal::GetCapturedStdout();
    const ServerLayout now = queryLayout();
    EXPECT_EQ(now.layout, "dk");
    EXPECT_EQ(now.variant, "nodeadkeys");
}

} // namespace
