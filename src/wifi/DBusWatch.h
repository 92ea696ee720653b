// Signal watches and bus-name watches on a connection.
//
// A signal watch asks the bus for the signals that match its rule and hands
// each matching signal to its callback. A watch on a well-known name (such
// as "net.connman") also follows who owns that name, and a signal is passed
// on only when it comes from the current owner: the bus delivers signals sent
// straight to us whatever the rule says, so the sender is checked here. A
// service watch reports an owner appearing and vanishing. Watches with the
// same rule share its registration with the bus.
#pragma once

#include "wifi/DBusObject.h"

#include <dbus/dbus.h>

#include <string>

namespace dorovozez {

// Returns false to have the watch removed.
using DBusSignalFunction
    = bool (*)(DBusConnection* connection, DBusMessage* message, void* userData);
using DBusWatchFunction = void (*)(DBusConnection* connection, void* userData);

// The match rule of a watch, as sent to the bus: "type='signal'" and, for
// each field given, ",sender='...'", ",path='...'", ",interface='...'",
// ",member='...'", ",arg0='...'". Empty when it does not fit 1024 bytes.
std::string dbus_match_rule(const char* sender, const char* path, const char* interface,
    const char* member, const char* argument);

// Returns the watch id, 0 on failure. Any field may be null (matches all).
unsigned dbus_add_signal_watch(DBusConnection* connection, const char* sender, const char* path,
    const char* interface, const char* member, DBusSignalFunction function, void* userData,
    DBusDestroyFunction destroy);

// Calls connect when `name` gets an owner (also right after the first
// lookup when it already has one) and disconnect when it loses it.
unsigned dbus_add_service_watch(DBusConnection* connection, const char* name,
    DBusWatchFunction connect, DBusWatchFunction disconnect, void* userData,
    DBusDestroyFunction destroy);

bool dbus_remove_watch(DBusConnection* connection, unsigned id);

// The unique name that currently owns `name` as far as the watches on this
// connection know, or null when nobody owns it or nothing watches it.
const char* dbus_name_owner(DBusConnection* connection, const char* name);

} // namespace dorovozez
