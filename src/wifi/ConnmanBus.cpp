/*
 * Owns the process-wide ConnMan bus context. It opens the system and session buses, takes the UI
 * name on the session bus, and watches the ConnMan service name on the system bus, so that its
 * owner's arrival and departure reach the two callbacks given to connman_bus_open. Other modules
 * get the system connection and the current owner from here, and the agent uses
 * connman_bus_from_connman to accept calls only from that owner. A second open while the context
 * exists returns 0 and keeps the first callbacks.
 */
#include "wifi/ConnmanBus.h"

#include "wifi/ConnmanNames.h"
#include "wifi/DBusBus.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace dorovozez {

namespace {

struct BusContext {
    DBusConnection* system = nullptr;
    DBusConnection* session = nullptr;
    unsigned connmanWatch = 0;
    connman_notify_cb appeared = nullptr;
    connman_notify_cb vanished = nullptr;
    void* userData = nullptr;
};

BusContext* context = nullptr;

// Registered with the watch without user data, these look up the context when called and do
// nothing once it is cleared.
void connmanAppeared(DBusConnection*, void*)
{
    if (context != nullptr && context->appeared != nullptr)
        context->appeared(context->userData);
}

void connmanVanished(DBusConnection*, void*)
{
    if (context != nullptr && context->vanished != nullptr)
        context->vanished(context->userData);
}

void releaseSession(DBusConnection* session)
{
    dbus_bus_release_name(session, connman::UiName, nullptr);
    dbus_release_bus(session);
}

} // namespace

int connman_bus_open(connman_notify_cb appeared, connman_notify_cb vanished, void* userData)
{
    if (context != nullptr)
        return 0;
    if (appeared == nullptr || vanished == nullptr)
        return -EINVAL;

    DBusError error;
    dbus_error_init(&error);
    DBusConnection* system = dbus_setup_bus(DBUS_BUS_SYSTEM, nullptr, &error);
    dbus_error_free(&error);
    if (system == nullptr)
        return -ENOMEM;
    DBusConnection* session = dbus_setup_bus(DBUS_BUS_SESSION, nullptr, &error);
    dbus_error_free(&error);
    if (session == nullptr) {
        dbus_release_bus(system);
        return -ENOMEM;
    }
    // When the name cannot be taken, both connections are released and -EALREADY is returned,
    // leaving no context behind.
    if (!dbus_request_name(session, connman::UiName, &error)) {
        if (dbus_error_is_set(&error))
            std::printf("Error: %s\n", error.message);
        std::fflush(stdout);
        dbus_error_free(&error);
        dbus_release_bus(session);
        dbus_release_bus(system);
        return -EALREADY;
    }

    context = new BusContext;
    context->system = system;
    context->session = session;
    context->appeared = appeared;
    context->vanished = vanished;
    context->userData = userData;
    // `context` is fully assigned before the watch is added, because the watch callbacks reach the
    // caller's callbacks only through it.
    context->connmanWatch = dbus_add_service_watch(
        system, connman::Service, connmanAppeared, connmanVanished, nullptr, nullptr);
    if (context->connmanWatch == 0) {
        delete context;
        context = nullptr;
        releaseSession(session);
        dbus_release_bus(system);
        return -EINVAL;
    }
    return 0;
}

void connman_bus_close()
{
    if (context == nullptr)
        return;
    BusContext* closing = context;
    // Cleared first, so that any watch callback fired during teardown finds no context and calls
    // nothing.
    context = nullptr;
    dbus_remove_watch(closing->system, closing->connmanWatch);
    releaseSession(closing->session);
    dbus_release_bus(closing->system);
    delete closing;
}

DBusConnection* connman_bus_connection() { return context != nullptr ? context->system : nullptr; }

const char* connman_bus_owner()
{
    if (context == nullptr)
        return nullptr;
    return dbus_name_owner(context->system, connman::Service);
}

// False when ConnMan has no owner, when the message has no sender, or when the two names differ.
bool connman_bus_from_connman(DBusMessage* message)
{
    const char* owner = connman_bus_owner();
    const char* sender = dbus_message_get_sender(message);
    return owner != nullptr && sender != nullptr && std::strcmp(owner, sender) == 0;
}

} // namespace dorovozez
