/*
 * Mirrors the ConnMan manager's State and OfflineMode properties. manager_start fetches them once
 * with an asynchronous GetProperties and then follows PropertyChanged signals; both paths decode
 * through readProperty into the record. Each decoded property schedules a notice on its
 * PropertySlot, and the shared slot code later runs fireNotice from the main loop, which calls the
 * property callback with the property's name. Setting offline mode and registering the agent are
 * fire-and-forget calls that need only the system bus, not the record.
 */
#include "wifi/ConnmanManager.h"

#include "wifi/ConnmanBus.h"
#include "wifi/ConnmanMessages.h"
#include "wifi/ConnmanNames.h"
#include "wifi/DBusWatch.h"

#include <cerrno>
#include <cstring>

namespace dorovozez {

namespace {

using namespace connman;

// MANAGER_PROPERTIES counts the properties and sizes both the name table and the slots; the enum
// values index both, so a new property needs an entry in each.
enum ManagerProperty { MANAGER_STATE = 0, MANAGER_OFFLINE_MODE = 1, MANAGER_PROPERTIES = 2 };
const char* const propertyNames[MANAGER_PROPERTIES] = { "State", "OfflineMode" };

struct Manager {
    DBusConnection* connection = nullptr;
    DBusPendingCall* getProperties = nullptr;
    unsigned propertyWatch = 0;
    connman_property_cb propertyCb = nullptr;
    void* userData = nullptr;
    ConnmanState state = CONNMAN_STATE_UNKNOWN;
    bool offlineMode = false;
    PropertySlot slots[MANAGER_PROPERTIES];
};

Manager* manager = nullptr;

// Slot callback: the owner and index set in manager_start lead back to the record and to the
// property name passed to propertyCb.
void fireNotice(PropertySlot* slot)
{
    auto* owner = static_cast<Manager*>(slot->owner);
    if (owner->propertyCb != nullptr)
        owner->propertyCb(nullptr, propertyNames[slot->index], owner->userData);
}

// Decodes one property; schedules its notice when it was known and well typed.
void readProperty(const char* name, DBusMessageIter* value)
{
    if (std::strcmp(name, propertyNames[MANAGER_STATE]) == 0) {
        OptionalString state;
        if (!read_string(value, state))
            return;
        // An unrecognised state string maps to CONNMAN_STATE_OFFLINE through
        // connman_state_from_string.
        manager->state = connman_state_from_string(state->c_str());
        schedule_notice(&manager->slots[MANAGER_STATE]);
    } else if (std::strcmp(name, propertyNames[MANAGER_OFFLINE_MODE]) == 0) {
        if (!read_bool(value, manager->offlineMode))
            return;
        schedule_notice(&manager->slots[MANAGER_OFFLINE_MODE]);
    }
}

// The reply is taken before finish_call drops the pending call. A missing reply, an error reply or
// one with another signature leaves the previous values and schedules nothing.
void propertiesReplied(DBusPendingCall* call, void*)
{
    DBusMessage* reply = dbus_pending_call_steal_reply(call);
    finish_call(&manager->getProperties);
    if (reply_has_signature(reply, "a{sv}")) {
        DBusMessageIter iter;
        dbus_message_iter_init(reply, &iter);
        for_each_property(&iter, readProperty);
    }
    if (reply != nullptr)
        dbus_message_unref(reply);
}

// Ignores signals that arrive after manager_stop has deleted the record, and those whose body is
// not (string, variant).
bool propertyChanged(DBusConnection*, DBusMessage* message, void*)
{
    const char* name = nullptr;
    DBusMessageIter value;
    if (manager != nullptr && read_property_changed(message, &name, &value))
        readProperty(name, &value);
    return true;
}

// The path must be a valid object path; otherwise -EINVAL is returned and nothing is sent.
int sendAgentCall(const char* method, const char* path)
{
    DBusConnection* connection = connman_bus_connection();
    if (connection == nullptr || path == nullptr || !dbus_validate_path(path, nullptr))
        return -EINVAL;
    DBusMessage* message = new_call(ManagerPath, ManagerInterface, method);
    if (message == nullptr)
        return -ENOMEM;
    if (!dbus_message_append_args(message, DBUS_TYPE_OBJECT_PATH, &path, DBUS_TYPE_INVALID)) {
        dbus_message_unref(message);
        return -ENOMEM;
    }
    return send_call(connection, message);
}

} // namespace

int manager_start(connman_property_cb propertyCb, void* userData)
{
    DBusConnection* connection = connman_bus_connection();
    if (connection == nullptr)
        return -EINVAL;
    if (manager != nullptr)
        return 0;
    manager = new Manager;
    manager->connection = connection;
    manager->propertyCb = propertyCb;
    manager->userData = userData;
    for (int i = 0; i < MANAGER_PROPERTIES; ++i) {
        manager->slots[i].owner = manager;
        manager->slots[i].index = i;
        manager->slots[i].fire = fireNotice;
    }
    // The watch is added before GetProperties is sent, so a change signalled before the reply
    // arrives is still decoded; a failed watch (0) is tolerated.
    manager->propertyWatch = dbus_add_signal_watch(connection, Service, ManagerPath,
        ManagerInterface, PropertyChanged, propertyChanged, nullptr, nullptr);
    // A null result from new_call is passed on, and send_call_with_reply turns it into -ENOMEM; on
    // any failure manager_stop removes the half-built record.
    const int result
        = send_call_with_reply(connection, new_call(ManagerPath, ManagerInterface, GetProperties),
            &manager->getProperties, propertiesReplied, nullptr);
    if (result < 0) {
        manager_stop();
        return result;
    }
    return 0;
}

void manager_stop()
{
    if (manager == nullptr)
        return;
    // Canceling the outstanding GetProperties and clearing the slots keeps the reply handler and
    // any queued notice from running after the record is deleted.
    cancel_call(&manager->getProperties);
    if (manager->propertyWatch != 0)
        dbus_remove_watch(manager->connection, manager->propertyWatch);
    for (PropertySlot& slot : manager->slots)
        clear_slot(&slot);
    delete manager;
    manager = nullptr;
}

ConnmanState manager_get_state()
{
    return manager != nullptr ? manager->state : CONNMAN_STATE_UNKNOWN;
}

bool manager_get_offline_mode() { return manager != nullptr ? manager->offlineMode : true; }

// No reply is awaited, so a refused change goes unreported; the mirrored offlineMode changes only
// when ConnMan signals it.
int manager_set_offline_mode(bool offline)
{
    DBusConnection* connection = connman_bus_connection();
    if (connection == nullptr)
        return -EINVAL;
    DBusMessage* message = new_call(ManagerPath, ManagerInterface, SetProperty);
    if (message == nullptr)
        return -ENOMEM;
    DBusMessageIter iter;
    const char* name = propertyNames[MANAGER_OFFLINE_MODE];
    dbus_message_iter_init_append(message, &iter);
    if (!dbus_message_iter_append_basic(&iter, DBUS_TYPE_STRING, &name)
        || !append_variant(&iter, PropertyValue::boolean(offline))) {
        dbus_message_unref(message);
        return -ENOMEM;
    }
    return send_call(connection, message);
}

int manager_register_agent(const char* path) { return sendAgentCall(RegisterAgent, path); }

int manager_unregister_agent(const char* path) { return sendAgentCall(UnregisterAgent, path); }

} // namespace dorovozez
