/*
 * Opens the session bus and puts a service watch with only a disconnect callback on the given
 * name, so each loss of its owner calls freed. The destructor removes that watch and then releases
 * the bus.
 */
#include "wifi/SessionNameWait.h"

#include "wifi/DBusBus.h"

#include <utility>

namespace dorovozez {

SessionNameWait::SessionNameWait(const std::string& name, std::function<void()> freedCb)
    : freed(std::move(freedCb))
{
    DBusError error;
    dbus_error_init(&error);
    // Errors are dropped; with no session bus nothing is watched and freed is never called.
    session = dbus_setup_bus(DBUS_BUS_SESSION, nullptr, &error);
    dbus_error_free(&error);
    if (session != nullptr)
        watch = dbus_add_service_watch(
            session, name.c_str(), nullptr, &SessionNameWait::ownerLeft, this, nullptr);
}

SessionNameWait::~SessionNameWait()
{
    if (session == nullptr)
        return;
    if (watch != 0)
        dbus_remove_watch(session, watch);
    dbus_release_bus(session);
}

void SessionNameWait::ownerLeft(DBusConnection*, void* userData)
{
    // userData is this object; the watch is removed in the destructor, before the object goes.
    static_cast<SessionNameWait*>(userData)->freed();
}

} // namespace dorovozez
