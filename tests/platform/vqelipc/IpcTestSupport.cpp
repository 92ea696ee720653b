#include "IpcTestSupport.h"

#include <dirent.h>

#include <chrono>
#include <condition_variable>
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
    {
        std::lock_guard<std::mutex> lock(callsMutex);
        calls.push_back(CallbackCall { callback, event, std::this_thread::get_id() });
    }
    callsChanged.notify_all();
}

} // namespace

void recordingCallback1(vqelipcevent event)
{
    record(1, event);
}

void recordingCallback2(vqelipcevent event)
{
    record(2, event);
}

std::vector<CallbackCall> recordedCalls()
{
    std::lock_guard<std::mutex> lock(callsMutex);
    return calls;
}

bool waitForCalls(std::size_t count, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(callsMutex);
    return callsChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs),
        [count] { return calls.size() >= count; });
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
    return sandbox.path("/run/vqelipc/peer-" + std::to_string(app) + "-" + std::to_string(pid));
}

int runSend(const std::vector<std::string>& args, std::string* output)
{
    std::vector<std::string> argv { VQELIPC_SEND_PROGRAM };
    argv.insert(argv.end(), args.begin(), args.end());
    testing_harness::ChildProcess sender(argv);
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
        if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos)
            events.push_back(line);
    }
    return events;
}

bool waitForMonitorEvents(const testing_harness::ChildProcess& monitor, std::size_t count,
    int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (monitorEvents(monitor).size() < count) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

} // namespace ipc_test
