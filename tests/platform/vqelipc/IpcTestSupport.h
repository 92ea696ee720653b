// What the VQel IPC tests share: a record of callback calls (the callbacks
// are plain C functions, so the record is process-wide), the bus's runtime
// directory inside the sandbox, and the two tools as real child processes.
#pragma once

#include "harness/ChildProcess.h"
#include "harness/SandboxRoot.h"

#include <vqelipc/VQelIPC.h>

#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace ipc_test {

struct CallbackCall {
    int callback; // which of the recording callbacks: 1 or 2
    vqelipcevent event;
    std::thread::id thread;
};

inline bool operator==(const CallbackCall& a, const CallbackCall& b)
{
    return a.callback == b.callback && a.event == b.event;
}

inline std::ostream& operator<<(std::ostream& out, const CallbackCall& call)
{
    return out << "callback " << call.callback << " for event " << static_cast<int>(call.event);
}

// Two distinct callbacks that record each call.
void recordingCallback1(vqelipcevent event);
void recordingCallback2(vqelipcevent event);

std::vector<CallbackCall> recordedCalls();
// Waits until at least `count` calls are recorded; false on timeout.
bool waitForCalls(std::size_t count, int timeoutMs = 5000);
void clearRecordedCalls();

// The names in the sandbox's runtime directory.
std::vector<std::string> runtimeEntries(const testing_harness::SandboxRoot& sandbox);
// The real path of the socket a process registered as `app` would have.
std::string socketPathOf(const testing_harness::SandboxRoot& sandbox, int app, int pid);

// Runs vqelipc-send with the given arguments to its end; returns its exit
// status and leaves what it wrote in `output`.
int runSend(const std::vector<std::string>& args, std::string* output = nullptr);
inline int sendEvent(int event) { return runSend({ std::to_string(event) }); }

// Starts vqelipc-monitor and waits until it is registered.
std::unique_ptr<testing_harness::ChildProcess> startMonitor();
// The event lines a monitor printed, in order.
std::vector<std::string> monitorEvents(const testing_harness::ChildProcess& monitor);
// Datagrams that a receiver must drop: wrong sizes, another magic word,
// app or event numbers outside the known range. Built around a well-formed
// CLOSE_ALL from the tool.
std::vector<std::vector<unsigned char>> malformedDatagrams();

// Waits until the monitor has printed at least `count` events.
bool waitForMonitorEvents(
    const testing_harness::ChildProcess& monitor, std::size_t count, int timeoutMs = 5000);

} // namespace ipc_test
