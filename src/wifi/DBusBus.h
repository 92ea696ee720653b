// Connections to the system and session buses, attached to the main loop.
//
// The buses are the ones libdbus finds (DBUS_SYSTEM_BUS_ADDRESS,
// DBUS_SESSION_BUS_ADDRESS, else the standard addresses), so the desktop
// simulator and the tests run on private buses.
#pragma once

#include "wifi/DBusObject.h"
#include "wifi/DBusWatch.h"

#include <dbus/dbus.h>

namespace dorovozez {

// The shared connection of the bus, with `name` requested when given, on the
// main loop. Null on failure, with `error` filled.
DBusConnection* dbus_setup_bus(DBusBusType type, const char* name, DBusError* error);

// Requests the name without queueing; true only when we became its primary
// owner. Otherwise `error` names the bus name with "Name already in use",
// unless the bus itself reported an error.
bool dbus_request_name(DBusConnection* connection, const char* name, DBusError* error);

// Keeps the process alive when the bus goes away and calls `function` when
// libdbus reports the disconnection.
bool dbus_set_disconnect_function(DBusConnection* connection, DBusWatchFunction function,
    void* userData, DBusDestroyFunction destroy);

// Undoes dbus_setup_bus: detaches the connection from the main loop and
// drops our reference. libdbus keeps shared connections open for the rest of
// the process, so nothing of ours may stay attached to them.
void dbus_release_bus(DBusConnection* connection);

} // namespace dorovozez
