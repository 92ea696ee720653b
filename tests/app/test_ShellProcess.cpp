// The installed program as an operator and the terminal's other programs
// meet it: a real dorovozez process on the test's private X server, real
// clicks, real VQel IPC from the command-line tools.
#include "RunningProgram.h"

#include "harness/MainLoop.h"
#include "harness/XWindows.h"

#include <gtest/gtest.h>

#include <glib.h>

#include <csignal>

using namespace testing_harness;

namespace {

const std::string usage
    = "Invalid parameter: --bogus\nUsage:\n--copyright-enabled\n--copyright-size\n"
      "--new-unitscreen\n--debug-qeltoolkitlib\n--enable-ipaddress\n"
      "--enable-versioninfo\n--brand-larmo\n--brand-pendra\n--brand-tovi\n"
      "--enable-systeminfo\n";

// How often the monitor saw the event: it prints every event on the bus,
// also those the test itself sends.
int eventCount(const ChildProcess& monitor, const std::string& event)
{
    int count = 0;
    const std::string output = "\n" + monitor.output();
    for (size_t at = output.find("\n" + event + "\n"); at != std::string::npos;
         at = output.find("\n" + event + "\n", at + 1))
        ++count;
    return count;
}

using RunningShell = app_test::RunningProgram;

TEST(ShellCommandLine, BogusArgumentPrintsUsageAndExitsZeroWithoutWindows)
{
    SandboxRoot sandbox;
    sandbox.installTerminalFiles();
    ChildProcess program({ DOROVOZEZ_BIN, "--bogus" });
    EXPECT_EQ(program.wait(), 0);
    EXPECT_EQ(program.output(), usage);
    EXPECT_EQ(findWindowByTitle("dorovozez_sw"), 0u);
}

TEST(ShellStartUp, UnusableFactorySettingsEndStartUpWithTheStoreMessage)
{
    SandboxRoot sandbox; // no settings, no backup, no factory default
    ChildProcess program({ DOROVOZEZ_BIN });
    EXPECT_EQ(program.wait(), 1);
    EXPECT_NE(program.output().find("ERROR: Default config is not OK too !!!\n"), std::string::npos)
        << program.output();
    EXPECT_EQ(findWindowByTitle("dorovozez_sw"), 0u);
}

TEST_F(RunningShell, ConfigButtonIsARoundedSquareOfNinetySixPixels)
{
    start();
    const WindowGeometry g = windowGeometry(configWindow);
    EXPECT_EQ(g.width, 96);
    EXPECT_EQ(g.height, 96);
    EXPECT_EQ(shapeRow(configWindow, 0), (std::vector<std::pair<int, int>> { { 6, 89 } }));
    EXPECT_EQ(shapeRow(configWindow, 50), (std::vector<std::pair<int, int>> { { 1, 94 } }));
    EXPECT_EQ(shapeRow(configWindow, 95), (std::vector<std::pair<int, int>> { { 11, 84 } }));
    EXPECT_EQ(findWindowByTitle("dorovozez") != 0 && isWindowMapped(findWindowByTitle("dorovozez")),
        false);
}

TEST_F(RunningShell, TapOnConfigButtonShowsShapedMainWindow)
{
    start();
    const unsigned long main = openMainWindow();
    ASSERT_NE(main, 0u) << program->output();
    const WindowGeometry g = windowGeometry(main);
    EXPECT_EQ(g.width, 720);
    EXPECT_EQ(g.height, 736);
    EXPECT_EQ(shapeRow(main, 0), (std::vector<std::pair<int, int>> { { 103, 712 } }));
    EXPECT_EQ(shapeRow(main, 95), (std::vector<std::pair<int, int>> { { 97, 712 } }));
    EXPECT_EQ(shapeRow(main, 350), (std::vector<std::pair<int, int>> { { 1, 718 } }));
    EXPECT_EQ(shapeRow(main, 700), (std::vector<std::pair<int, int>> { { 97, 629 } }));
    // Every frame piece and the exit tab image were there to draw.
    EXPECT_EQ(program->output().find("== NULL"), std::string::npos) << program->output();
    EXPECT_EQ(program->output().find("pixmap not found"), std::string::npos) << program->output();
}

// The operator sees the button while the pages are still being built (here
// the time/date page waits in its "locale" query), and a tap on it then
// opens the main window as soon as it exists.
TEST_F(RunningShell, ConfigButtonShowsBeforeThePagesAndAnEarlyTapOpensTheMainWindow)
{
    const std::string goOn = sandbox.root() + "/pages-may-go-on";
    sandbox.addScriptCommand("locale",
        "while [ ! -e '" + goOn + "' ]; do sleep 0.02; done\nexec /usr/bin/locale \"$@\"");
    start();
    ASSERT_TRUE(runMainLoopUntil([&] { return !sandbox.stubCalls("locale").empty(); }))
        << program->output();
    EXPECT_EQ(waitForMappedWindow("dorovozez", 0), 0u) << "the main window comes after the pages";

    clickWindowAt(configWindow, 48, 48);
    runMainLoopFor(200);
    EXPECT_EQ(waitForMappedWindow("dorovozez", 0), 0u);
    g_file_set_contents(goOn.c_str(), "", 0, nullptr);
    const unsigned long main = waitForMappedWindow("dorovozez");
    ASSERT_NE(main, 0u) << program->output();
    EXPECT_EQ(windowGeometry(main).width, 720);
}

TEST_F(RunningShell, CloseRequestsHideMainWindowAndEveryHideIsAnnounced)
{
    ChildProcess monitor({ VQELIPC_MONITOR_BIN });
    start();
    for (const char* event : { "0", "1" }) {
        SCOPED_TRACE(event);
        const unsigned long main = openMainWindow();
        ASSERT_NE(main, 0u);
        ASSERT_EQ(sendEvent(event), 0);
        EXPECT_TRUE(waitForUnmapped(main));
    }
    // Event 2 is no close request.
    const unsigned long main = openMainWindow();
    ASSERT_EQ(sendEvent("2"), 0);
    runMainLoopFor(300);
    EXPECT_TRUE(isWindowMapped(main));

    EXPECT_TRUE(runMainLoopUntil([&] { return eventCount(monitor, "3") == 2; }))
        << monitor.output();
}

TEST_F(RunningShell, ExitTabHidesMainWindow)
{
    ChildProcess monitor({ VQELIPC_MONITOR_BIN });
    start();
    const unsigned long main = openMainWindow();
    ASSERT_NE(main, 0u);
    clickWindowAt(main, 40, 368); // the exit tab, left of the frame strip
    EXPECT_TRUE(waitForUnmapped(main));
    EXPECT_TRUE(runMainLoopUntil([&] { return eventCount(monitor, "3") == 1; }))
        << monitor.output();
}

// A page built hidden in the notebook draws its images when its tab is
// opened after others (its drawing areas were first configured at 1 x 1,
// and a buffer of that size showed nothing of the logos).
TEST_F(RunningShell, InfoTabShowsBothLogosWhenFirstOpened)
{
    start();
    const unsigned long main = openMainWindow();
    ASSERT_NE(main, 0u);
    for (int slot = 1; slot <= 6; ++slot) // as an operator leafs through, up to info
        tapTab(slot);
    const int pageX = 108; // exit holder and frame strip
    EXPECT_GT(distinctColours(main, pageX + 290, 10, 219, 88), 2); // AEF mark
    EXPECT_GT(distinctColours(main, pageX + 8, 23, 268, 56), 2); // product logo
}

TEST_F(RunningShell, EveryTabFindsItsImages)
{
    start({ "--enable-systeminfo", "--copyright-enabled" });
    const unsigned long main = openMainWindow();
    ASSERT_NE(main, 0u);
    for (int slot = 0; slot < 7; ++slot)
        tapTab(slot);
    // With more than seven tabs the seventh slot pages the column on.
    for (int slot = 0; slot < 3; ++slot)
        tapTab(slot);
    const std::string output = program->output();
    EXPECT_EQ(output.find("pixmap not found"), std::string::npos) << output;
    EXPECT_EQ(output.find("NULL"), std::string::npos) << output;
}

struct SignalCase {
    int signal;
    const char* caught;
};

class TerminationSignal : public RunningShell, public testing::WithParamInterface<SignalCase> { };

TEST_P(TerminationSignal, EndsWithStatusOneAndBacktrace)
{
    start();
    program->sendSignal(GetParam().signal);
    EXPECT_EQ(program->wait(), 1);
    const std::string output = program->output();
    EXPECT_NE(output.find(GetParam().caught), std::string::npos) << output;
    // -rdynamic gives the frames their names.
    EXPECT_NE(output.find("0 - "), std::string::npos) << output;
    EXPECT_NE(output.find("main"), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminationSignal,
    testing::Values(SignalCase { SIGTERM, "Segmentation fault caught(15):Backtrace:" },
        SignalCase { SIGINT, "Segmentation fault caught(2):Backtrace:" },
        SignalCase { SIGHUP, "Segmentation fault caught(1):Backtrace:" }));

} // namespace
