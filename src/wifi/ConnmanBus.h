// The ConnMan client's bus context: the system-bus connection all ConnMan
// traffic uses, the session-bus connection that holds the name
// "net.connman.ConnmanUI", and the watch on the owner of "net.connman".
//
// One process-wide context; results are 0 or a negative errno value.
#pragma once

#include "wifi/ConnmanTypes.h"

#include <dbus/dbus.h>

namespace dorovozez {

// Opens both buses, takes "net.connman.ConnmanUI" on the session bus and
// starts watching "net.connman". 0 at once when already open; -EINVAL when a
// callback is missing or the watch cannot be installed; -ENOMEM when a bus
// cannot be opened; -EALREADY when the name is taken ("Error: <message>" on
// standard output when the bus gave a reason).
int connman_bus_open(connman_notify_cb appeared, connman_notify_cb vanished, void* userData);

// Removes the watch, gives the name back and drops both connections.
void connman_bus_close();

// The system connection, or null when the bus is not open.
DBusConnection* connman_bus_connection();

// The unique bus name that owns "net.connman" now, or null when ConnMan is
// not running (or the bus is not open). Requests and signals are trusted
// only from this name.
const char* connman_bus_owner();

// True when the message was sent by the current owner of "net.connman".
bool connman_bus_from_connman(DBusMessage* message);

} // namespace dorovozez
