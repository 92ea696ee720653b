// Feeds the ConnMan client (services, technologies, manager and our agent,
// wifi/Connman*.h) every input as one marshalled D-Bus message that ConnMan
// sends it: a ServicesChanged or PropertyChanged signal, TechnologyAdded, a
// RequestInput, ReportError, RequestBrowser, Cancel or Release call to the
// agent, or anything else. The message comes from a peer that owns
// "net.connman" on a private dbus-daemon started for the run, so the
// client's own sender checks let it in; the peer answers the client's calls
// (one powered WiFi technology, one network) the way connmand would. The
// service registry is rebuilt before every input, so an input finds the
// same state whenever it runs.
//
// Beyond not crashing it asserts that
// - the client answers a Ping sent after the message within five seconds:
//   no message makes it hang or stop dispatching;
// - the agent hands on a request only with a service path and at least one
//   credential asked for;
// - every path in the ordered service list has a record, once.
#include "FuzzSandbox.h"

#include "wifi/ConnmanAgent.h"
#include "wifi/ConnmanBus.h"
#include "wifi/ConnmanManager.h"
#include "wifi/ConnmanServices.h"
#include "wifi/ConnmanTechnologies.h"

#include <dbus/dbus.h>
#include <glib.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>

using namespace dorovozez;
using fuzzing::require;

namespace {

const char* const wifiPath = "/net/connman/technology/wifi";
// The one service ConnMan lists at first; the seeds change it.
const char* const servicePath
    = "/net/connman/service/wifi_0022b0c0ffee_4661726d79617264_managed_psk";

// A dbus-daemon of our own; it ends with this process, however that ends.
std::string startPrivateBus()
{
    int pipeFds[2];
    require(::pipe(pipeFds) == 0, "no pipe for the bus address");
    const pid_t pid = ::fork();
    require(pid >= 0, "cannot fork the dbus-daemon");
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::dup2(pipeFds[1], STDOUT_FILENO);
        ::close(pipeFds[0]);
        ::execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--print-address=1",
            "--address=unix:tmpdir=/tmp", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    std::string address;
    char c = 0;
    while (::read(pipeFds[0], &c, 1) == 1 && c != '\n')
        address += c;
    ::close(pipeFds[0]);
    require(!address.empty(), "the dbus-daemon gave no address");
    return address;
}

DBusConnection* peer = nullptr; // plays connmand
dbus_uint32_t pingSerial = 0;
bool pingAnswered = false;
bool servicesUpdated = false;

void appendEntry(DBusMessageIter* dictionary, const char* key, int type, const void* value)
{
    const char signature[2] = { static_cast<char>(type), '\0' };
    DBusMessageIter entry;
    DBusMessageIter variant;
    dbus_message_iter_open_container(dictionary, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
    dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
    dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, signature, &variant);
    dbus_message_iter_append_basic(&variant, type, value);
    dbus_message_iter_close_container(&entry, &variant);
    dbus_message_iter_close_container(dictionary, &entry);
}

// The answer connmand gives: a powered WiFi technology, one service,
// an idle manager, and an empty return to everything else.
DBusMessage* answer(DBusMessage* call)
{
    DBusMessage* reply = dbus_message_new_method_return(call);
    DBusMessageIter iter;
    dbus_message_iter_init_append(reply, &iter);
    const char* member = dbus_message_get_member(call);
    const dbus_bool_t yes = TRUE;
    const dbus_bool_t no = FALSE;
    if (std::strcmp(member, "GetTechnologies") == 0) {
        DBusMessageIter list;
        DBusMessageIter entry;
        DBusMessageIter properties;
        const char* name = "WiFi";
        const char* type = "wifi";
        dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "(oa{sv})", &list);
        dbus_message_iter_open_container(&list, DBUS_TYPE_STRUCT, nullptr, &entry);
        dbus_message_iter_append_basic(&entry, DBUS_TYPE_OBJECT_PATH, &wifiPath);
        dbus_message_iter_open_container(&entry, DBUS_TYPE_ARRAY, "{sv}", &properties);
        appendEntry(&properties, "Name", DBUS_TYPE_STRING, &name);
        appendEntry(&properties, "Type", DBUS_TYPE_STRING, &type);
        appendEntry(&properties, "Powered", DBUS_TYPE_BOOLEAN, &yes);
        appendEntry(&properties, "Connected", DBUS_TYPE_BOOLEAN, &no);
        dbus_message_iter_close_container(&entry, &properties);
        dbus_message_iter_close_container(&list, &entry);
        dbus_message_iter_close_container(&iter, &list);
    } else if (std::strcmp(member, "GetServices") == 0) {
        DBusMessageIter list;
        DBusMessageIter entry;
        DBusMessageIter properties;
        const char* name = "Farmyard";
        const char* type = "wifi";
        const char* state = "idle";
        const unsigned char strength = 60;
        dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "(oa{sv})", &list);
        dbus_message_iter_open_container(&list, DBUS_TYPE_STRUCT, nullptr, &entry);
        dbus_message_iter_append_basic(&entry, DBUS_TYPE_OBJECT_PATH, &servicePath);
        dbus_message_iter_open_container(&entry, DBUS_TYPE_ARRAY, "{sv}", &properties);
        appendEntry(&properties, "Name", DBUS_TYPE_STRING, &name);
        appendEntry(&properties, "Type", DBUS_TYPE_STRING, &type);
        appendEntry(&properties, "State", DBUS_TYPE_STRING, &state);
        appendEntry(&properties, "Strength", DBUS_TYPE_BYTE, &strength);
        dbus_message_iter_close_container(&entry, &properties);
        dbus_message_iter_close_container(&list, &entry);
        dbus_message_iter_close_container(&iter, &list);
    } else if (std::strcmp(member, "GetProperties") == 0) {
        DBusMessageIter properties;
        const char* state = "idle";
        dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "{sv}", &properties);
        appendEntry(&properties, "State", DBUS_TYPE_STRING, &state);
        appendEntry(&properties, "OfflineMode", DBUS_TYPE_BOOLEAN, &no);
        dbus_message_iter_close_container(&iter, &properties);
    }
    return reply;
}

void servePeer(int timeoutMs)
{
    require(dbus_connection_read_write(peer, timeoutMs), "the peer lost the bus");
    while (DBusMessage* message = dbus_connection_pop_message(peer)) {
        const int type = dbus_message_get_type(message);
        if (type == DBUS_MESSAGE_TYPE_METHOD_CALL && !dbus_message_get_no_reply(message)) {
            DBusMessage* reply = answer(message);
            dbus_connection_send(peer, reply, nullptr);
            dbus_message_unref(reply);
        } else if ((type == DBUS_MESSAGE_TYPE_METHOD_RETURN || type == DBUS_MESSAGE_TYPE_ERROR)
            && dbus_message_get_reply_serial(message) == pingSerial) {
            pingAnswered = true;
        }
        dbus_message_unref(message);
    }
}

// Runs the client's main loop and the peer until the condition holds.
void runUntil(const std::function<bool()>& condition, const char* what)
{
    const gint64 deadline = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
    while (!condition()) {
        require(g_get_monotonic_time() < deadline, what);
        while (g_main_context_iteration(nullptr, FALSE)) { }
        servePeer(1);
    }
}

void noticeIgnored(void*) { }

void inputRequested(const char* service, bool name, bool identity, bool passphrase, const char*,
    bool, const char*, bool username, void*)
{
    require(service != nullptr, "an input request without a service");
    require(name || identity || passphrase || username, "an input request asking for nothing");
}

void startAgent()
{
    require(agent_start() == 0, "the agent did not start");
    agent_set_input_cb(inputRequested, nullptr);
    agent_set_error_cb([](const char*, const char*, void*) {}, nullptr);
    agent_set_browser_cb([](const char*, const char*, void*) {}, nullptr);
    agent_set_cancel_cb([](void*) {}, nullptr);
}

void setUp()
{
    const std::string address = startPrivateBus();
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", address.c_str(), 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);

    DBusError error;
    dbus_error_init(&error);
    peer = dbus_connection_open_private(address.c_str(), &error);
    require(peer != nullptr && dbus_bus_register(peer, &error), "the peer cannot join the bus");
    dbus_connection_set_exit_on_disconnect(peer, FALSE);
    require(dbus_bus_request_name(peer, "net.connman", DBUS_NAME_FLAG_DO_NOT_QUEUE, &error)
            == DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER,
        "the peer cannot own net.connman");
    dbus_error_free(&error);

    require(connman_bus_open(noticeIgnored, noticeIgnored, nullptr) == 0,
        "the client cannot open the bus");
    runUntil([] { return connman_bus_owner() != nullptr; }, "the client never saw net.connman");
    require(technologies_start() == 0, "the technologies did not start");
    runUntil([] { return technology_get_powered(wifiPath); }, "the WiFi technology never came");
    require(manager_start([](const char*, const char*, void*) {}, nullptr) == 0,
        "the manager did not start");
    startAgent();
}

// A fresh registry, filled from GetServices as the WiFi page does.
void resetServices()
{
    services_stop();
    require(services_start() == 0, "the services did not start");
    services_set_removed_cb([](const char*) {});
    servicesUpdated = false;
    services_refresh([](void*) { servicesUpdated = true; }, noticeIgnored, nullptr);
    runUntil([] { return servicesUpdated; }, "the services never came");
}

bool deliverable(DBusMessage* message)
{
    const int type = dbus_message_get_type(message);
    // The bus would drop the peer for the reserved local names.
    return (type == DBUS_MESSAGE_TYPE_METHOD_CALL || type == DBUS_MESSAGE_TYPE_SIGNAL)
        && !dbus_message_has_path(message, DBUS_PATH_LOCAL)
        && !dbus_message_has_interface(message, DBUS_INTERFACE_LOCAL)
        && !dbus_message_contains_unix_fds(message);
}

void checkServiceList()
{
    GList* list = services_list();
    std::set<std::string> seen;
    for (GList* item = list; item != nullptr; item = item->next) {
        const char* path = static_cast<const char*>(item->data);
        require(seen.insert(path).second, "a service listed twice");
        require(service_keep(path) == 0, "a listed service without a record");
    }
    service_release_kept();
    g_list_free(list);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    DBusError error;
    dbus_error_init(&error);
    DBusMessage* message = dbus_message_demarshal(
        reinterpret_cast<const char*>(data), static_cast<int>(size), &error);
    dbus_error_free(&error);
    if (message == nullptr)
        return 0;
    if (!deliverable(message)) {
        dbus_message_unref(message);
        return 0;
    }
    resetServices();

    const char* client = dbus_bus_get_unique_name(connman_bus_connection());
    dbus_message_set_destination(message, client);
    // Serials of their own, so that no reply to the message passes for the
    // Ping's.
    static dbus_uint32_t fuzzSerial = 0x80000000u;
    dbus_message_set_serial(message, ++fuzzSerial);
    dbus_connection_send(peer, message, nullptr);
    dbus_message_unref(message);

    // Messages between two connections keep their order: when the Ping is
    // answered, the client has dispatched the message before it.
    DBusMessage* ping = dbus_message_new_method_call(client, "/", DBUS_INTERFACE_PEER, "Ping");
    pingAnswered = false;
    dbus_connection_send(peer, ping, &pingSerial);
    dbus_message_unref(ping);
    runUntil([] { return pingAnswered; }, "the client did not answer a Ping after the message");

    checkServiceList();
    if (agent_has_pending_request())
        agent_error_canceled();
    if (!agent_is_started())
        startAgent();
    return 0;
}
