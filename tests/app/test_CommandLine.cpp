/*
 * Checks parseCommandLine against a table of argument lists and usageText against a fixed string.
 * Each row gets the program name put in front of its arguments and is parsed. The test then
 * compares validity and after that either the rejected argument or the whole options struct,
 * through the printer and equality operator defined here.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

using dorovozez::Brand;
using dorovozez::CommandLineOptions;
using dorovozez::parseCommandLine;

namespace dorovozez {
// Defined inside dorovozez so that argument-dependent lookup finds it when gtest prints a
// mismatching CommandLineOptions.
std::ostream& operator<<(std::ostream& out, const CommandLineOptions& o)
{
    return out << "{copyright " << o.copyrightEnabled << "/" << o.copyrightSize << ", debug "
               << o.toolkitDebug << ", unitscreen " << o.newUnitScreen << ", ip "
               << o.ipAddressShown << ", version " << o.versionInfoShown << ", brand " << o.brand
               << ", systeminfo " << o.systemInfoEnabled << "}";
}
// Compares the same eight fields the printer shows; a field left out here would never be checked
// by the table.
bool operator==(const CommandLineOptions& a, const CommandLineOptions& b)
{
    return a.copyrightEnabled == b.copyrightEnabled && a.copyrightSize == b.copyrightSize
        && a.toolkitDebug == b.toolkitDebug && a.newUnitScreen == b.newUnitScreen
        && a.ipAddressShown == b.ipAddressShown && a.versionInfoShown == b.versionInfoShown
        && a.brand == b.brand && a.systemInfoEnabled == b.systemInfoEnabled;
}
} // namespace dorovozez

namespace {

// One table row: invalidArgument is compared only when valid is false, and expected only when it
// is true.
struct CommandLineCase {
    const char* name;
    std::vector<const char*> args; // without the program name
    bool valid;
    const char* invalidArgument;
    CommandLineOptions expected;
};

// Starts from default options and applies one change, so each row names only the fields that
// differ from the defaults; captureless lambdas convert to the function pointer.
CommandLineOptions with(void (*change)(CommandLineOptions&))
{
    CommandLineOptions options;
    change(options);
    return options;
}

// Prints only the row's name, so failure messages say which case failed.
std::ostream& operator<<(std::ostream& out, const CommandLineCase& c) { return out << c.name; }

class CommandLineTable : public testing::TestWithParam<CommandLineCase> { };

TEST_P(CommandLineTable, ParsesAsTheTerminalScriptsExpect)
{
    const CommandLineCase& c = GetParam();
    // argv[0] is the program name, as main would pass it.
    std::vector<const char*> argv { "dorovozez" };
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const auto result = parseCommandLine(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(result.valid, c.valid);
    if (!c.valid) {
        EXPECT_EQ(result.invalidArgument, c.invalidArgument);
        return;
    }
    EXPECT_EQ(result.options, c.expected);
}

// The rows pin lenient rules. A later option overrides an earlier one, and a value is always the
// next argument, even one that looks like an option. Non-numeric text gives 0 and overflow clamps
// to 2147483647. An option matches anywhere inside an argument. LastBrandWins expecting defaults
// shows that --brand-larmo sets the default brand. Only an unknown argument, or a value option
// given last, is invalid, and the first bad argument is reported.
INSTANTIATE_TEST_SUITE_P(Options, CommandLineTable,
    testing::Values(
        CommandLineCase { "NoArgumentsGiveDefaults", {}, true, "", CommandLineOptions {} },
        CommandLineCase { "EveryOption",
            { "--copyright-enabled", "--copyright-size", "9", "--debug-qeltoolkitlib", "1",
                "--new-unitscreen", "0", "--enable-ipaddress", "0", "--enable-versioninfo", "0",
                "--brand-tovi", "--enable-systeminfo" },
            true, "", with([](CommandLineOptions& o) {
                o.copyrightEnabled = 1;
                o.copyrightSize = 9;
                o.toolkitDebug = 1;
                o.newUnitScreen = 0;
                o.ipAddressShown = 0;
                o.versionInfoShown = 0;
                o.brand = Brand::Tovi;
                o.systemInfoEnabled = 1;
            }) },
        CommandLineCase { "LastBrandWins", { "--brand-pendra", "--brand-tovi", "--brand-larmo" },
            true, "", CommandLineOptions {} },
        CommandLineCase { "PendraWithSystemInfo", { "--brand-pendra", "--enable-systeminfo" }, true,
            "", with([](CommandLineOptions& o) {
                o.brand = Brand::Pendra;
                o.systemInfoEnabled = 1;
            }) },
        CommandLineCase { "LaterValueOverridesEarlier",
            { "--copyright-size", "8", "--copyright-size", "12" }, true, "",
            with([](CommandLineOptions& o) { o.copyrightSize = 12; }) },
        CommandLineCase { "ValueThatIsNoNumberGivesZero", { "--copyright-size", "big" }, true, "",
            with([](CommandLineOptions& o) { o.copyrightSize = 0; }) },
        CommandLineCase { "ValueWithTrailingTextKeepsItsNumber", { "--new-unitscreen", "0x" }, true,
            "", with([](CommandLineOptions& o) { o.newUnitScreen = 0; }) },
        CommandLineCase { "HugeValueSaturates", { "--copyright-size", "99999999999" }, true, "",
            with([](CommandLineOptions& o) { o.copyrightSize = 2147483647; }) },
        CommandLineCase { "ValueIsConsumedEvenIfItLooksLikeAnOption",
            { "--copyright-size", "--brand-tovi" }, true, "",
            with([](CommandLineOptions& o) { o.copyrightSize = 0; }) },
        CommandLineCase { "ArgumentContainingAnOptionMatchesIt", { "x--brand-pendra-please" }, true,
            "", with([](CommandLineOptions& o) { o.brand = Brand::Pendra; }) },
        CommandLineCase { "ValueOptionAsLastArgumentIsInvalid", { "--copyright-size" }, false,
            "--copyright-size", CommandLineOptions {} },
        CommandLineCase { "UnderscoreSpellingIsInvalid", { "--enable_systeminfo" }, false,
            "--enable_systeminfo", CommandLineOptions {} },
        CommandLineCase { "FirstInvalidArgumentIsReported",
            { "--brand-tovi", "--bogus", "--worse" }, false, "--bogus", CommandLineOptions {} }));

// The usage order differs from the table's: --new-unitscreen comes before --debug-qeltoolkitlib.
TEST(CommandLineUsage, ListsOptionsInUsageOrder)
{
    EXPECT_EQ(dorovozez::usageText("--bogus"),
        "Invalid parameter: --bogus\nUsage:\n--copyright-enabled\n--copyright-size\n"
        "--new-unitscreen\n--debug-qeltoolkitlib\n--enable-ipaddress\n--enable-versioninfo\n"
        "--brand-larmo\n--brand-pendra\n--brand-tovi\n--enable-systeminfo\n");
}

} // namespace
