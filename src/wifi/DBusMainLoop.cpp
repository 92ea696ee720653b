/*
 * Maps libdbus's watch, timeout and dispatch-status hooks onto GLib sources in the default
 * context. Each attached connection carries one Attachment in a process-wide data slot. Watch and
 * timeout records are stored on the libdbus objects through their set_data calls, so when libdbus
 * drops or replaces that data, the record and its GLib source go away with it. I/O watches only
 * read; dispatching is deferred to a single idle source per connection, which drains the whole
 * incoming queue. Both the dispatch-status callback and the watch handler can queue that idle
 * source.
 */
#include "wifi/DBusMainLoop.h"

#include <glib.h>

namespace dorovozez {

namespace {

// libdbus counts references on this slot: a connection's first attachment keeps one reference and
// its last detach releases it, and libdbus resets the index to -1 when the count reaches zero.
dbus_int32_t attachmentSlot = -1;

// users is the number of attach calls not yet matched by a detach; dispatchSource is the pending
// idle source, 0 when none is queued.
struct Attachment {
    DBusConnection* connection = nullptr;
    int users = 0;
    guint dispatchSource = 0;
};

// The connection is kept so the handler can check the dispatch status after reading; source is 0
// while the watch is disabled.
struct WatchSource {
    DBusWatch* watch = nullptr;
    DBusConnection* connection = nullptr;
    guint source = 0;
};

struct TimeoutSource {
    DBusTimeout* timeout = nullptr;
    guint source = 0;
};

gboolean dispatchPending(gpointer data)
{
    auto* attachment = static_cast<Attachment*>(data);
    // Cleared before dispatching, so a status change raised during the drain can queue a fresh
    // idle source.
    attachment->dispatchSource = 0;
    DBusConnection* connection = dbus_connection_ref(attachment->connection);
    // A handler may detach the connection; the reference keeps it valid until
    // the queue is drained.
    while (dbus_connection_get_is_connected(connection)
        && dbus_connection_dispatch(connection) == DBUS_DISPATCH_DATA_REMAINS) { }
    dbus_connection_unref(connection);
    return G_SOURCE_REMOVE;
}

// At most one idle source per connection: requests made while one is pending are merged into it.
void queueDispatch(Attachment* attachment)
{
    if (attachment->dispatchSource != 0)
        return;
    attachment->dispatchSource = g_idle_add(dispatchPending, attachment);
}

void dispatchStatusChanged(DBusConnection* connection, DBusDispatchStatus status, void* data)
{
    // Only queues the drain; the dispatching itself runs later from the idle source, never inside
    // this callback.
    if (status == DBUS_DISPATCH_DATA_REMAINS && dbus_connection_get_is_connected(connection))
        queueDispatch(static_cast<Attachment*>(data));
}

gboolean watchReady(GIOChannel*, GIOCondition condition, gpointer data)
{
    auto* watchSource = static_cast<WatchSource*>(data);
    // Translates GLib's poll conditions into libdbus watch flags, e.g. G_IO_IN|G_IO_HUP becomes
    // READABLE|HANGUP.
    unsigned int flags = 0;
    if (condition & G_IO_IN)
        flags |= DBUS_WATCH_READABLE;
    if (condition & G_IO_OUT)
        flags |= DBUS_WATCH_WRITABLE;
    if (condition & G_IO_HUP)
        flags |= DBUS_WATCH_HANGUP;
    if (condition & G_IO_ERR)
        flags |= DBUS_WATCH_ERROR;

    DBusConnection* connection = dbus_connection_ref(watchSource->connection);
    dbus_watch_handle(watchSource->watch, flags);
    // Messages may have been read; they are dispatched outside this handler.
    if (attachmentSlot >= 0
        && dbus_connection_get_dispatch_status(connection) == DBUS_DISPATCH_DATA_REMAINS) {
        auto* attachment
            = static_cast<Attachment*>(dbus_connection_get_data(connection, attachmentSlot));
        if (attachment != nullptr)
            queueDispatch(attachment);
    }
    dbus_connection_unref(connection);
    return G_SOURCE_CONTINUE;
}

void startWatchSource(WatchSource* watchSource)
{
    const unsigned int flags = dbus_watch_get_flags(watchSource->watch);
    // Hang-up and error are always requested; input and output only as the watch's flags ask.
    int condition = G_IO_HUP | G_IO_ERR;
    if (flags & DBUS_WATCH_READABLE)
        condition |= G_IO_IN;
    if (flags & DBUS_WATCH_WRITABLE)
        condition |= G_IO_OUT;
    GIOChannel* channel = g_io_channel_unix_new(dbus_watch_get_unix_fd(watchSource->watch));
    watchSource->source
        = g_io_add_watch(channel, static_cast<GIOCondition>(condition), watchReady, watchSource);
    // The GLib watch holds its own reference to the channel, and a channel from
    // g_io_channel_unix_new does not close the descriptor, which stays libdbus's.
    g_io_channel_unref(channel);
}

void stopWatchSource(WatchSource* watchSource)
{
    if (watchSource->source != 0) {
        g_source_remove(watchSource->source);
        watchSource->source = 0;
    }
}

void freeWatchSource(void* data)
{
    auto* watchSource = static_cast<WatchSource*>(data);
    stopWatchSource(watchSource);
    delete watchSource;
}

// data is the Attachment given to set_watch_functions. A disabled watch gets a record but no GLib
// source until toggleWatch enables it.
dbus_bool_t addWatch(DBusWatch* watch, void* data)
{
    auto* watchSource = new WatchSource;
    watchSource->watch = watch;
    watchSource->connection = static_cast<Attachment*>(data)->connection;
    dbus_watch_set_data(watch, watchSource, freeWatchSource);
    if (dbus_watch_get_enabled(watch))
        startWatchSource(watchSource);
    return TRUE;
}

void removeWatch(DBusWatch* watch, void*)
{
    // Frees the WatchSource through its free function.
    dbus_watch_set_data(watch, nullptr, nullptr);
}

// The GLib condition is fixed when the source is created, so a toggle replaces the source, picking
// up any change in the readable and writable flags.
void toggleWatch(DBusWatch* watch, void*)
{
    auto* watchSource = static_cast<WatchSource*>(dbus_watch_get_data(watch));
    if (watchSource == nullptr)
        return;
    stopWatchSource(watchSource);
    if (dbus_watch_get_enabled(watch))
        startWatchSource(watchSource);
}

gboolean timeoutExpired(gpointer data)
{
    auto* timeoutSource = static_cast<TimeoutSource*>(data);
    // Handled once: libdbus re-arms the timeout through toggle when it wants
    // another expiry.
    timeoutSource->source = 0;
    dbus_timeout_handle(timeoutSource->timeout);
    return G_SOURCE_REMOVE;
}

void startTimeoutSource(TimeoutSource* timeoutSource)
{
    // libdbus gives the interval in milliseconds, as g_timeout_add expects.
    timeoutSource->source
        = g_timeout_add(static_cast<guint>(dbus_timeout_get_interval(timeoutSource->timeout)),
            timeoutExpired, timeoutSource);
}

void stopTimeoutSource(TimeoutSource* timeoutSource)
{
    if (timeoutSource->source != 0) {
        g_source_remove(timeoutSource->source);
        timeoutSource->source = 0;
    }
}

void freeTimeoutSource(void* data)
{
    auto* timeoutSource = static_cast<TimeoutSource*>(data);
    stopTimeoutSource(timeoutSource);
    delete timeoutSource;
}

// Same pattern as addWatch; a timeout needs no connection, so the attachment data goes unused.
dbus_bool_t addTimeout(DBusTimeout* timeout, void*)
{
    auto* timeoutSource = new TimeoutSource;
    timeoutSource->timeout = timeout;
    dbus_timeout_set_data(timeout, timeoutSource, freeTimeoutSource);
    if (dbus_timeout_get_enabled(timeout))
        startTimeoutSource(timeoutSource);
    return TRUE;
}

void removeTimeout(DBusTimeout* timeout, void*)
{
    dbus_timeout_set_data(timeout, nullptr, nullptr);
}

void toggleTimeout(DBusTimeout* timeout, void*)
{
    auto* timeoutSource = static_cast<TimeoutSource*>(dbus_timeout_get_data(timeout));
    if (timeoutSource == nullptr)
        return;
    stopTimeoutSource(timeoutSource);
    if (dbus_timeout_get_enabled(timeout))
        startTimeoutSource(timeoutSource);
}

// Free function of the slot, run when the data is cleared or the connection is finalised. Removing
// the pending idle source keeps it from firing on a deleted attachment.
void freeAttachment(void* data)
{
    auto* attachment = static_cast<Attachment*>(data);
    if (attachment->dispatchSource != 0)
        g_source_remove(attachment->dispatchSource);
    delete attachment;
}

} // namespace

bool dbus_attach_main_loop(DBusConnection* connection)
{
    // A slot reference is taken on every call; a repeat attach of the same connection gives it
    // back once users is raised.
    if (connection == nullptr || !dbus_connection_allocate_data_slot(&attachmentSlot))
        return false;
    auto* attachment
        = static_cast<Attachment*>(dbus_connection_get_data(connection, attachmentSlot));
    if (attachment != nullptr) {
        ++attachment->users;
        dbus_connection_free_data_slot(&attachmentSlot);
        return true;
    }
    attachment = new Attachment;
    attachment->connection = connection;
    attachment->users = 1;
    if (!dbus_connection_set_data(connection, attachmentSlot, attachment, freeAttachment)) {
        delete attachment;
        dbus_connection_free_data_slot(&attachmentSlot);
        return false;
    }
    // If either install fails, clearing the watch functions removes any watches added so far
    // through removeWatch, and clearing the slot data frees the attachment.
    if (!dbus_connection_set_watch_functions(
            connection, addWatch, removeWatch, toggleWatch, attachment, nullptr)
        || !dbus_connection_set_timeout_functions(
            connection, addTimeout, removeTimeout, toggleTimeout, attachment, nullptr)) {
        dbus_connection_set_watch_functions(
            connection, nullptr, nullptr, nullptr, nullptr, nullptr);
        dbus_connection_set_data(connection, attachmentSlot, nullptr, nullptr);
        dbus_connection_free_data_slot(&attachmentSlot);
        return false;
    }
    // Messages already queued before attachment would raise no status change, so the queue is
    // checked once here.
    dbus_connection_set_dispatch_status_function(
        connection, dispatchStatusChanged, attachment, nullptr);
    if (dbus_connection_get_dispatch_status(connection) == DBUS_DISPATCH_DATA_REMAINS)
        queueDispatch(attachment);
    return true;
}

void dbus_detach_main_loop(DBusConnection* connection)
{
    if (connection == nullptr || attachmentSlot < 0)
        return;
    auto* attachment
        = static_cast<Attachment*>(dbus_connection_get_data(connection, attachmentSlot));
    if (attachment == nullptr)
        return;
    // Only the last user tears down. The status callback is removed first, so no new idle source
    // can be queued while watches and timeouts are being removed.
    if (--attachment->users > 0)
        return;
    dbus_connection_set_dispatch_status_function(connection, nullptr, nullptr, nullptr);
    dbus_connection_set_watch_functions(connection, nullptr, nullptr, nullptr, nullptr, nullptr);
    dbus_connection_set_timeout_functions(connection, nullptr, nullptr, nullptr, nullptr, nullptr);
    // Frees the attachment and its pending dispatch.
    dbus_connection_set_data(connection, attachmentSlot, nullptr, nullptr);
    // Releases the slot reference held by this connection's attachment.
    dbus_connection_free_data_slot(&attachmentSlot);
}

} // namespace dorovozez
