/*
 * Opens a bus connection, optionally claims a well-known name on it, and attaches it to the main
 * loop through dbus_attach_main_loop. When a later step fails, each step already done is undone in
 * reverse order. dbus_release_bus reverses the attachment and the reference. A connection filter
 * turns libdbus's local Disconnected signal into a call of a caller-supplied function; the filter
 * owns the handler record, and libdbus frees it through freeDisconnectHandler.
 */
#include "wifi/DBusBus.h"

#include "wifi/DBusMainLoop.h"

namespace dorovozez {

namespace {

// The caller's callback, its data and the destructor for that data, handed to libdbus as the
// filter's data.
struct DisconnectHandler {
    DBusWatchFunction function = nullptr;
    void* userData = nullptr;
    DBusDestroyFunction destroy = nullptr;
};

DBusHandlerResult disconnectFilter(DBusConnection* connection, DBusMessage* message, void* data)
{
    // Returns NOT_YET_HANDLED even for Disconnected, so other filters and object handlers still
    // see every message.
    if (dbus_message_is_signal(message, DBUS_INTERFACE_LOCAL, "Disconnected")) {
        auto* handler = static_cast<DisconnectHandler*>(data);
        if (handler->function != nullptr)
            handler->function(connection, handler->userData);
    }
    return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
}

// libdbus calls this when the filter is removed; the caller's destroy runs on userData before the
// record itself is deleted.
void freeDisconnectHandler(void* data)
{
    auto* handler = static_cast<DisconnectHandler*>(data);
    if (handler->destroy != nullptr)
        handler->destroy(handler->userData);
    delete handler;
}

} // namespace

bool dbus_request_name(DBusConnection* connection, const char* name, DBusError* error)
{
    DBusError local;
    dbus_error_init(&local);
    // With DO_NOT_QUEUE, a name held elsewhere gives an immediate non-primary reply instead of a
    // place in the owner queue.
    const int result = dbus_bus_request_name(connection, name, DBUS_NAME_FLAG_DO_NOT_QUEUE, &local);
    if (dbus_error_is_set(&local)) {
        if (error != nullptr)
            dbus_move_error(&local, error);
        else
            dbus_error_free(&local);
        return false;
    }
    // Any reply other than PRIMARY_OWNER counts as failure, ALREADY_OWNER included.
    if (result != DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER) {
        if (error != nullptr)
            dbus_set_error(error, name, "Name already in use");
        return false;
    }
    return true;
}

DBusConnection* dbus_setup_bus(DBusBusType type, const char* name, DBusError* error)
{
    DBusConnection* connection = dbus_bus_get(type, error);
    if (connection == nullptr)
        return nullptr;
    if (name != nullptr && !dbus_request_name(connection, name, error)) {
        dbus_connection_unref(connection);
        return nullptr;
    }
    // After a name was taken it is released here, because libdbus keeps the shared connection open
    // and the name would otherwise stay held.
    if (!dbus_attach_main_loop(connection)) {
        if (error != nullptr)
            dbus_set_error(error, DBUS_ERROR_NO_MEMORY, "Cannot attach to the main loop");
        if (name != nullptr)
            dbus_bus_release_name(connection, name, nullptr);
        dbus_connection_unref(connection);
        return nullptr;
    }
    return connection;
}

bool dbus_set_disconnect_function(DBusConnection* connection, DBusWatchFunction function,
    void* userData, DBusDestroyFunction destroy)
{
    if (connection == nullptr)
        return false;
    // Otherwise libdbus would end the process when the shared bus connection drops.
    dbus_connection_set_exit_on_disconnect(connection, FALSE);
    auto* handler = new DisconnectHandler { function, userData, destroy };
    // libdbus did not take the record, so it is deleted here and destroy is not called; userData
    // stays with the caller.
    if (!dbus_connection_add_filter(connection, disconnectFilter, handler, freeDisconnectHandler)) {
        delete handler;
        return false;
    }
    return true;
}

void dbus_release_bus(DBusConnection* connection)
{
    if (connection == nullptr)
        return;
    dbus_detach_main_loop(connection);
    dbus_connection_unref(connection);
}

} // namespace dorovozez
