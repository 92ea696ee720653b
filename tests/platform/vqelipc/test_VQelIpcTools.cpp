// vqelipc-send and vqelipc-monitor as a script or an operator uses them.
#include "IpcTestSupport.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

namespace {

// Returns an AssertionResult, so a failure prints the missing part together with the whole text.
testing::AssertionResult Contains(const std::string& text, const std::string& part)
{
    if (text.find(part) != std::string::npos)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "\"" << part << "\" not in:\n" << text;
}

// `name` names the test and is also what operator<< prints.
struct BadCommandLine {
    const char* name;
    std::vector<std::string> args;
    const char* complaint; // part of the message that names the problem
};

// Lets gtest print a failing case by its name instead of the struct's bytes.
std::ostream& operator<<(std::ostream& out, const BadCommandLine& c) { return out << c.name; }

class VQelIpcTools : public testing::Test {
protected:
    // Each test gets its own sandbox, so the runtime directory and its sockets start out empty.
    testing_harness::SandboxRoot sandbox_;
};

class SendWithBadCommandLine : public VQelIpcTools,
                               public testing::WithParamInterface<BadCommandLine> { };

// A usage error exits with status 2, and the output holds both the specific complaint and the
// usage line.
TEST_P(SendWithBadCommandLine, ExitsWithUsageAndDeliversNothing)
{
    // The monitor starts first, so anything the bad command delivered would be seen.
    auto monitor = ipc_test::startMonitor();
    std::string output;
    EXPECT_EQ(ipc_test::runSend(GetParam().args, &output), 2);
    EXPECT_TRUE(Contains(output, std::string("vqelipc-send: ") + GetParam().complaint));
    EXPECT_TRUE(Contains(output, "usage: vqelipc-send EVENT"));

    // A good event afterwards is the first the monitor sees.
    ASSERT_EQ(ipc_test::sendEvent(1), 0);
    ASSERT_TRUE(ipc_test::waitForMonitorEvents(*monitor, 1));
    // Only "1" is seen, so nothing from the bad command was delivered before it.
    EXPECT_EQ(ipc_test::monitorEvents(*monitor), std::vector<std::string> { "1" });
}

// Only one plain decimal number in range is accepted. Blanks, a sign, hexadecimal and trailing
// text are all refused, as is "4", while 0 to 3 are sent fine in the monitor test. A number too
// large for any integer is refused too.
INSTANTIATE_TEST_SUITE_P(Arguments, SendWithBadCommandLine,
    testing::Values(BadCommandLine { "Missing", {}, "expected exactly one argument, got 0" },
        BadCommandLine { "Extra", { "1", "2" }, "expected exactly one argument, got 2" },
        BadCommandLine { "Empty", { "" }, "\"\" is not an event number" },
        BadCommandLine { "Word", { "close" }, "\"close\" is not an event number" },
        BadCommandLine { "Negative", { "-1" }, "\"-1\" is not an event number" },
        BadCommandLine { "Signed", { "+1" }, "\"+1\" is not an event number" },
        BadCommandLine { "TrailingText", { "1x" }, "\"1x\" is not an event number" },
        BadCommandLine { "LeadingBlank", { " 1" }, "\" 1\" is not an event number" },
        BadCommandLine { "Hexadecimal", { "0x1" }, "\"0x1\" is not an event number" },
        BadCommandLine { "OutOfRange", { "4" }, "\"4\" is not an event number" },
        BadCommandLine { "Huge", { "99999999999999999999" },
            "\"99999999999999999999\" is not an event number" }),
    [](const testing::TestParamInfo<BadCommandLine>& info) {
        return std::string(info.param.name);
    });

TEST_F(VQelIpcTools, SendWithNobodyRegisteredSucceedsQuietly)
{
    std::string output;
    // With nobody registered, sending succeeds with status 0 and prints nothing.
    EXPECT_EQ(ipc_test::runSend({ "3" }, &output), 0);
    EXPECT_EQ(output, "");
}

TEST_F(VQelIpcTools, SendReportsFailedDelivery)
{
    // A file where the runtime directory should be makes delivery fail.
    sandbox_.writeFile("/run/vqelipc", "not a directory");
    std::string output;
    // Status 1 marks a failed delivery, distinct from status 2 for a bad command line.
    EXPECT_EQ(ipc_test::runSend({ "0" }, &output), 1);
    EXPECT_TRUE(Contains(output, "vqelipc-send: event 0 not delivered"));
}

TEST_F(VQelIpcTools, MonitorPrintsEveryEventSentThroughTheLibrary)
{
    auto monitor = ipc_test::startMonitor();
    ASSERT_EQ(VQelIPCInit(VQELIPC_APP_SETTINGS, false), 0);
    for (int event : { 0, 1, 2, 3, 3, 0 })
        ASSERT_EQ(VQelIPCSend(static_cast<vqelipcevent>(event)), 0);
    // The monitor still gets all six events after Exit, in the order they were sent and with
    // repeats kept.
    VQelIPCExit();

    ASSERT_TRUE(ipc_test::waitForMonitorEvents(*monitor, 6)) << monitor->output();
    EXPECT_EQ(ipc_test::monitorEvents(*monitor),
        (std::vector<std::string> { "0", "1", "2", "3", "3", "0" }));
}

class MonitorEndSignal : public VQelIpcTools, public testing::WithParamInterface<int> { };

TEST_P(MonitorEndSignal, EndsCleanlyAndUnregisters)
{
    auto monitor = ipc_test::startMonitor();
    const std::string socket = ipc_test::socketPathOf(sandbox_, VQELIPC_APP_TOOL, monitor->pid());
    // access with F_OK only checks that the socket file exists.
    ASSERT_EQ(access(socket.c_str(), F_OK), 0);

    monitor->sendSignal(GetParam());
    // Either signal ends the monitor with status 0 and removes its socket file.
    EXPECT_EQ(monitor->wait(), 0) << monitor->output();
    EXPECT_NE(access(socket.c_str(), F_OK), 0);
}

INSTANTIATE_TEST_SUITE_P(Signals, MonitorEndSignal, testing::Values(SIGTERM, SIGINT),
    [](const testing::TestParamInfo<int>& info) {
        return std::string(info.param == SIGTERM ? "SIGTERM" : "SIGINT");
    });

class MonitorWithArgument : public VQelIpcTools,
                            public testing::WithParamInterface<std::string> { };

// Any argument, even an empty string, makes the monitor exit with 2 before it registers, so the
// runtime directory stays empty.
TEST_P(MonitorWithArgument, ExitsWithUsageWithoutRegistering)
{
    testing_harness::ChildProcess monitor({ VQELIPC_MONITOR_PROGRAM, GetParam() });
    EXPECT_EQ(monitor.wait(), 2);
    EXPECT_TRUE(Contains(
        monitor.output(), "vqelipc-monitor: takes no arguments, got \"" + GetParam() + "\""));
    EXPECT_TRUE(ipc_test::runtimeEntries(sandbox_).empty());
}

INSTANTIATE_TEST_SUITE_P(Arguments, MonitorWithArgument,
    testing::Values(std::string("--help"), std::string("0"), std::string()));

} // namespace
