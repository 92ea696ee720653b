// Waits for a well-known name of the session bus to have no owner.
//
// The ConnMan client holds "net.connman.ConnmanUI" on the session bus and
// will not start while another program holds it. That program may leave at
// any time; this watch tells when, so the start can be tried again. Created
// before the name is requested, it also sees an owner that leaves between
// the refusal and the first look-up: the bus handles our messages in order.
#pragma once

#include <dbus/dbus.h>

#include <functional>
#include <string>

namespace dorovozez {

class SessionNameWait {
public:
    // Calls `freed` from the main loop each time `name` loses its owner
    // (also when it passes straight to another owner). Never calls it when
    // the session bus cannot be reached.
    SessionNameWait(const std::string& name, std::function<void()> freed);
    ~SessionNameWait();
    SessionNameWait(const SessionNameWait&) = delete;
    SessionNameWait& operator=(const SessionNameWait&) = delete;

private:
    static void ownerLeft(DBusConnection* connection, void* userData);

    std::function<void()> freed;
    DBusConnection* session = nullptr;
    unsigned watch = 0;
};

} // namespace dorovozez
