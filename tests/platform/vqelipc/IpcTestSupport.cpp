/*
 * Records callback calls into one process-wide vector guarded by one mutex, whose condition
 * variable waitForCalls waits on; recordedCalls returns a copy and clearRecordedCalls empties it.
 * The other helpers list the sandbox's runtime directory, run the send and monitor tools named by
 * build definitions as child processes, parse the monitor's output, and build malformed datagrams
 * from one well-formed encoding.
 */
#include "IpcTestSupport.h"

#include "IpcMessage.h"

#include <dirent.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <sstream>
#include <stdexcept>

#ifndef VQELIPC_SEND_PROGRAM
#error "VQELIPC_SEND_PROGRAM must name the built vqelipc-send"
#endif
#ifndef VQELIPC_MONITOR_PROGRAM
#error "VQELIPC_MONITOR_PROGRAM must name the built vqelipc-monitor"
#endif

namespace ipc_test {
namespace {

std::mutex callsMutex;
std::condition_variable callsChanged;
std::vector<CallbackCall> calls;

void record(int callback, vqelipcevent event)
{
    // Notified under the lock: a receiver thread that ends on its own (after
    // VQelIPCExit from a callback) is then done with the condition variable
    // before the test can see the call.
    std::lock_guard<std::mutex> lock(callsMutex);
    // The calling thread is kept so tests can tell which thread ran the callback; the equality
    // operator ignores it.
    calls.push_back(CallbackCall { callback, event, std::this_thread::get_id() });
    callsChanged.notify_all();
}

} // namespace

void recordingCallback1(vqelipcevent event) { record(1, event); }

void recordingCallback2(vqelipcevent event) { record(2, event); }

std::vector<CallbackCall> recordedCalls()
{
    std::lock_guard<std::mutex> lock(callsMutex);
    return calls;
}

bool waitForCalls(std::size_t count, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(callsMutex);
    // The predicate also covers calls recorded before the wait began, and spurious wakeups.
    return callsChanged.wait_for(
        lock, std::chrono::milliseconds(timeoutMs), [count] { return calls.size() >= count; });
}

void clearRecordedCalls()
{
    std::lock_guard<std::mutex> lock(callsMutex);
    calls.clear();
}

std::vector<std::string> runtimeEntries(const testing_harness::SandboxRoot& sandbox)
{
    std::vector<std::string> names;
    DIR* dir = opendir(sandbox.path("/run/vqelipc").c_str());
    // A missing runtime directory gives an empty list.
    if (dir == nullptr)
        return names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(dir);
    return names;
}

std::string socketPathOf(const testing_harness::SandboxRoot& sandbox, int app, int pid)
{
    // For example, app 2 with pid 1234 gives /run/vqelipc/peer-2-1234 under the sandbox root.
    return sandbox.path("/run/vqelipc/peer-" + std::to_string(app) + "-" + std::to_string(pid));
}

int runSend(const std::vector<std::string>& args, std::string* output)
{
    std::vector<std::string> argv { VQELIPC_SEND_PROGRAM };
    argv.insert(argv.end(), args.begin(), args.end());
    testing_harness::ChildProcess sender(argv);
    // Waits up to 10000 ms for the sender to end.
    const int status = sender.wait(10000);
    if (output != nullptr)
        *output = sender.output();
    return status;
}

std::unique_ptr<testing_harness::ChildProcess> startMonitor()
{
    auto monitor = std::make_unique<testing_harness::ChildProcess>(
        std::vector<std::string> { VQELIPC_MONITOR_PROGRAM });
    if (!monitor->waitForOutput("vqelipc-monitor: ready\n"))
        throw std::runtime_error("vqelipc-monitor did not register: " + monitor->output());
    return monitor;
}

std::vector<std::string> monitorEvents(const testing_harness::ChildProcess& monitor)
{
    std::vector<std::string> events;
    std::istringstream lines(monitor.output());
    for (std::string line; std::getline(lines, line);) {
        // Only non-empty lines made entirely of digits count as events; the ready line and any
        // other text are skipped.
        if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos)
            events.push_back(line);
    }
    return events;
}

std::vector<std::vector<unsigned char>> malformedDatagrams()
{
    const vqelipc::IpcDatagram valid
        = vqelipc::encodeIpcMessage({ VQELIPC_APP_TOOL, VQELIPC_EVENT_CLOSE_ALL });
    auto withWord = [&valid](int index, std::uint32_t word) {
        vqelipc::IpcDatagram changed = valid;
        // Overwrites the 32-bit word at position index (0 magic, 1 app, 2 event), in native byte
        // order, at byte offset index × 4.
        std::memcpy(changed.data() + index * sizeof(word), &word, sizeof(word));
        return std::vector<unsigned char>(changed.begin(), changed.end());
    };
    std::vector<unsigned char> longer(valid.begin(), valid.end());
    longer.push_back(0);
    // Empty, three bytes, one byte short, one byte long and 4096 zero bytes, then a bad magic word
    // and app or event numbers at the count or at all ones.
    return {
        {}, { 1, 2, 3 }, std::vector<unsigned char>(valid.begin(), valid.end() - 1), longer,
        std::vector<unsigned char>(4096, 0), withWord(0, 0x12345678u), // another magic word
        withWord(1, VQELIPC_APP_COUNT), withWord(1, 0xffffffffu), // app -1
        withWord(2, VQELIPC_EVENT_COUNT), withWord(2, 0xffffffffu), // event -1
    };
}

bool waitForMonitorEvents(
    const testing_harness::ChildProcess& monitor, std::size_t count, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Polls every 10 ms until the steady-clock deadline.
    while (monitorEvents(monitor).size() < count) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

} // namespace ipc_test
