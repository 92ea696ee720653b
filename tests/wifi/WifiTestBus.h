// Private D-Bus buses and the ConnMan peer for the WiFi tests.
//
// Every test process gets its own "system" and "session" dbus-daemon in a
// temporary directory, started before the first test and pointed to by
// DBUS_SYSTEM_BUS_ADDRESS and DBUS_SESSION_BUS_ADDRESS, so libdbus never
// sees the host's buses. ConnmanPeer starts tools/connman-peer on the
// private system bus and drives it through its control interface; its calls
// run the GLib main loop while they wait, so the client under test keeps
// answering.
#pragma once

#include "harness/ChildProcess.h"

#include <dbus/dbus.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace wifi_test {

// The addresses of this process's private buses.
const std::string& systemBusAddress();
const std::string& sessionBusAddress();

// Runs the main loop until the condition holds; generous, since the peer
// is a Python program and the suite may run on a loaded machine.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 10000);

// A private connection of the test's own to the private system bus: a
// stranger as far as the client is concerned. Attached to the main loop.
class BusClient {
public:
    BusClient();
    ~BusClient();
    BusClient(const BusClient&) = delete;
    BusClient& operator=(const BusClient&) = delete;

    DBusConnection* connection() const { return connection_; }
    std::string uniqueName() const;

    // Sends the call and runs the main loop until its reply (null on
    // timeout). The caller unrefs the reply.
    DBusMessage* call(DBusMessage* message, int timeoutMs = 10000);
    // Sends without awaiting anything; then waits until the bus has it.
    void send(DBusMessage* message);

private:
    DBusConnection* connection_ = nullptr;
};

// A method call's outcome: the error name ("" for a return) and the reply.
struct CallResult {
    std::string error;
    std::string errorMessage;
    DBusMessage* reply = nullptr;
    ~CallResult();
    CallResult() = default;
    CallResult(CallResult&& other) noexcept;
    CallResult& operator=(CallResult&&) = delete;
    CallResult(const CallResult&) = delete;
};

CallResult callAndWait(BusClient& client, DBusMessage* message, int timeoutMs = 10000);

// The answer the peer got from our agent.
struct AgentAnswer {
    std::string error; // "" when the agent answered with values
    std::map<std::string, std::string> inputs;
};

class ConnmanPeer {
public:
    // Starts the peer with the scenario (JSON text) and waits until it owns
    // "net.connman".
    explicit ConnmanPeer(const std::string& scenarioJson);
    ~ConnmanPeer();

    std::string uniqueName() const { return uniqueName_; }
    std::string output() const { return process_->output(); }
    // SIGTERM and wait: the peer vanishes from the bus.
    void stop();

    std::string addService(const std::string& ssid, const std::string& security, int strength,
        const std::string& passphrase = std::string(), bool hidden = false);
    void removeService(const std::string& path);
    // Each (name, value) becomes one PropertyChanged, all sent before the
    // call returns. Values in text form: "true", "82", "a;b", "Key=V,Key=V".
    void setServiceProperties(const std::string& path,
        const std::vector<std::pair<std::string, std::string>>& properties);
    // ServicesChanged `times` times back to back.
    void emitServicesChanged(unsigned times = 1);
    void emitMalformed(const std::string& kind, const std::string& path = "/");
    // method: "GetServices", "GetTechnologies", "GetProperties", "Scan",
    // "Service.SetProperty", "Technology.SetProperty"; mode: "normal",
    // "error", "wrong-type", "silent".
    void setReplyMode(const std::string& method, const std::string& mode);
    // The network leaves the range when the join of another one starts.
    void leaveDuringNextJoin(const std::string& path);
    void unplug();
    void plug();
    void restart();
    std::vector<std::string> calls();
    void clearCalls();
    // "<unique name> <path>" of the registered agent, or "".
    std::string agent();
    std::string serviceState(const std::string& path);

    AgentAnswer agentRequestInput(const std::string& service,
        const std::vector<std::string>& fields, const std::string& previous = std::string());
    std::string agentReportError(const std::string& service, const std::string& error);
    std::string agentRequestBrowser(const std::string& service, const std::string& url);
    std::string agentCancel();
    std::string agentRelease();

    BusClient& control() { return control_; }

private:
    CallResult controlCall(const char* method, DBusMessage* message);
    DBusMessage* newControlCall(const char* method);
    std::string stringReply(const char* method, DBusMessage* message);

    std::string scenarioFile_;
    std::unique_ptr<testing_harness::ChildProcess> process_;
    std::string uniqueName_;
    BusClient control_;
};

// Runs `send` (which makes the peer send signals) with the client's
// connection off the main loop, then dispatches everything the peer sent
// before answering a ping, without a turn of the main loop: whatever it
// reports is scheduled and nothing of it has run yet.
void dispatchBeforeTheNextTurn(const std::function<void()>& send);

// Runs the main loop until every source that is due now at default priority
// has run (the client's zero-interval notices, timers that have expired),
// and not on to messages that arrive later: afterwards, what was already
// set going has happened, and nothing else has had a turn.
void runDueSources();

// Waits until everything the client sent on `connection` before now has
// reached the peer (a Ping to net.connman on the same connection answers
// after the peer has handled all earlier messages).
void syncWithPeer(DBusConnection* connection);

// Runs a program while the main loop keeps running; returns its standard
// output, or "" when it could not run or did not end in time.
std::string runToolWhileLooping(
    const std::vector<std::string>& argv, int* exitStatus = nullptr, int timeoutMs = 10000);

// What `gdbus introspect` lists for the object at `path` of the system bus
// name that `connection` holds: the view any other client of the bus gets.
std::string introspectWithGdbus(DBusConnection* connection, const char* path, int* exitStatus);

// Standard service paths of the peer.
std::string servicePath(const std::string& ssid, const std::string& security);
std::string hiddenServicePath(const std::string& security);
extern const char* const wifiTechnologyPath;

// A scenario with the given services (JSON objects) and adapter.
std::string scenario(
    const std::vector<std::string>& services, bool adapterPresent = true, bool powered = true);
std::string serviceJson(const std::string& ssid, const std::string& security, int strength,
    const std::string& passphrase = std::string(), bool hidden = false);

} // namespace wifi_test
