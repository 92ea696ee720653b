/*
 * Drives a real program process. start launches the binary and waits for the configuration window,
 * openMainWindow clicks that window and waits for the main window, and tapTab clicks inside the
 * main window. The calls must come in that order, because each one clicks a window found by the
 * call before it.
 */
#include "RunningProgram.h"

#include "harness/MainLoop.h"
#include "harness/XWindows.h"

#include <cstdlib>

using namespace testing_harness;

namespace app_test {

std::string settingsFile()
{
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "/home/root") + "/.vqel/vt.config";
}

void RunningProgram::SetUp()
{
    sandbox.installData();
    sandbox.installTerminalFiles();
}

void RunningProgram::start(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), DOROVOZEZ_BIN);
    program = std::make_unique<ChildProcess>(arguments);
    configWindow = waitForMappedWindow("dorovozez_sw");
    // A failed assertion returns only from start, so callers check HasFatalFailure before going
    // on.
    ASSERT_NE(configWindow, 0u) << program->output();
}

unsigned long RunningProgram::openMainWindow()
{
    clickWindowAt(configWindow, 48, 48);
    mainWindow = waitForMappedWindow("dorovozez");
    runMainLoopFor(200);
    return mainWindow;
}

void RunningProgram::tapTab(int slot)
{
    // Tabs are 96 px apart from y 48, so slot 2 is clicked at (672, 240).
    clickWindowAt(mainWindow, 672, 48 + 96 * slot);
    runMainLoopFor(300);
}

int RunningProgram::sendEvent(const std::string& event)
{
    ChildProcess send({ VQELIPC_SEND_BIN, event });
    return send.wait();
}

} // namespace app_test
