// The VQel IPC library between real processes: the tools are the other
// programs on the bus, the test process registers like the settings program.
#include "CallersInC.h"
#include "IpcTestSupport.h"

#include "IpcMessage.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>

using ipc_test::CallbackCall;
using ipc_test::recordedCalls;
using ipc_test::recordingCallback1;
using ipc_test::recordingCallback2;
using ipc_test::sendEvent;
using ipc_test::waitForCalls;

namespace {

// lstat rather than stat, so the entry itself is checked and a symbolic link is not followed; a
// socket file counts as existing without being opened.
bool pathExists(const std::string& path)
{
    struct stat info { };
    return lstat(path.c_str(), &info) == 0;
}

// A socket that sits in the runtime directory under a peer's name but is
// read by nobody: bound and, unless `keepOpen`, closed again at once.
class RawSocket {
public:
    // Binding creates the socket file at `path`; closing the descriptor afterwards leaves that
    // file on disk with no reader behind it.
    explicit RawSocket(const std::string& path, bool keepOpen)
    {
        // SOCK_CLOEXEC keeps the descriptor out of the monitor processes the tests start.
        fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        // The copy stops one byte short and the address was zero-initialised, so a path that is
        // too long is cut off but still terminated.
        std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
        // Only true when both socket creation and bind succeed; bind fails, for example, if the
        // path already exists or its directory is missing.
        bound_ = fd_ >= 0
            && bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
        if (!keepOpen)
            closeSocket();
    }
    ~RawSocket() { closeSocket(); }
    bool bound() const { return bound_; }

private:
    // Sets fd_ to -1 so that the destructor does not close it a second time after an early close.
    void closeSocket()
    {
        if (fd_ >= 0)
            close(fd_);
        fd_ = -1;
    }
    int fd_ = -1;
    bool bound_ = false;
};

// Sends bytes to a socket path from an anonymous socket, as a peer that
// does not follow the protocol would.
bool sendRaw(const std::string& path, const void* data, std::size_t size)
{
    // Never bound, so the receiver sees an unnamed sender rather than a registered peer.
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    // A datagram is sent whole or not at all, so comparing with `size` tells delivery from
    // failure.
    const bool sent
        = sendto(fd, data, size, 0, reinterpret_cast<const sockaddr*>(&address), sizeof(address))
        == static_cast<ssize_t>(size);
    close(fd);
    return sent;
}

// SetUp clears the record so calls from an earlier test cannot show up. TearDown calls VQelIPCExit
// first, which waits for running callbacks, and only then clears, so nothing is recorded after the
// clearing. Every test therefore starts unregistered, which the RefusedCalls cases rely on.
class VQelIpcBus : public testing::Test {
protected:
    void SetUp() override { ipc_test::clearRecordedCalls(); }
    void TearDown() override
    {
        VQelIPCExit();
        ipc_test::clearRecordedCalls();
    }

    // The test process registers as the settings app under its own pid, so this is where its
    // receiving socket lives.
    std::string ownSocket() const
    {
        return ipc_test::socketPathOf(sandbox_, VQELIPC_APP_SETTINGS, getpid());
    }
    // Tool processes such as the monitor register under VQELIPC_APP_TOOL and their own pid.
    std::string socketOf(const testing_harness::ChildProcess& tool) const
    {
        return ipc_test::socketPathOf(sandbox_, VQELIPC_APP_TOOL, tool.pid());
    }

    // The runtime directory /run/vqelipc and every socket in it live inside this sandbox.
    testing_harness::SandboxRoot sandbox_;
};

class CloseEventFromAnotherProcess : public VQelIpcBus,
                                     public testing::WithParamInterface<vqelipcevent> { };

// Both callbacks registered for one event are called in the order they were registered, each once,
// and never on the test's own thread.
TEST_P(CloseEventFromAnotherProcess, ReachesEveryCallbackOnTheReceiverThread)
{
    const vqelipcevent event = GetParam();
    // `true` starts a receiver; with `false` no socket is created, as
    // InitWithReceiverAfterSendOnlyInitStartsReceiving shows.
    ASSERT_EQ(VQelIPCInit(VQELIPC_APP_SETTINGS, true), 0);
    ASSERT_EQ(VQelIPCSetCallback(event, recordingCallback1), 0);
    ASSERT_EQ(VQelIPCSetCallback(event, recordingCallback2), 0);

    ASSERT_EQ(sendEvent(event), 0);

    ASSERT_TRUE(waitForCalls(2));
    const std::vector<CallbackCall> calls = recordedCalls();
    EXPECT_EQ(calls, (std::vector<CallbackCall> { { 1, event, {} }, { 2, event, {} } }));
    for (const CallbackCall& call : calls)
        EXPECT_NE(call.thread, std::this_thread::get_id()) << call;
}

INSTANTIATE_TEST_SUITE_P(CloseEvents, CloseEventFromAnotherProcess,
    testing::Values(VQELIPC_EVENT_CLOSE_WINDOWS, VQELIPC_EVENT_CLOSE_ALL));

TEST_F(VQelIpcBus, EventGoesOnlyToTheCallbacksOfThatEvent)
{
    ASSERT_EQ(VQelIPCInit(VQELIPC_APP_SETTINGS, true), 0);
    ASSERT_EQ(VQelIPCSetCallback(VQELIPC_EVENT_CLOSE_WINDOWS, recordingCallback1), 0);
    ASSERT_EQ(VQelIPCSetCallback(VQELIPC_EVENT_CLOSE_ALL, recordingCallback2), 0);

    ASSERT_EQ(sendEvent(VQELIPC_EVENT_SETTINGS_HIDDEN), 0); // nobody listens for it
    ASSERT_EQ(sendEvent(VQELIPC_EVENT_CLOSE_ALL), 0);
    ASSERT_EQ(sendEvent(VQELIPC_EVENT_CLOSE_WINDOWS), 0);

    // SETTINGS_HIDDEN was sent first, so any call it caused would come first and break the exact
    // comparison.
    ASSERT_TRUE(waitForCalls(2));
    EXPECT_EQ(recordedCalls(),
        (std::vector<CallbackCall> {
            { 2, VQELIPC_EVENT_CLOSE_ALL, {} }, { 1, VQELIPC_EVENT_CLOSE_WINDOWS, {} } }));
}

TEST_F(VQelIpcBus, SameCallbackRegisteredTwiceIsCalledOnce)
{
    ASSERT_EQ(VQelIPCInit(VQELIPC_APP_SETTINGS, true), 0);
    ASSERT_EQ(VQelIPCSetCallback(VQELIPC_EVENT_CLOSE_WINDOWS, recordingCallback1), 0);
    // Registering the same pair a second time still returns 0.
    ASSERT_EQ(VQelIPCSetCallback(VQELIPC_EVENT_CLOSE_WINDOWS, recordingCallback1), 0);
    ASSERT_EQ(VQelIPCSetCallback(VQELIPC_EVENT_CLOSE_ALL, recordingCallback2), 0);

    ASSERT_EQ(sendEvent(VQELIPC_EVENT_CLOSE_WINDOWS), 0);
    // Arrives after any second call for the first event would have.
    ASSERT_EQ(sendEvent(VQELIPC_EVENT_CLOSE_ALL), 0);

    ASSERT_TRUE(waitForCalls(2));
    EXPECT_EQ(recordedCalls(),
        (std::vector<CallbackCall> {
            { 1, VQELIPC_EVENT_CLOSE_WINDOWS, {} }, { 2, VQELIPC_EVENT_CLOSE_ALL, {} } }));
}

TEST_F(VQelIpcBus, SenderDoesNotReceiveItsOwnEvent)
{
    ASSERT_EQ(VQelIPCInit(VQELIPC_APP_SETTINGS, true), 0);
    ASSERT_EQ(VQelIPCSetCallback(VQELIPC_EVENT_SETTINGS_HIDDEN, recordingCallback1), 0);
    ASSERT_EQ(VQelIPCSetCallback(VQELIPC_EVENT_CLOSE_ALL, recordingCallback1), 0);
    // The monitor is another registered program that prints the number of each event it receives.
    auto monitor = ipc_test::startMonitor();

    ASSERT_EQ(VQelIPCSend(VQELIPC_EVENT_SETTINGS_HIDDEN), 0);
    ASSERT_TRUE(ipc_test::waitForMonitorEvents(*monitor, 1)) << monitor->output();
    // The monitor prints "3" for SETTINGS_HIDDEN.
    EXPECT_EQ(ipc_test::monitorEvents(*monitor), std::vector<std::string> { "3" });

    // Our socket delivers in order: had our own event reached us, it would
    // be recorded before this one.
    ASSERT_EQ(sendEvent(VQELIPC_EVENT_CLOSE_ALL), 0);
    ASSERT_TRUE(waitForCalls(1));
    EXPECT_EQ(recordedCalls(), (std::vector<CallbackCall> { { 1, VQELIPC_EVENT_CLOSE_ALL, {} } }));
}

TEST_F(VQelIpcBus, EventReachesEveryOtherRegisteredProgram)
{
    // A send-only registration: this process can send but has no socket to receive on.
    ASSERT_EQ(VQelIPCInit(VQELIPC_APP_SETTINGS, false), 0);
    auto first = ipc_test::startMonitor();
    auto second = ipc_test::startMonitor();

    ASSERT_EQ(VQelIPCSend(VQELIPC_EVENT_SETTINGS_HIDDEN), 0);

    for (const auto* monitor : { first.get(), second.get() }) {
        ASSERT_TRUE(ipc_test::waitForMonitorEvents(*monitor, 1)) << monitor->output();
        EXPECT_EQ(ipc_test::monitorEvents(*monitor), std::vector<std::string> { "3" });
    }
}

// A SIGKILLed monitor leaves its socket file behind; Send must skip it, remove it and still reach
// the live monitor.
TEST_F(VQelIpcBus, StaleSocketOfDeadProcessIsSkippedAndRemoved)
{
    auto dead = ipc_test::startMonitor();
    const std::string deadSocket = socketOf(*dead);
    ASSERT_TRUE(pathExists(deadSocket));
    dead->sendSignal(SIGKILL); // no chance to clean up
    // wait() reports death by a signal as 128 plus the signal number, here 137.
    ASSERT_EQ(dead->wait(), 128 + SIGKILL);
    // The file outlives its process, which is the stale state under test.
    ASSERT_TRUE(pathExists(deadSocket));
    auto alive = ipc_test::startMonitor();

    ASSERT_EQ(VQelIPCInit(VQELIPC_APP_SETTINGS, false), 0);
    EXPECT_EQ(VQelIPCSend(VQELIPC_EVENT_CLOSE_WINDOWS), 0);

    // Checked as soon as Send returns, so the removal happens within the Send call itself.
    EXPECT_FALSE(pathExists(deadSocket));
    ASSERT_TRUE(ipc_test::waitForMonitorEvents(*alive, 1)) << alive->output();
    // "0" is what the monitor prints for CLOSE_WINDOWS.
    EXPECT_EQ(ipc_test::monitorEvents(*alive), std::vector<std::string> { "0" });
    EXPECT_TRUE(pathExists(socketOf(*alive)));
}

TEST_F(VQelIpcBus, UnreadSocketOfLivingProcessIsSkippedButKept)
{
    // Our pid is alive, so the socket could belong to a new process that
    // got the pid of a dead one.
    sandbox_.makeDirectory("/run/vqelipc");
    const std::string unread = ipc_test::socketPathOf(sandbox_, VQELIPC_APP_VT, getpid());
    // The temporary RawSocket closes at once, leaving a socket file with no reader under a living
    // pid.
    ASSERT_TRUE(RawSocket(unread, false).bound());

    ASSERT_EQ(VQelIPCInit(VQELIPC_APP_SETTINGS, false), 0);
    // Send returns 0 even though this peer could not be reached.
    EXPECT_EQ(VQelIPCSend(VQELIPC_EVENT_CLOSE_WINDOWS), 0);
    EXPECT_TRUE(pathExists(unread));
}

TEST_F(VQelIpcBus, FullPeerIsReportedWithoutBlockingOrStarvingTheOthers)
{
    sandbox_.makeDirectory("/run/vqelipc");
    // Kept open and never read, so datagrams pile up in its receive queue until it is full.
    RawSocket neverRead(ipc_test::socketPathOf(sandbox_, VQELIPC_APP_VT, getpid()), true);
    ASSERT_TRUE(neverRead.bound());
    ASSERT_EQ(VQelIPCInit(VQELIPC_APP_SETTINGS, false), 0);

    int rc = 0;
    int sent = 0;
    // Sends until the first error; the cap of 100000 ends the loop even if a full queue were never
    // reported.
    while (rc == 0 && sent < 100000) {
        rc = VQelIPCSend(VQELIPC_EVENT_CLOSE_WINDOWS);
        sent += rc == 0 ? 1 : 0;
    }
    // -EAGAIN shows that Send returned instead of blocking on the full peer.
    EXPECT_EQ(rc, -EAGAIN) << "after " << sent << " events";
    EXPECT_GT(sent, 0);

    auto monitor = ipc_test::startMonitor();
    // The full peer still makes Send return -EAGAIN, yet the monitor started afterwards receives
    // the event, so one full peer does not keep the others from theirs.
    EXPECT_EQ(VQelIPCSend(VQELIPC_EVENT_SETTINGS_HIDDEN), -EAGAIN);
    ASSERT_TRUE(ipc_test::waitForMonitorEvents(*monitor, 1)) << monitor->output();
    EXPECT_EQ(ipc_test::monitorEvents(*monitor), std::vector<std::string> { "3" });
}

TEST_F(VQelIpcBus, MalformedDatagramsAreIgnored)
{
    ASSERT_EQ(VQelIPCInit(VQELIPC_APP_SETTINGS, true), 0);
    // A callback on every event, so a malformed datagram taken for any event would be recorded.
    for (int event = 0; event < VQELIPC_EVENT_COUNT; ++event)
        ASSERT_EQ(VQelIPCSetCallback(static_cast<vqelipcevent>(event), recordingCallback1), 0);

    const std::vector<std::vector<unsigned char>> malformed = ipc_test::malformedDatagrams();
    for (const auto& bytes : malformed)
        ASSERT_TRUE(sendRaw(ownSocket(), bytes.data(), bytes.size()));
    // The same path works for a well-formed datagram of another event; it
    // is queued behind all of the above, so the first call shows whether
    // any of them got through.
    const vqelipc::IpcDatagram fence
        = vqelipc::encodeIpcMessage({ VQELIPC_APP_TOOL, VQELIPC_EVENT_SETTINGS_HIDDEN });
    ASSERT_TRUE(sendRaw(ownSocket(), fence.data(), fence.size()));

    ASSERT_TRUE(waitForCalls(1));
    // Only the fence is recorded, so all the malformed datagrams were dropped.
    EXPECT_EQ(
        recordedCalls(), (std::vector<CallbackCall> { { 1, VQELIPC_EVENT_SETTINGS_HIDDEN, {} } }));
}

TEST_F(VQelIpcBus, InitTwiceKeepsOneRegistration)
{
    ASSERT_EQ(VQelIPCInit(VQELIPC_APP_SETTINGS, true), 0);
    ASSERT_EQ(VQelIPCSetCallback(VQELIPC_EVENT_CLOSE_WINDOWS, recordingCallback1), 0);
    // Further Init calls for the same app return 0, even one without a receiver after one with it,
    // and the socket stays.
    ASSERT_EQ(VQelIPCInit(VQELIPC_APP_SETTINGS, true), 0);
    ASSERT_EQ(VQelIPCInit(VQELIPC_APP_SETTINGS, false), 0);
    ASSERT_EQ(VQelIPCSetCallback(VQELIPC_EVENT_CLOSE_WINDOWS, recordingCallback2), 0);
    // Still a single runtime entry, named "peer-2-" and this process's pid, for the settings
    // registration.
    EXPECT_EQ(ipc_test::runtimeEntries(sandbox_),
        std::vector<std::string> { "peer-2-" + std::to_string(getpid()) });

    ASSERT_EQ(sendEvent(VQELIPC_EVENT_CLOSE_WINDOWS), 0);
    ASSERT_EQ(sendEvent(VQELIPC_EVENT_CLOSE_WINDOWS), 0);

    // Both callbacks survived the second Init; each event came once.
    ASSERT_TRUE(waitForCalls(4));
    EXPECT_EQ(recordedCalls(),
        (std::vector<CallbackCall> { { 1, VQELIPC_EVENT_CLOSE_WINDOWS, {} },
            { 2, VQELIPC_EVENT_CLOSE_WINDOWS, {} }, { 1, VQELIPC_EVENT_CLOSE_WINDOWS, {} },
            { 2, VQELIPC_EVENT_CLOSE_WINDOWS, {} } }));
}

TEST_F(VQelIpcBus, InitAsAnotherAppIsRefused)
{
    ASSERT_EQ(VQelIPCInit(VQELIPC_APP_SETTINGS, true), 0);
    // Once registered as one app, Init as another returns -EINVAL and leaves the registration as
    // it was.
    EXPECT_EQ(VQelIPCInit(VQELIPC_APP_VT, true), -EINVAL);
    EXPECT_EQ(ipc_test::runtimeEntries(sandbox_),
        std::vector<std::string> { "peer-2-" + std::to_string(getpid()) });
}

TEST_F(VQelIpcBus, InitWithReceiverAfterSendOnlyInitStartsReceiving)
{
    ASSERT_EQ(VQelIPCInit(VQELIPC_APP_SETTINGS, false), 0);
    // A send-only Init creates no socket file.
    EXPECT_FALSE(pathExists(ownSocket()));
    // A callback can be set before receiving starts, and it is kept once the receiver comes up.
    ASSERT_EQ(VQelIPCSetCallback(VQELIPC_EVENT_CLOSE_ALL, recordingCallback1), 0);

    ASSERT_EQ(VQelIPCInit(VQELIPC_APP_SETTINGS, true), 0);
    EXPECT_TRUE(pathExists(ownSocket()));
    ASSERT_EQ(sendEvent(VQELIPC_EVENT_CLOSE_ALL), 0);
    ASSERT_TRUE(waitForCalls(1));
    EXPECT_EQ(recordedCalls(), (std::vector<CallbackCall> { { 1, VQELIPC_EVENT_CLOSE_ALL, {} } }));
}

TEST_F(VQelIpcBus, RegistrationCreatesThePrivateRuntimeDirectoryInsideTheSandbox)
{
    // /run is absent at first, so Init must create the whole path.
    ASSERT_FALSE(sandbox_.exists("/run"));
    ASSERT_EQ(VQelIPCInit(VQELIPC_APP_SETTINGS, true), 0);

    struct stat directory { };
    ASSERT_EQ(stat(sandbox_.path("/run/vqelipc").c_str(), &directory), 0);
    EXPECT_TRUE(S_ISDIR(directory.st_mode));
    // Masking with 0777 drops the file-type bits and leaves the permissions: 0755 for the
    // directory, 0600 for the socket.
    EXPECT_EQ(directory.st_mode & 0777, 0755u);
    struct stat socketFile { };
    ASSERT_EQ(lstat(ownSocket().c_str(), &socketFile), 0);
    EXPECT_TRUE(S_ISSOCK(socketFile.st_mode));
    EXPECT_EQ(socketFile.st_mode & 0777, 0600u);
}

TEST_F(VQelIpcBus, RuntimeDirectoryTakenByAFileFailsInitAndSend)
{
    sandbox_.writeFile("/run/vqelipc", "not a directory");
    // A file where the directory should be makes a receiving Init fail with -ENOTDIR; the
    // send-only Init below succeeds because it creates nothing, and the error appears at Send.
    EXPECT_EQ(VQelIPCInit(VQELIPC_APP_SETTINGS, true), -ENOTDIR);
    ASSERT_EQ(VQelIPCInit(VQELIPC_APP_SETTINGS, false), 0);
    EXPECT_EQ(VQelIPCSend(VQELIPC_EVENT_SETTINGS_HIDDEN), -ENOTDIR);
}

TEST_F(VQelIpcBus, ExitThenInitAgainStartsFromNothing)
{
    ASSERT_EQ(VQelIPCInit(VQELIPC_APP_SETTINGS, true), 0);
    ASSERT_EQ(VQelIPCSetCallback(VQELIPC_EVENT_CLOSE_WINDOWS, recordingCallback1), 0);
    ASSERT_TRUE(pathExists(ownSocket()));

    // Exit removes the socket, and later calls get -ENOTCONN just as they do before any Init.
    VQelIPCExit();
    EXPECT_FALSE(pathExists(ownSocket()));
    EXPECT_EQ(VQelIPCSetCallback(VQELIPC_EVENT_CLOSE_WINDOWS, recordingCallback2), -ENOTCONN);
    EXPECT_EQ(VQelIPCSend(VQELIPC_EVENT_SETTINGS_HIDDEN), -ENOTCONN);
    VQelIPCExit(); // a second time is harmless

    // Another app now: nothing of the first registration is left to clash.
    ASSERT_EQ(VQelIPCInit(VQELIPC_APP_VT, true), 0);
    ASSERT_EQ(VQelIPCSetCallback(VQELIPC_EVENT_CLOSE_WINDOWS, recordingCallback2), 0);
    // Two events give two calls to callback2 only; callback1 went with the first registration.
    ASSERT_EQ(sendEvent(VQELIPC_EVENT_CLOSE_WINDOWS), 0);
    ASSERT_EQ(sendEvent(VQELIPC_EVENT_CLOSE_WINDOWS), 0);

    ASSERT_TRUE(waitForCalls(2));
    EXPECT_EQ(recordedCalls(),
        (std::vector<CallbackCall> {
            { 2, VQELIPC_EVENT_CLOSE_WINDOWS, {} }, { 2, VQELIPC_EVENT_CLOSE_WINDOWS, {} } }));
}

TEST_F(VQelIpcBus, ExitWaitsForARunningCallback)
{
    // The lambda below must convert to a plain function pointer, so it captures nothing and the
    // flag is static. It is atomic because the receiver thread writes it and the test thread reads
    // it.
    static std::atomic<bool> callbackEnded;
    callbackEnded = false;
    ASSERT_EQ(VQelIPCInit(VQELIPC_APP_SETTINGS, true), 0);
    ASSERT_EQ(VQelIPCSetCallback(VQELIPC_EVENT_CLOSE_ALL, recordingCallback1), 0);
    ASSERT_EQ(VQelIPCSetCallback(VQELIPC_EVENT_CLOSE_ALL,
                  [](vqelipcevent) {
                      std::this_thread::sleep_for(std::chrono::milliseconds(300));
                      callbackEnded = true;
                  }),
        0);
    ASSERT_EQ(sendEvent(VQELIPC_EVENT_CLOSE_ALL), 0);
    ASSERT_TRUE(waitForCalls(1)); // the slow callback has started or is next

    VQelIPCExit();
    // Exit returned only after the 300 ms sleep ended, so it waited for the callback that was
    // running.
    EXPECT_TRUE(callbackEnded);
}

TEST_F(VQelIpcBus, ExitFromInsideACallbackEndsTheRegistration)
{
    ASSERT_EQ(VQelIPCInit(VQELIPC_APP_SETTINGS, true), 0);
    ASSERT_EQ(VQelIPCSetCallback(VQELIPC_EVENT_CLOSE_ALL,
                  [](vqelipcevent event) {
                      // Exit called on the receiver thread from within its own callback; the
                      // recording after it shows that the callback went on once Exit returned.
                      VQelIPCExit();
                      recordingCallback1(event);
                  }),
        0);
    ASSERT_EQ(sendEvent(VQELIPC_EVENT_CLOSE_ALL), 0);
    ASSERT_TRUE(waitForCalls(1));

    EXPECT_FALSE(pathExists(ownSocket()));
    EXPECT_EQ(VQelIPCSend(VQELIPC_EVENT_CLOSE_ALL), -ENOTCONN);
    // The registration ended inside the callback can be replaced by a fresh one.
    EXPECT_EQ(VQelIPCInit(VQELIPC_APP_SETTINGS, true), 0);
    EXPECT_TRUE(pathExists(ownSocket()));
}

// One refused call: `name` becomes the test's name, `call` is a captureless lambda turned into a
// function pointer, and `expected` is the negative errno it must return.
struct RefusedCall {
    const char* name;
    int (*call)();
    int expected;
};

class RefusedCalls : public VQelIpcBus, public testing::WithParamInterface<RefusedCall> { };

TEST_P(RefusedCalls, ReturnNegativeErrno)
{
    EXPECT_EQ(GetParam().call(), GetParam().expected);
    // A refused call leaves no runtime entry, including the cases that first make a send-only
    // Init, since that creates no socket.
    EXPECT_TRUE(ipc_test::runtimeEntries(sandbox_).empty());
}

// The *FromC helpers pass plain ints such as -1, 99 and 1 << 30, so values outside the enums reach
// the library.
INSTANTIATE_TEST_SUITE_P(Calls, RefusedCalls,
    testing::Values(
        RefusedCall { "SetCallbackBeforeInit",
            [] { return VQelIPCSetCallback(VQELIPC_EVENT_CLOSE_ALL, recordingCallback1); },
            -ENOTCONN },
        RefusedCall {
            "SendBeforeInit", [] { return VQelIPCSend(VQELIPC_EVENT_CLOSE_ALL); }, -ENOTCONN },
        RefusedCall { "InitNegativeApp", [] { return initFromC(-1, true); }, -EINVAL },
        RefusedCall {
            "InitUnknownApp", [] { return initFromC(VQELIPC_APP_COUNT, true); }, -EINVAL },
        RefusedCall { "InitHugeApp", [] { return initFromC(1 << 30, true); }, -EINVAL },
        RefusedCall { "SetCallbackUnknownEvent",
            [] {
                // SetCallback needs an Init first, so the -EINVAL comes from the event and not
                // from a missing registration (-ENOTCONN).
                VQelIPCInit(VQELIPC_APP_SETTINGS, false);
                return setCallbackFromC(VQELIPC_EVENT_COUNT);
            },
            -EINVAL },
        RefusedCall { "SetCallbackNegativeEvent",
            [] {
                VQelIPCInit(VQELIPC_APP_SETTINGS, false);
                return setCallbackFromC(-1);
            },
            -EINVAL },
        RefusedCall { "SetCallbackWithoutFunction",
            [] {
                VQelIPCInit(VQELIPC_APP_SETTINGS, false);
                return VQelIPCSetCallback(VQELIPC_EVENT_CLOSE_ALL, nullptr);
            },
            -EINVAL },
        RefusedCall { "SendNegativeEvent",
            [] {
                VQelIPCInit(VQELIPC_APP_SETTINGS, false);
                return sendFromC(-1);
            },
            -EINVAL },
        RefusedCall { "SendUnknownEvent",
            [] {
                VQelIPCInit(VQELIPC_APP_SETTINGS, false);
                return sendFromC(99);
            },
            -EINVAL }),
    [](const testing::TestParamInfo<RefusedCall>& info) { return std::string(info.param.name); });

} // namespace
