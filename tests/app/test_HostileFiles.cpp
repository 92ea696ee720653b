// The installed program with files that other programs own turned hostile:
// FIFOs and runaway files where the lighting flag, the window id files, the
// version and MAC address files and the VT settings file belong. The program
// must still start at once, show its pages and answer a close request.
#include "RunningProgram.h"

#include "harness/MainLoop.h"
#include "harness/XWindows.h"

#include <gtest/gtest.h>

#include <glib.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

using namespace testing_harness;
using app_test::settingsFile;

namespace {

const char* const lightFlag = "/mnt/data/qeltecu/light";
const char* const workingSetIdFile = "/var/lib/qelmenu/vrm_wm_config/XID/XID_VQel_0 WS 0";
const char* const readerIdFile = "/var/lib/qelmenu/vrm_wm_config/XID/XID_pdf_dorovozez";
const char* const versionFile = "/etc/system_version";
const char* const macFile = "/sys/class/net/eth0/address";

// What start-up may take, and a close request, as the terminal's window
// manager expects of it.
constexpr gint64 startUpLimit = 2000 * G_TIME_SPAN_MILLISECOND;
constexpr gint64 answerLimit = 1000 * G_TIME_SPAN_MILLISECOND;

std::string parentOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

// A valid settings file with far more settings than any real one.
std::string settingsWithManyExtras(const std::string& factory)
{
    std::string text = factory;
    for (int i = 0; i < 20000; ++i)
        text += "Extra" + std::to_string(i) + " = \"x\";\n";
    return text;
}

class HostileFiles : public app_test::RunningProgram {
protected:
    void plantFifo(const std::string& terminalPath) const
    {
        sandbox.makeDirectory(parentOf(terminalPath));
        const std::string real = sandbox.path(terminalPath);
        ::unlink(real.c_str());
        ASSERT_EQ(::mkfifo(real.c_str(), 0644), 0) << real;
    }

    // Starts the program, whose configuration button must show within the
    // start-up limit, and opens its main window.
    void startOnMainWindow()
    {
        const gint64 begin = g_get_monotonic_time();
        start();
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_LT(g_get_monotonic_time() - begin, startUpLimit) << program->output();
        ASSERT_NE(openMainWindow(), 0u) << program->output();
    }

    // A close request from the window manager hides the main window within
    // the answer limit.
    void expectCloseAnswered()
    {
        const gint64 begin = g_get_monotonic_time();
        ASSERT_EQ(sendEvent("0"), 0);
        ASSERT_TRUE(waitForUnmapped(mainWindow, 5000)) << program->output();
        EXPECT_LT(g_get_monotonic_time() - begin, answerLimit) << program->output();
    }
};

// Regression: a FIFO at the lighting flag froze every tab; at a window id
// file it kept the program from ever showing a window or answering; at the
// settings file the units page's re-read hung.
TEST_F(HostileFiles, FifosInPlaceOfOtherProgramsFilesBlockNothing)
{
    for (const char* path : { lightFlag, workingSetIdFile, readerIdFile, versionFile, macFile })
        plantFifo(path);
    plantFifo(settingsFile());

    startOnMainWindow();
    tapTab(3); // working set: its window id file is read every second
    tapTab(4); // units: the page watches the settings file
    // The settings file turns into a FIFO while the units page watches it.
    plantFifo(settingsFile());
    runMainLoopFor(1500); // the lighting flag's poll and the id file's have come round
    tapTab(6); // info: version and MAC address
    expectCloseAnswered();
    EXPECT_NE(program->output().find(
                  "cannot open file /var/lib/qelmenu/vrm_wm_config/XID/XID_VQel_0 WS 0"),
        std::string::npos)
        << program->output();
}

// Regression: a MAC address file of 256 KiB made start-up take 17 s, one of
// 1 MiB showed no window for minutes; a settings file of 20,000 settings
// took 5.5 s to start.
TEST_F(HostileFiles, RunawayFilesAreReadOnlyAsFarAsTheirMeaningGoes)
{
    // Letters: the id files then name no window, and the flag means day.
    const std::string runaway(1024 * 1024, 'f');
    for (const char* path : { lightFlag, workingSetIdFile, readerIdFile, versionFile, macFile })
        sandbox.writeFile(path, runaway);
    const std::string factory = sandbox.readFile(settingsFile());
    sandbox.writeFile(settingsFile(), settingsWithManyExtras(factory));

    startOnMainWindow();
    tapTab(3);
    tapTab(4);
    tapTab(6);
    expectCloseAnswered();
    EXPECT_NE(
        program->output().find("WARNING: Config file too large: " + sandbox.path(settingsFile())),
        std::string::npos)
        << program->output();
    EXPECT_EQ(sandbox.readFile(settingsFile()), factory)
        << "recovered as any unusable settings file";
}

} // namespace
