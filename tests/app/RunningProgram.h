// The installed program as an operator and the terminal's other programs
// meet it: a real dorovozez process in a sandbox root on the test's private
// X server, real taps, real VQel IPC events from the command-line tool.
#pragma once

#include "harness/ChildProcess.h"
#include "harness/SandboxRoot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace app_test {

// The operator's settings file, under the HOME the sandbox gives.
std::string settingsFile();

class RunningProgram : public testing::Test {
protected:
    // The program's images and the terminal's own files in the sandbox.
    void SetUp() override;

    // Starts the program with these arguments and waits for its
    // configuration button.
    void start(std::vector<std::string> arguments = {});
    // Taps the configuration button and waits for the main window
    // (mainWindow, 0 when none came) to be shown and settle.
    unsigned long openMainWindow();
    // Taps the tab in this slot of the main window's tab column (0: the
    // first); with more than seven tabs the last slot pages the column on.
    void tapTab(int slot);
    // Sends one event as the terminal's other programs do; the tool's exit
    // status.
    static int sendEvent(const std::string& event);

    testing_harness::SandboxRoot sandbox;
    std::unique_ptr<testing_harness::ChildProcess> program;
    unsigned long configWindow = 0;
    unsigned long mainWindow = 0;
};

} // namespace app_test
