/*
 * Gives the WiFi tests their own D-Bus. A gtest global environment starts two private dbus-daemon
 * processes, one for the system bus and one for the session bus, and points the DBUS_*_BUS_ADDRESS
 * variables at them. BusClient opens private connections to the system bus that the GLib main loop
 * serves. ConnmanPeer runs the connman-peer tool with a JSON scenario file and controls it through
 * method calls on its control object. The free helpers build scenario JSON and service paths,
 * control when the client's connection dispatches, and run command-line tools while the loop keeps
 * turning.
 */
#include "WifiTestBus.h"

#include "harness/MainLoop.h"
#include "wifi/ConnmanBus.h"
#include "wifi/DBusMainLoop.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#ifndef DOROVOZEZ_CONNMAN_PEER
#error "DOROVOZEZ_CONNMAN_PEER must name tools/connman-peer/connman-peer"
#endif

namespace wifi_test {

namespace {

// Bus name, object path and interface of the peer's control object, which every ConnmanPeer
// control call targets.
const char* const controlName = "org.dorovozez.ConnmanPeer";
const char* const controlPath = "/org/dorovozez/ConnmanPeer";
const char* const controlInterface = "org.dorovozez.ConnmanPeer";

// type is inserted into the config as given. unix:dir makes the daemon create its socket inside
// dir, which ~PrivateBus removes afterwards.
std::string busConfig(const std::string& type, const std::string& dir)
{
    // Everyone may own and call anything: the bus belongs to this test alone.
    return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n"
           "  <type>"
        + type + "</type>\n  <listen>unix:dir=" + dir
        + "</listen>\n"
          "  <auth>EXTERNAL</auth>\n"
          "  <policy context=\"default\">\n"
          "    <allow user=\"*\"/>\n"
          "    <allow own=\"*\"/>\n"
          "    <allow send_type=\"method_call\"/>\n"
          "    <allow send_type=\"signal\"/>\n"
          "    <allow send_requested_reply=\"true\" send_type=\"method_return\"/>\n"
          "    <allow send_requested_reply=\"true\" send_type=\"error\"/>\n"
          "    <allow receive_type=\"method_call\"/>\n"
          "    <allow receive_type=\"method_return\"/>\n"
          "    <allow receive_type=\"error\"/>\n"
          "    <allow receive_type=\"signal\"/>\n"
          "  </policy>\n"
          "</busconfig>\n";
}

// Deletes depth first, so each directory is empty by the time it is removed. Errors from unlink
// and rmdir are ignored.
void removeTree(const std::string& path)
{
    GDir* dir = g_dir_open(path.c_str(), 0, nullptr);
    if (dir != nullptr) {
        while (const gchar* name = g_dir_read_name(dir)) {
            const std::string child = path + "/" + name;
            if (g_file_test(child.c_str(), G_FILE_TEST_IS_DIR))
                removeTree(child);
            else
                g_unlink(child.c_str());
        }
        g_dir_close(dir);
    }
    g_rmdir(path.c_str());
}

// One dbus-daemon with its own temporary directory and config file. It is usable as soon as the
// constructor returns, and the constructor throws if the daemon does not print its address within
// 10 s.
class PrivateBus {
public:
    explicit PrivateBus(const std::string& type)
    {
        gchar* dir = g_dir_make_tmp("dorovozez-bus-XXXXXX", nullptr);
        if (dir == nullptr)
            throw std::runtime_error("cannot create a directory for a private bus");
        // g_dir_make_tmp returns a newly allocated string, so it is copied into dir_ and then
        // freed.
        dir_ = dir;
        g_free(dir);
        const std::string config = dir_ + "/bus.conf";
        std::ofstream(config) << busConfig(type, dir_);
        daemon_ = std::make_unique<testing_harness::ChildProcess>(
            std::vector<std::string> { "dbus-daemon", "--nofork", "--nopidfile",
                "--config-file=" + config, "--print-address" });
        if (!daemon_->waitForOutput("\n", 10000))
            throw std::runtime_error("dbus-daemon did not start: " + daemon_->output());
        // --print-address writes the address as one line, so the address is everything before the
        // first newline.
        address_ = daemon_->output().substr(0, daemon_->output().find('\n'));
    }

    ~PrivateBus()
    {
        // The daemon is stopped before its directory is deleted, because its socket is inside that
        // directory.
        daemon_.reset();
        removeTree(dir_);
    }

    const std::string& address() const { return address_; }

private:
    std::string dir_;
    std::string address_;
    std::unique_ptr<testing_harness::ChildProcess> daemon_;
};

class BusEnvironment : public testing::Environment {
public:
    // Runs once, before the first test. setenv's last argument replaces any address inherited from
    // outside, and child processes such as gdbus inherit the new values.
    void SetUp() override
    {
        system_ = std::make_unique<PrivateBus>("system");
        session_ = std::make_unique<PrivateBus>("session");
        setenv("DBUS_SYSTEM_BUS_ADDRESS", system_->address().c_str(), 1);
        setenv("DBUS_SESSION_BUS_ADDRESS", session_->address().c_str(), 1);
    }

    // The daemons stay until the process ends: libdbus keeps its shared
    // connections to them and would end the process if they went first.

    std::unique_ptr<PrivateBus> system_;
    std::unique_ptr<PrivateBus> session_;
};

// gtest takes ownership of the environment. Registering it during static initialisation makes its
// SetUp run before any test, and the pointer stays valid for the address getters below.
BusEnvironment* const environment
    = static_cast<BusEnvironment*>(testing::AddGlobalTestEnvironment(new BusEnvironment));

// Escapes only double quotes and backslashes: a"b becomes "a\"b".
std::string jsonString(const std::string& text)
{
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

// Two lowercase hex digits per byte, high nibble first, so "ab" becomes "6162".
std::string hex(const std::string& text)
{
    static const char digits[] = "0123456789abcdef";
    std::string result;
    for (unsigned char c : text) {
        result += digits[c >> 4];
        result += digits[c & 15];
    }
    return result;
}

} // namespace

const char* const wifiTechnologyPath = "/net/connman/technology/wifi";

// Runs the GLib main loop until the condition holds or timeoutMs passes, and returns whether the
// condition held.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    return testing_harness::runMainLoopUntil(condition, timeoutMs);
}

const std::string& systemBusAddress() { return environment->system_->address(); }

const std::string& sessionBusAddress() { return environment->session_->address(); }

// Opens a private connection to the private system bus and registers it, which gives it a unique
// name. Exit-on-disconnect is turned off so that losing the bus does not end the test process.
// Attaching it to the main loop lets replies arrive while tests run the loop.
BusClient::BusClient()
{
    DBusError error;
    dbus_error_init(&error);
    connection_ = dbus_connection_open_private(systemBusAddress().c_str(), &error);
    if (connection_ == nullptr || !dbus_bus_register(connection_, &error)) {
        // The message is copied before dbus_error_free releases it. A null connection with no
        // message set produces an empty message.
        const std::string message = error.message != nullptr ? error.message : "";
        dbus_error_free(&error);
        throw std::runtime_error("cannot connect to the private bus: " + message);
    }
    dbus_connection_set_exit_on_disconnect(connection_, FALSE);
    dorovozez::dbus_attach_main_loop(connection_);
}

BusClient::~BusClient()
{
    // Detaches from the loop before closing. libdbus requires private connections to be closed
    // before their last reference is dropped.
    dorovozez::dbus_detach_main_loop(connection_);
    dbus_connection_close(connection_);
    dbus_connection_unref(connection_);
}

std::string BusClient::uniqueName() const { return dbus_bus_get_unique_name(connection_); }

// Always takes ownership of message and drops it whether or not the send works. It runs the loop
// for up to one second past the D-Bus timeout so the timeout reply itself can arrive. It returns a
// reply the caller owns, or nullptr if the send fails or nothing can be stolen, and in that case
// the pending call is cancelled.
DBusMessage* BusClient::call(DBusMessage* message, int timeoutMs)
{
    DBusPendingCall* pending = nullptr;
    const bool sent = dbus_connection_send_with_reply(connection_, message, &pending, timeoutMs);
    dbus_message_unref(message);
    if (!sent || pending == nullptr)
        return nullptr;
    testing_harness::runMainLoopUntil(
        [pending] { return dbus_pending_call_get_completed(pending) != FALSE; }, timeoutMs + 1000);
    DBusMessage* reply = dbus_pending_call_steal_reply(pending);
    if (reply == nullptr)
        dbus_pending_call_cancel(pending);
    dbus_pending_call_unref(pending);
    return reply;
}

// Takes ownership of message. The flush pushes it onto the bus straight away instead of waiting
// for the next loop turn.
void BusClient::send(DBusMessage* message)
{
    dbus_connection_send(connection_, message, nullptr);
    dbus_message_unref(message);
    dbus_connection_flush(connection_);
}

CallResult::~CallResult()
{
    if (reply != nullptr)
        dbus_message_unref(reply);
}

// The moved-from result gives up its reply, so only one destructor drops it.
CallResult::CallResult(CallResult&& other) noexcept
    : error(std::move(other.error))
    , errorMessage(std::move(other.errorMessage))
    , reply(other.reply)
{
    other.reply = nullptr;
}

// An empty error means a normal reply. "(no reply)" covers send failures and calls that never
// completed. For an error reply, error holds the D-Bus error name and errorMessage holds its first
// string argument, if it has one.
CallResult callAndWait(BusClient& client, DBusMessage* message, int timeoutMs)
{
    CallResult result;
    result.reply = client.call(message, timeoutMs);
    if (result.reply == nullptr) {
        result.error = "(no reply)";
    } else if (dbus_message_get_type(result.reply) == DBUS_MESSAGE_TYPE_ERROR) {
        result.error = dbus_message_get_error_name(result.reply);
        const char* text = nullptr;
        if (dbus_message_get_args(
                result.reply, nullptr, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID))
            result.errorMessage = text;
    }
    return result;
}

// g_file_open_tmp creates the file. The descriptor is closed at once and the scenario is written
// through its name. The tool gets the private system bus address explicitly and must print its
// ready line within 15 s, or the constructor throws.
ConnmanPeer::ConnmanPeer(const std::string& scenarioJson)
{
    gchar* file = nullptr;
    const int fd = g_file_open_tmp("dorovozez-scenario-XXXXXX.json", &file, nullptr);
    if (fd < 0)
        throw std::runtime_error("cannot write the scenario");
    close(fd);
    scenarioFile_ = file;
    g_free(file);
    std::ofstream(scenarioFile_) << scenarioJson;
    process_ = std::make_unique<testing_harness::ChildProcess>(std::vector<std::string> {
        DOROVOZEZ_CONNMAN_PEER, "--scenario", scenarioFile_, "--address", systemBusAddress() });
    if (!process_->waitForOutput("connman-peer ready", 15000))
        throw std::runtime_error("the ConnMan peer did not start: " + process_->output());
    const std::string out = process_->output();
    // 19 is the length of "connman-peer ready " including the trailing space. For "connman-peer
    // ready :1.7\n", uniqueName_ becomes ":1.7".
    const std::string::size_type at = out.find("connman-peer ready ") + 19;
    uniqueName_ = out.substr(at, out.find('\n', at) - at);
    // The control object is exported right after the ready line.
    for (int attempt = 0; attempt < 100; ++attempt) {
        CallResult result = controlCall("Ping", newControlCall("Ping"));
        if (result.error.empty())
            break;
        g_usleep(20000);
    }
}

ConnmanPeer::~ConnmanPeer()
{
    stop();
    g_unlink(scenarioFile_.c_str());
}

// Can be called more than once: after the first call process_ is null. It sends SIGTERM and waits
// up to 5 s before dropping the child process.
void ConnmanPeer::stop()
{
    if (process_ == nullptr)
        return;
    process_->sendSignal(SIGTERM);
    process_->wait(5000);
    process_.reset();
}

DBusMessage* ConnmanPeer::newControlCall(const char* method)
{
    return dbus_message_new_method_call(controlName, controlPath, controlInterface, method);
}

// Any failed control call is a non-fatal test failure, except Ping, which the constructor polls
// while it expects early failures.
CallResult ConnmanPeer::controlCall(const char* method, DBusMessage* message)
{
    CallResult result = callAndWait(control_, message);
    if (!result.error.empty() && std::string(method) != "Ping")
        ADD_FAILURE() << "peer control " << method << " failed: " << result.error << " "
                      << result.errorMessage;
    return result;
}

// Returns the reply's first string argument, or "(no answer)" when there is no reply or the reply
// does not start with a string.
std::string ConnmanPeer::stringReply(const char* method, DBusMessage* message)
{
    CallResult result = controlCall(method, message);
    const char* text = nullptr;
    if (result.reply == nullptr
        || !dbus_message_get_args(
            result.reply, nullptr, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID))
        return "(no answer)";
    return text;
}

// strength is sent as one D-Bus byte, so the cast wraps any value outside 0 to 255, for example
// 300 becomes 44. Returns the new service's object path, or an empty string when the call fails.
std::string ConnmanPeer::addService(const std::string& ssid, const std::string& security,
    int strength, const std::string& passphrase, bool hidden)
{
    DBusMessage* message = newControlCall("AddService");
    const char* s = ssid.c_str();
    const char* sec = security.c_str();
    const unsigned char y = static_cast<unsigned char>(strength);
    const char* p = passphrase.c_str();
    const dbus_bool_t h = hidden;
    dbus_message_append_args(message, DBUS_TYPE_STRING, &s, DBUS_TYPE_STRING, &sec, DBUS_TYPE_BYTE,
        &y, DBUS_TYPE_STRING, &p, DBUS_TYPE_BOOLEAN, &h, DBUS_TYPE_INVALID);
    CallResult result = controlCall("AddService", message);
    const char* path = nullptr;
    if (result.reply == nullptr
        || !dbus_message_get_args(
            result.reply, nullptr, DBUS_TYPE_OBJECT_PATH, &path, DBUS_TYPE_INVALID))
        return std::string();
    return path;
}

void ConnmanPeer::removeService(const std::string& path)
{
    DBusMessage* message = newControlCall("RemoveService");
    const char* p = path.c_str();
    dbus_message_append_args(message, DBUS_TYPE_OBJECT_PATH, &p, DBUS_TYPE_INVALID);
    controlCall("RemoveService", message);
}

// The properties are sent as two parallel string arrays, names and values, in the same order. The
// c_str pointers stay valid because properties outlives the append.
void ConnmanPeer::setServiceProperties(
    const std::string& path, const std::vector<std::pair<std::string, std::string>>& properties)
{
    DBusMessage* message = newControlCall("SetServiceProperties");
    std::vector<const char*> names;
    std::vector<const char*> values;
    for (const auto& [name, value] : properties) {
        names.push_back(name.c_str());
        values.push_back(value.c_str());
    }
    const char* p = path.c_str();
    const char** n = names.data();
    const char** v = values.data();
    dbus_message_append_args(message, DBUS_TYPE_OBJECT_PATH, &p, DBUS_TYPE_ARRAY, DBUS_TYPE_STRING,
        &n, static_cast<int>(names.size()), DBUS_TYPE_ARRAY, DBUS_TYPE_STRING, &v,
        static_cast<int>(values.size()), DBUS_TYPE_INVALID);
    controlCall("SetServiceProperties", message);
}

// The count is sent as a D-Bus uint32.
void ConnmanPeer::emitServicesChanged(unsigned times)
{
    DBusMessage* message = newControlCall("EmitServicesChanged");
    const dbus_uint32_t count = times;
    dbus_message_append_args(message, DBUS_TYPE_UINT32, &count, DBUS_TYPE_INVALID);
    controlCall("EmitServicesChanged", message);
}

void ConnmanPeer::emitMalformed(const std::string& kind, const std::string& path)
{
    DBusMessage* message = newControlCall("EmitMalformed");
    const char* k = kind.c_str();
    const char* p = path.c_str();
    dbus_message_append_args(
        message, DBUS_TYPE_STRING, &k, DBUS_TYPE_OBJECT_PATH, &p, DBUS_TYPE_INVALID);
    controlCall("EmitMalformed", message);
}

void ConnmanPeer::setReplyMode(const std::string& method, const std::string& mode)
{
    DBusMessage* message = newControlCall("SetReplyMode");
    const char* m = method.c_str();
    const char* o = mode.c_str();
    dbus_message_append_args(
        message, DBUS_TYPE_STRING, &m, DBUS_TYPE_STRING, &o, DBUS_TYPE_INVALID);
    controlCall("SetReplyMode", message);
}

void ConnmanPeer::leaveDuringNextJoin(const std::string& path)
{
    DBusMessage* message = newControlCall("LeaveDuringNextJoin");
    const char* p = path.c_str();
    dbus_message_append_args(message, DBUS_TYPE_OBJECT_PATH, &p, DBUS_TYPE_INVALID);
    controlCall("LeaveDuringNextJoin", message);
}

void ConnmanPeer::unplug() { controlCall("Unplug", newControlCall("Unplug")); }

void ConnmanPeer::plug() { controlCall("Plug", newControlCall("Plug")); }

void ConnmanPeer::restart() { controlCall("Restart", newControlCall("Restart")); }

// Returns an empty list when the call fails. dbus_message_get_args gives back a newly allocated
// string array, which has to be freed with dbus_free_string_array after the strings are copied.
std::vector<std::string> ConnmanPeer::calls()
{
    CallResult result = controlCall("GetCalls", newControlCall("GetCalls"));
    std::vector<std::string> lines;
    char** strings = nullptr;
    int count = 0;
    if (result.reply != nullptr
        && dbus_message_get_args(result.reply, nullptr, DBUS_TYPE_ARRAY, DBUS_TYPE_STRING, &strings,
            &count, DBUS_TYPE_INVALID)) {
        for (int i = 0; i < count; ++i)
            lines.emplace_back(strings[i]);
        dbus_free_string_array(strings);
    }
    return lines;
}

void ConnmanPeer::clearCalls() { controlCall("ClearCalls", newControlCall("ClearCalls")); }

std::string ConnmanPeer::agent() { return stringReply("GetAgent", newControlCall("GetAgent")); }

std::string ConnmanPeer::serviceState(const std::string& path)
{
    DBusMessage* message = newControlCall("GetServiceState");
    const char* p = path.c_str();
    dbus_message_append_args(message, DBUS_TYPE_OBJECT_PATH, &p, DBUS_TYPE_INVALID);
    return stringReply("GetServiceState", message);
}

// The reply must be an error string followed by two string arrays, keys and values. The arrays are
// paired by index, up to the shorter one. Any reply of a different shape yields "(no answer)" and
// no inputs.
AgentAnswer ConnmanPeer::agentRequestInput(
    const std::string& service, const std::vector<std::string>& fields, const std::string& previous)
{
    DBusMessage* message = newControlCall("AgentRequestInput");
    std::vector<const char*> names;
    for (const std::string& field : fields)
        names.push_back(field.c_str());
    const char* s = service.c_str();
    const char** n = names.data();
    const char* p = previous.c_str();
    dbus_message_append_args(message, DBUS_TYPE_OBJECT_PATH, &s, DBUS_TYPE_ARRAY, DBUS_TYPE_STRING,
        &n, static_cast<int>(names.size()), DBUS_TYPE_STRING, &p, DBUS_TYPE_INVALID);
    CallResult result = controlCall("AgentRequestInput", message);
    AgentAnswer answer;
    const char* error = nullptr;
    char** keys = nullptr;
    char** values = nullptr;
    int keyCount = 0;
    int valueCount = 0;
    if (result.reply == nullptr
        || !dbus_message_get_args(result.reply, nullptr, DBUS_TYPE_STRING, &error, DBUS_TYPE_ARRAY,
            DBUS_TYPE_STRING, &keys, &keyCount, DBUS_TYPE_ARRAY, DBUS_TYPE_STRING, &values,
            &valueCount, DBUS_TYPE_INVALID)) {
        answer.error = "(no answer)";
        return answer;
    }
    answer.error = error;
    for (int i = 0; i < keyCount && i < valueCount; ++i)
        answer.inputs[keys[i]] = values[i];
    dbus_free_string_array(keys);
    dbus_free_string_array(values);
    return answer;
}

std::string ConnmanPeer::agentReportError(const std::string& service, const std::string& error)
{
    DBusMessage* message = newControlCall("AgentReportError");
    const char* s = service.c_str();
    const char* e = error.c_str();
    dbus_message_append_args(
        message, DBUS_TYPE_OBJECT_PATH, &s, DBUS_TYPE_STRING, &e, DBUS_TYPE_INVALID);
    return stringReply("AgentReportError", message);
}

std::string ConnmanPeer::agentRequestBrowser(const std::string& service, const std::string& url)
{
    DBusMessage* message = newControlCall("AgentRequestBrowser");
    const char* s = service.c_str();
    const char* u = url.c_str();
    dbus_message_append_args(
        message, DBUS_TYPE_OBJECT_PATH, &s, DBUS_TYPE_STRING, &u, DBUS_TYPE_INVALID);
    return stringReply("AgentRequestBrowser", message);
}

std::string ConnmanPeer::agentCancel()
{
    return stringReply("AgentCancel", newControlCall("AgentCancel"));
}

std::string ConnmanPeer::agentRelease()
{
    return stringReply("AgentRelease", newControlCall("AgentRelease"));
}

// Detaches the client's connection from the main loop so that nothing dispatches it while send
// runs. The blocking Ping to net.connman returns only after the peer handled it, so anything the
// peer sent before its pong is already in the connection's incoming queue. All of that is then
// dispatched in one go, before the loop gets another turn, and the connection is attached again.
void dispatchBeforeTheNextTurn(const std::function<void()>& send)
{
    DBusConnection* connection = dorovozez::connman_bus_connection();
    ASSERT_NE(connection, nullptr) << "the client's bus is not open";
    dorovozez::dbus_detach_main_loop(connection);
    send();
    DBusMessage* ping
        = dbus_message_new_method_call("net.connman", "/", DBUS_INTERFACE_PEER, "Ping");
    DBusMessage* pong = dbus_connection_send_with_reply_and_block(connection, ping, 10000, nullptr);
    dbus_message_unref(ping);
    EXPECT_NE(pong, nullptr);
    if (pong != nullptr)
        dbus_message_unref(pong);
    // Dispatches until the queue is empty.
    while (dbus_connection_dispatch(connection) == DBUS_DISPATCH_DATA_REMAINS) { }
    dorovozez::dbus_attach_main_loop(connection);
}

void runDueSources()
{
    bool reached = false;
    // Just below default priority: GLib dispatches it only in a turn where
    // no default-priority source is ready any more. Messages that arrive
    // meanwhile are dispatched from an idle source of lower priority still.
    g_idle_add_full(
        G_PRIORITY_DEFAULT + 1,
        [](gpointer data) {
            *static_cast<bool*>(data) = true;
            return G_SOURCE_REMOVE;
        },
        &reached, nullptr);
    // Blocks and iterates the default context until the idle callback has run. reached lives on
    // this stack frame, and the callback removes its own source after its first run, so nothing
    // uses the pointer after this function returns.
    while (!reached)
        g_main_context_iteration(nullptr, TRUE);
}

// Unlike dispatchBeforeTheNextTurn, this waits with the main loop running, so the client handles
// everything that comes in during the wait. An error reply also completes the call. Only a failed
// send is reported, as a non-fatal failure.
void syncWithPeer(DBusConnection* connection)
{
    DBusMessage* ping
        = dbus_message_new_method_call("net.connman", "/", DBUS_INTERFACE_PEER, "Ping");
    DBusPendingCall* pending = nullptr;
    if (!dbus_connection_send_with_reply(connection, ping, &pending, 10000) || pending == nullptr) {
        dbus_message_unref(ping);
        ADD_FAILURE() << "cannot ping the peer";
        return;
    }
    dbus_message_unref(ping);
    testing_harness::runMainLoopUntil(
        [pending] { return dbus_pending_call_get_completed(pending) != FALSE; }, 11000);
    dbus_pending_call_unref(pending);
}

// Runs a command found on PATH, with stderr discarded and stdout captured. It keeps the main loop
// turning while the tool runs, so bus calls the tool makes to this process can be answered. It
// returns an empty string if the spawn fails or the tool outlives timeoutMs, and in that case the
// tool is killed and reaped.
std::string runToolWhileLooping(
    const std::vector<std::string>& argv, int* exitStatus, int timeoutMs)
{
    std::vector<gchar*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<gchar*>(arg.c_str()));
    args.push_back(nullptr);
    GPid pid = 0;
    int out = -1;
    if (!g_spawn_async_with_pipes(nullptr, args.data(), nullptr,
            static_cast<GSpawnFlags>(
                G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDERR_TO_DEV_NULL),
            nullptr, nullptr, &pid, nullptr, &out, nullptr, nullptr))
        return std::string();
    // Makes the pipe non-blocking, so the reads inside the loop condition return at once when
    // there is no data.
    fcntl(out, F_SETFL, fcntl(out, F_GETFL) | O_NONBLOCK);
    std::string output;
    int status = -1;
    const bool ended = testing_harness::runMainLoopUntil(
        [&] {
            char buffer[4096];
            ssize_t n;
            while ((n = read(out, buffer, sizeof buffer)) > 0)
                output.append(buffer, static_cast<size_t>(n));
            // G_SPAWN_DO_NOT_REAP_CHILD leaves reaping to the caller. This WNOHANG poll reaps the
            // tool as soon as it exits.
            return waitpid(pid, &status, WNOHANG) == pid;
        },
        timeoutMs);
    // Collects whatever the tool wrote between the last poll and its exit.
    char buffer[4096];
    ssize_t n;
    while ((n = read(out, buffer, sizeof buffer)) > 0)
        output.append(buffer, static_cast<size_t>(n));
    close(out);
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return std::string();
    }
    if (exitStatus != nullptr)
        *exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return output;
}

std::string introspectWithGdbus(DBusConnection* connection, const char* path, int* exitStatus)
{
    // --system goes to whatever DBUS_SYSTEM_BUS_ADDRESS names, which the environment set to the
    // private bus. --dest takes the connection's unique name.
    return runToolWhileLooping({ "gdbus", "introspect", "--system", "--dest",
                                   dbus_bus_get_unique_name(connection), "--object-path", path },
        exitStatus);
}

// The SSID is hex-encoded into the path: ssid "ab" with security "psk" gives
// /net/connman/service/wifi_0a1b2c3d4e5f_6162_managed_psk.
std::string servicePath(const std::string& ssid, const std::string& security)
{
    return "/net/connman/service/wifi_0a1b2c3d4e5f_" + hex(ssid) + "_managed_" + security;
}

std::string hiddenServicePath(const std::string& security)
{
    return "/net/connman/service/wifi_0a1b2c3d4e5f_hidden_managed_" + security;
}

// Builds one service object for the services list of scenario(). Text fields are quoted with
// jsonString.
std::string serviceJson(const std::string& ssid, const std::string& security, int strength,
    const std::string& passphrase, bool hidden)
{
    std::ostringstream json;
    json << "{\"ssid\": " << jsonString(ssid) << ", \"security\": " << jsonString(security)
         << ", \"strength\": " << strength << ", \"passphrase\": " << jsonString(passphrase)
         << ", \"hidden\": " << (hidden ? "true" : "false") << "}";
    return json.str();
}

// Joins the given service objects with ", " inside the services array. online and the timing_ms
// values are the same for every scenario.
std::string scenario(const std::vector<std::string>& services, bool adapterPresent, bool powered)
{
    std::ostringstream json;
    json << "{\"technology\": {\"present\": " << (adapterPresent ? "true" : "false")
         << ", \"powered\": " << (powered ? "true" : "false")
         << "}, \"online\": false, \"timing_ms\": {\"scan\": 50, \"step\": 30}, \"services\": [";
    for (size_t i = 0; i < services.size(); ++i)
        json << (i ? ", " : "") << services[i];
    json << "]}";
    return json.str();
}

} // namespace wifi_test
