// Exported D-Bus objects: interfaces described by method, signal and property
// tables, answered on the main loop.
//
// The first interface registered on a path registers the path with libdbus
// and adds the introspection and properties interfaces; the object goes with
// its last interface. A method call is handed to the table entry whose
// interface, member and complete input signature match; anything else is
// left to libdbus, which answers it with UnknownMethod. Entries marked
// experimental exist only when GDBUS_EXPERIMENTAL is "1".
//
// Also the helpers that send messages, replies and errors.
#pragma once

#include <dbus/dbus.h>

namespace dorovozez {

struct DBusPropertyTable;

// Returns the reply to send, or null when the method is asynchronous and
// keeps the message to answer later (or when nothing is to be sent).
using DBusMethodFunction
    = DBusMessage* (*)(DBusConnection* connection, DBusMessage* message, void* userData);
using DBusDestroyFunction = void (*)(void* userData);
// Appends the property's value (the bare value, not a variant) to the iterator.
using DBusPropertyGetter
    = bool (*)(const DBusPropertyTable* property, DBusMessageIter* iter, void* userData);
// Takes the new value from the iterator (positioned inside the variant);
// returns the error reply to send, or null on success.
using DBusPropertySetter = DBusMessage* (*)(const DBusPropertyTable* property, DBusMessage* message,
    DBusMessageIter* value, void* userData);
using DBusPropertyExists = bool (*)(const DBusPropertyTable* property, void* userData);

enum : unsigned {
    DBusMethodDeprecated = 1,
    DBusMethodNoReply = 2,
    DBusMethodAsync = 4,
    DBusMethodExperimental = 8,
};

enum : unsigned {
    DBusSignalDeprecated = 1,
    DBusSignalExperimental = 2,
};

enum : unsigned {
    DBusPropertyDeprecated = 1,
    DBusPropertyExperimental = 2,
};

// One argument; a list ends with an entry whose name is null.
struct DBusArgInfo {
    const char* name;
    const char* signature;
};

// Tables end with an entry whose name is null.
struct DBusMethodTable {
    const char* name;
    DBusMethodFunction function;
    unsigned flags;
    unsigned privilege; // 0: anyone; no privilege table exists, so others run at once too
    const DBusArgInfo* inArgs;
    const DBusArgInfo* outArgs;
};

struct DBusSignalTable {
    const char* name;
    unsigned flags;
    const DBusArgInfo* args;
};

struct DBusPropertyTable {
    const char* name;
    const char* type;
    DBusPropertyGetter get;
    DBusPropertySetter set; // null: read only
    DBusPropertyExists exists; // null: always there
    unsigned flags;
};

// True when GDBUS_EXPERIMENTAL is exactly "1".
bool dbus_experimental_enabled();

bool dbus_register_interface(DBusConnection* connection, const char* path, const char* name,
    const DBusMethodTable* methods, const DBusSignalTable* signals,
    const DBusPropertyTable* properties, void* userData, DBusDestroyFunction destroy);
bool dbus_unregister_interface(DBusConnection* connection, const char* path, const char* name);

// The introspection text of an exported path, built on first use and kept
// until its interfaces change; null when nothing is exported there.
const char* dbus_introspection_text(DBusConnection* connection, const char* path);

// Sends the message and drops it; no reply is awaited.
bool dbus_send_message(DBusConnection* connection, DBusMessage* message);
// Method return to `message` with the given arguments (libdbus varargs,
// ending with DBUS_TYPE_INVALID).
bool dbus_send_reply(DBusConnection* connection, DBusMessage* message, int type, ...);
// Error reply with a printf-style message.
DBusMessage* dbus_create_error(DBusMessage* message, const char* name, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
bool dbus_send_error(DBusConnection* connection, DBusMessage* message, const char* name,
    const char* format, ...) __attribute__((format(printf, 4, 5)));

} // namespace dorovozez
