// Runs a libdbus connection on the GLib main loop of the GUI thread.
//
// Every file descriptor libdbus wants watched becomes a GLib I/O watch, every
// libdbus timeout a GLib timeout, and incoming messages are dispatched from
// an idle source, so replies, signals and method calls all arrive as main-loop
// events. Attaching is counted: a connection used for two purposes (the same
// bus opened twice) is attached once and detached by its last user.
#pragma once

#include <dbus/dbus.h>

namespace dorovozez {

// Attaches the connection to the default main context. Returns false when
// libdbus could not store the attachment (out of memory).
bool dbus_attach_main_loop(DBusConnection* connection);

// Undoes one attachment; the last one removes every GLib source of the
// connection. Shared bus connections outlive their users inside libdbus, so
// they must not keep sources that point at them.
void dbus_detach_main_loop(DBusConnection* connection);

} // namespace dorovozez
