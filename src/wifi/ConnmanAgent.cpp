/*
 * Implements the ConnMan agent object on the system bus: a D-Bus method table routes ConnMan's
 * Release, ReportError, RequestBrowser, RequestInput and Cancel calls to handlers that first
 * reject any sender other than the current owner of the ConnMan name. Each asynchronous handler
 * passes the request to a callback set by the caller and keeps the message as the single pending
 * request. The public reply and error functions later build the answer from that kept message,
 * send it and drop it, so the callback's owner may answer at any later turn of the loop. All state
 * lives in one heap record behind a file-scope pointer, created by agent_start and destroyed by
 * agent_stop or by ConnMan's Release, and each public function checks that pointer first.
 */
#include "wifi/ConnmanAgent.h"

#include "wifi/ConnmanBus.h"
#include "wifi/ConnmanManager.h"
#include "wifi/ConnmanMessages.h"
#include "wifi/ConnmanNames.h"
#include "wifi/DBusObject.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace dorovozez {

namespace {

using namespace connman;

// The process-wide agent record: the system connection it is exported on, the one request awaiting
// an answer, and a callback with its own user data for each kind of request.
struct Agent {
    DBusConnection* connection = nullptr;
    // Holds its own reference taken with dbus_message_ref; every path that clears it goes through
    // dropPending, which releases that reference.
    DBusMessage* pending = nullptr;
    agent_error_cb errorCb = nullptr;
    void* errorData = nullptr;
    agent_browser_cb browserCb = nullptr;
    void* browserData = nullptr;
    agent_input_cb inputCb = nullptr;
    void* inputData = nullptr;
    agent_cancel_cb cancelCb = nullptr;
    void* cancelData = nullptr;
};

// Null before agent_start and after agent_stop or Release; the interface is registered only while
// this is set.
Agent* agent = nullptr;

// Releases the kept request without answering it, and does nothing when there is no record or no
// kept request, so stop, release, cancel and answer can all call it unconditionally.
void dropPending()
{
    if (agent != nullptr && agent->pending != nullptr) {
        dbus_message_unref(agent->pending);
        agent->pending = nullptr;
    }
}

// Keeps the request to answer later. ConnMan asks one thing at a time; a
// request still waiting when the next comes is answered "canceled" so that
// ConnMan does not wait for it until its timeout.
void keepPending(DBusMessage* message)
{
    if (agent->pending != nullptr) {
        dbus_send_error(agent->connection, agent->pending, AgentErrorCanceled, "Canceled");
        dropPending();
    }
    agent->pending = dbus_message_ref(message);
}

// Returns null when the message came from the current owner of the ConnMan name, so the handler
// goes on; otherwise it returns an AccessDenied error for the handler to return. While ConnMan is
// not running there is no owner, and every caller is refused.
DBusMessage* refuseStranger(DBusMessage* message)
{
    if (connman_bus_from_connman(message))
        return nullptr;
    return dbus_create_error(message, DBUS_ERROR_ACCESS_DENIED, "Permission denied");
}

// The reply is built from the message before the record goes; the kept request is dropped
// unanswered, and the global is cleared before unregistering and deleting, so agent_is_started
// turns false at once. Unlike agent_stop, it sends no UnregisterAgent.
DBusMessage* release(DBusConnection* connection, DBusMessage* message, void*)
{
    if (DBusMessage* refused = refuseStranger(message))
        return refused;
    DBusMessage* reply = dbus_message_new_method_return(message);
    dropPending();
    Agent* released = agent;
    agent = nullptr;
    dbus_unregister_interface(connection, AgentPath, AgentInterface);
    delete released;
    return reply;
}

// With an error callback, the message is kept and null is returned so that no reply is sent here;
// the callback's owner answers later, for instance with agent_error_retry or agent_error_canceled.
// Without a callback, the report is acknowledged at once with an empty return.
DBusMessage* reportError(DBusConnection*, DBusMessage* message, void*)
{
    if (DBusMessage* refused = refuseStranger(message))
        return refused;
    const char* service = nullptr;
    const char* error = nullptr;
    if (!dbus_message_get_args(message, nullptr, DBUS_TYPE_OBJECT_PATH, &service, DBUS_TYPE_STRING,
            &error, DBUS_TYPE_INVALID))
        return dbus_create_error(message, DBUS_ERROR_INVALID_ARGS, "Invalid arguments");
    if (agent->errorCb == nullptr)
        return dbus_message_new_method_return(message);
    keepPending(message);
    agent->errorCb(service, error, agent->errorData);
    return nullptr;
}

// Same pattern as reportError, but without a browser callback the request is refused with a
// Canceled error instead of being acknowledged.
DBusMessage* requestBrowser(DBusConnection*, DBusMessage* message, void*)
{
    if (DBusMessage* refused = refuseStranger(message))
        return refused;
    const char* service = nullptr;
    const char* url = nullptr;
    if (!dbus_message_get_args(message, nullptr, DBUS_TYPE_OBJECT_PATH, &service, DBUS_TYPE_STRING,
            &url, DBUS_TYPE_INVALID))
        return dbus_create_error(message, DBUS_ERROR_INVALID_ARGS, "Invalid arguments");
    if (agent->browserCb == nullptr)
        return dbus_create_error(message, ErrorCanceled, "Canceled");
    keepPending(message);
    agent->browserCb(service, url, agent->browserData);
    return nullptr;
}

// Which credential fields RequestInput named in its dictionary, plus any previous passphrase or
// WPS pin that ConnMan offered.
struct InputRequest {
    bool name = false;
    bool identity = false;
    bool passphrase = false;
    bool wps = false;
    bool username = false;
    OptionalString previousPassphrase;
    OptionalString previousWpsPin;
};

// PreviousPassphrase is itself a dictionary with Type and Value, and both must be strings. Type
// "psk" fills previousPassphrase and "wpspin" fills previousWpsPin; any other type is ignored. For
// example, {Type: "psk", Value: "abc"} sets previousPassphrase to "abc".
void readPrevious(DBusMessageIter* value, InputRequest& request)
{
    OptionalString type;
    OptionalString previous;
    read_dictionary(value, [&](const char* key, DBusMessageIter* field) {
        if (std::strcmp(key, "Type") == 0)
            read_string(field, type);
        else if (std::strcmp(key, "Value") == 0)
            read_string(field, previous);
    });
    if (!type || !previous)
        return;
    if (*type == "psk")
        request.previousPassphrase = previous;
    else if (*type == "wpspin")
        request.previousWpsPin = previous;
}

DBusMessage* requestInput(DBusConnection*, DBusMessage* message, void*)
{
    if (DBusMessage* refused = refuseStranger(message))
        return refused;
    // Checked before parsing, so a request with no handler is canceled without being kept.
    if (agent->inputCb == nullptr)
        return dbus_create_error(message, ErrorCanceled, "Canceled");

    // The arguments are read by position: the service path first, then the fields dictionary.
    DBusMessageIter iter;
    dbus_message_iter_init(message, &iter);
    const char* service = nullptr;
    dbus_message_iter_get_basic(&iter, &service);
    dbus_message_iter_next(&iter);
    InputRequest request;
    // Only the presence of each field name counts; the descriptions attached to the fields are not
    // read, except PreviousPassphrase's.
    for_each_property(&iter, [&request](const char* field, DBusMessageIter* value) {
        if (std::strcmp(field, "Name") == 0)
            request.name = true;
        else if (std::strcmp(field, "Identity") == 0)
            request.identity = true;
        else if (std::strcmp(field, "Passphrase") == 0)
            request.passphrase = true;
        else if (std::strcmp(field, "WPS") == 0)
            request.wps = true;
        else if (std::strcmp(field, "Username") == 0)
            request.username = true;
        else if (std::strcmp(field, "PreviousPassphrase") == 0)
            readPrevious(value, request);
    });
    // WPS alone is not enough: a request that asks only for WPS, or for no known field, is
    // canceled and never reaches the callback.
    if (!request.name && !request.identity && !request.passphrase && !request.username)
        return dbus_create_error(message, ErrorCanceled, "Canceled");

    // The previous-value strings belong to the local `request`, so the pointers passed to the
    // callback stay valid only until it returns.
    keepPending(message);
    agent->inputCb(service, request.name, request.identity, request.passphrase,
        request.previousPassphrase ? request.previousPassphrase->c_str() : nullptr, request.wps,
        request.previousWpsPin ? request.previousWpsPin->c_str() : nullptr, request.username,
        agent->inputData);
    return nullptr;
}

DBusMessage* cancel(DBusConnection*, DBusMessage* message, void*)
{
    if (DBusMessage* refused = refuseStranger(message))
        return refused;
    dropPending();
    if (agent->cancelCb != nullptr)
        agent->cancelCb(agent->cancelData);
    return dbus_message_new_method_return(message);
}

// Argument descriptions for the method table, each ending with a null pair; they give what ConnMan
// sends and what RequestInput returns.
const DBusArgInfo reportErrorIn[] = { { "service", "o" }, { "error", "s" }, { nullptr, nullptr } };
const DBusArgInfo requestBrowserIn[] = { { "service", "o" }, { "url", "s" }, { nullptr, nullptr } };
const DBusArgInfo requestInputIn[]
    = { { "service", "o" }, { "fields", "a{sv}" }, { nullptr, nullptr } };
const DBusArgInfo requestInputOut[] = { { "inputs", "a{sv}" }, { nullptr, nullptr } };
const DBusArgInfo noArgs[] = { { nullptr, nullptr } };

// Null-terminated method table. The three methods flagged DBusMethodAsync may leave their reply to
// the agent_reply_* and agent_error_* functions, while Release and Cancel always answer at once.
const DBusMethodTable agentMethods[] = {
    { "Release", release, 0, 0, noArgs, noArgs },
    { "ReportError", reportError, DBusMethodAsync, 0, reportErrorIn, noArgs },
    { "RequestBrowser", requestBrowser, DBusMethodAsync, 0, requestBrowserIn, noArgs },
    { "RequestInput", requestInput, DBusMethodAsync, 0, requestInputIn, requestInputOut },
    { "Cancel", cancel, 0, 0, noArgs, noArgs },
    { nullptr, nullptr, 0, 0, nullptr, nullptr },
};

// Sends `reply` (or reports that it could not be built) and drops the request.
int answer(DBusMessage* reply)
{
    if (reply == nullptr) {
        dropPending();
        return -ENOMEM;
    }
    dbus_send_message(agent->connection, reply);
    dropPending();
    return 0;
}

// Builds a method return for the kept request whose single argument is a{sv} with string variants,
// e.g. {"Name": "x", "Passphrase": "y"}. The loop stops at the first failed append, and any
// failure discards the partial reply and yields -ENOMEM through answer(nullptr), which still drops
// the request. Callers check that a request is pending before calling it.
int answerWithEntries(const std::vector<std::pair<const char*, const char*>>& entries)
{
    DBusMessage* reply = dbus_message_new_method_return(agent->pending);
    if (reply == nullptr)
        return answer(nullptr);
    DBusMessageIter iter;
    DBusMessageIter dict;
    dbus_message_iter_init_append(reply, &iter);
    bool ok = dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "{sv}", &dict);
    for (const auto& [key, value] : entries) {
        if (!ok)
            break;
        DBusMessageIter entry;
        DBusMessageIter variant;
        ok = dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry)
            && dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key)
            && dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "s", &variant)
            && dbus_message_iter_append_basic(&variant, DBUS_TYPE_STRING, &value)
            && dbus_message_iter_close_container(&entry, &variant)
            && dbus_message_iter_close_container(&dict, &entry);
    }
    ok = ok && dbus_message_iter_close_container(&iter, &dict);
    if (!ok) {
        dbus_message_unref(reply);
        return answer(nullptr);
    }
    return answer(reply);
}

// Shared by the three agent_error_* functions: -EINVAL without a record, 0 with nothing to answer,
// otherwise an error reply named `name` with the message `text`.
int answerWithError(const char* name, const char* text)
{
    if (agent == nullptr)
        return -EINVAL;
    if (agent->pending == nullptr)
        return 0;
    return answer(dbus_message_new_error(agent->pending, name, text));
}

} // namespace

int agent_start()
{
    DBusConnection* connection = connman_bus_connection();
    if (connection == nullptr)
        return -EINVAL;
    if (agent != nullptr)
        return 0;
    // The record is set before registering so that handlers can find it; a failed registration
    // undoes it.
    agent = new Agent;
    agent->connection = connection;
    if (!dbus_register_interface(connection, AgentPath, AgentInterface, agentMethods, nullptr,
            nullptr, nullptr, nullptr)) {
        delete agent;
        agent = nullptr;
        return -EINVAL;
    }
    // Its result is ignored: the agent counts as started even when ConnMan is absent or the call
    // cannot be sent.
    manager_register_agent(AgentPath);
    return 0;
}

void agent_stop()
{
    if (agent == nullptr)
        return;
    // UnregisterAgent goes out before the object is withdrawn, and a kept request is then dropped
    // without an answer.
    manager_unregister_agent(AgentPath);
    dbus_unregister_interface(agent->connection, AgentPath, AgentInterface);
    dropPending();
    delete agent;
    agent = nullptr;
}

int agent_set_error_cb(agent_error_cb cb, void* userData)
{
    if (agent == nullptr)
        return -EINVAL;
    agent->errorCb = cb;
    agent->errorData = userData;
    return 0;
}

int agent_set_browser_cb(agent_browser_cb cb, void* userData)
{
    if (agent == nullptr)
        return -EINVAL;
    agent->browserCb = cb;
    agent->browserData = userData;
    return 0;
}

int agent_set_input_cb(agent_input_cb cb, void* userData)
{
    if (agent == nullptr)
        return -EINVAL;
    agent->inputCb = cb;
    agent->inputData = userData;
    return 0;
}

int agent_set_cancel_cb(agent_cancel_cb cb, void* userData)
{
    if (agent == nullptr)
        return -EINVAL;
    agent->cancelCb = cb;
    agent->cancelData = userData;
    return 0;
}

int agent_reply_input(const char* name, const char* passphrase, bool wps, const char* wpsPin)
{
    if (agent == nullptr || (name == nullptr && passphrase == nullptr && !wps))
        return -EINVAL;
    if (agent->pending == nullptr)
        return 0;
    std::vector<std::pair<const char*, const char*>> entries;
    if (name != nullptr)
        entries.emplace_back("Name", name);
    // The passphrase takes precedence over WPS: with both given, only "Passphrase" is sent. For
    // example, (null, "secret", true, "1234") sends {"Passphrase": "secret"}, and (null, null,
    // true, null) sends {"WPS": ""}.
    if (passphrase != nullptr)
        entries.emplace_back("Passphrase", passphrase);
    else if (wps)
        entries.emplace_back("WPS", wpsPin != nullptr ? wpsPin : "");
    return answerWithEntries(entries);
}

int agent_reply_identity(const char* identity, const char* passphrase)
{
    if (agent == nullptr || identity == nullptr || passphrase == nullptr)
        return -EINVAL;
    if (agent->pending == nullptr)
        return 0;
    return answerWithEntries({ { "Identity", identity }, { "Passphrase", passphrase } });
}

int agent_reply_login(const char* username, const char* password)
{
    if (agent == nullptr || (username == nullptr && password == nullptr))
        return -EINVAL;
    if (agent->pending == nullptr)
        return 0;
    // Only the parts that were given are sent; a username alone sends {"Username": username}.
    std::vector<std::pair<const char*, const char*>> entries;
    if (username != nullptr)
        entries.emplace_back("Username", username);
    if (password != nullptr)
        entries.emplace_back("Password", password);
    return answerWithEntries(entries);
}

int agent_error_retry() { return answerWithError(AgentErrorRetry, "Retry"); }

int agent_error_canceled() { return answerWithError(AgentErrorCanceled, "Canceled"); }

int agent_error_launch_browser()
{
    return answerWithError(AgentErrorLaunchBrowser, "Launch the Browser");
}

bool agent_has_pending_request() { return agent != nullptr && agent->pending != nullptr; }

bool agent_is_started() { return agent != nullptr; }

} // namespace dorovozez
