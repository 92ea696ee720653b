/*
 * Keeps every signal watch and service watch in one process-wide list, plus one NameRecord per
 * connection and well-known name that learns the name's owner from a GetNameOwner lookup and then
 * from NameOwnerChanged signals. A single filter per connection, installed with the first watch or
 * record on it, first updates owners and then hands each signal to the matching signal watches.
 * Match rules are counted per connection and rule text, so the bus gets AddMatch once and
 * RemoveMatch only when the last user goes. Callbacks may remove watches while they run, so every
 * loop that calls out first collects ids and looks each one up again.
 */
#include "wifi/DBusWatch.h"

#include <glib.h>

#include <algorithm>
#include <cstring>
#include <list>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace dorovozez {

namespace {

const char* const busName = DBUS_SERVICE_DBUS;
const char* const busPath = DBUS_PATH_DBUS;
const char* const busInterface = DBUS_INTERFACE_DBUS;

// Who owns one well-known name, learnt from GetNameOwner and NameOwnerChanged.
struct NameRecord {
    DBusConnection* connection = nullptr;
    std::string name;
    std::string owner; // empty: no owner
    // Number of watches that point at this record; releaseName frees the record when it reaches
    // zero.
    int users = 0;
    // NameOwnerChanged rule with arg0 set to the name, so the bus sends only this name's changes.
    std::string rule;
    // Pending GetNameOwner call; null once answered, cancelled, or when sending failed.
    DBusPendingCall* lookup = nullptr;
};

struct Watch {
    unsigned id = 0;
    DBusConnection* connection = nullptr;
    std::string rule;
    std::string sender;
    std::string path;
    std::string interface;
    std::string member;
    NameRecord* nameRecord = nullptr; // sender's owner, or the watched name
    // Service watches have no rule and no signal callback; messageFilter skips them and setOwner
    // calls only them.
    bool serviceWatch = false;
    DBusSignalFunction signal = nullptr;
    DBusWatchFunction connect = nullptr;
    DBusWatchFunction disconnect = nullptr;
    void* userData = nullptr;
    DBusDestroyFunction destroy = nullptr;
};

std::list<std::unique_ptr<Watch>> watches;
std::list<std::unique_ptr<NameRecord>> names;
// Users of each rule per connection; an entry exists only while its count is above zero.
std::map<std::pair<DBusConnection*, std::string>, int> ruleUsers;
// Connections on which messageFilter is installed, so it is added once and removed once.
std::vector<DBusConnection*> filteredConnections;
// Starts at 1 because 0 is the failure result of the add functions.
unsigned nextWatchId = 1;

DBusHandlerResult messageFilter(DBusConnection* connection, DBusMessage* message, void*);

// If dbus_connection_add_filter fails the connection is not recorded, so the next watch on it
// tries again.
void ensureFilter(DBusConnection* connection)
{
    if (std::find(filteredConnections.begin(), filteredConnections.end(), connection)
        != filteredConnections.end())
        return;
    if (dbus_connection_add_filter(connection, messageFilter, nullptr, nullptr))
        filteredConnections.push_back(connection);
}

// The filter stays while any watch or name record still uses the connection.
void dropFilterIfUnused(DBusConnection* connection)
{
    for (const auto& watch : watches) {
        if (watch->connection == connection)
            return;
    }
    for (const auto& record : names) {
        if (record->connection == connection)
            return;
    }
    auto it = std::find(filteredConnections.begin(), filteredConnections.end(), connection);
    if (it == filteredConnections.end())
        return;
    dbus_connection_remove_filter(connection, messageFilter, nullptr);
    filteredConnections.erase(it);
}

void addRule(DBusConnection* connection, const std::string& rule)
{
    // Only the first user sends AddMatch; two watches with the same rule take the count from 0 to
    // 1 to 2 with one AddMatch.
    if (ruleUsers[{ connection, rule }]++ == 0)
        dbus_bus_add_match(connection, rule.c_str(), nullptr); // no error: not blocking
}

void removeRule(DBusConnection* connection, const std::string& rule)
{
    auto it = ruleUsers.find({ connection, rule });
    if (it == ruleUsers.end())
        return;
    // RemoveMatch is sent only when the count reaches zero, and skipped once the connection is no
    // longer connected.
    if (--it->second == 0) {
        ruleUsers.erase(it);
        if (dbus_connection_get_is_connected(connection))
            dbus_bus_remove_match(connection, rule.c_str(), nullptr);
    }
}

Watch* findWatch(unsigned id)
{
    for (const auto& watch : watches) {
        if (watch->id == id)
            return watch.get();
    }
    return nullptr;
}

NameRecord* findName(DBusConnection* connection, const char* name)
{
    for (const auto& record : names) {
        if (record->connection == connection && record->name == name)
            return record.get();
    }
    return nullptr;
}

// Ids rather than pointers, because a callback may free any watch.
std::vector<unsigned> serviceWatchIds(NameRecord* record)
{
    std::vector<unsigned> ids;
    for (const auto& watch : watches) {
        if (watch->serviceWatch && watch->nameRecord == record)
            ids.push_back(watch->id);
    }
    return ids;
}

// Applies a new owner and tells the service watches of the name. A change
// from one owner straight to another is a vanishing and an appearing.
void setOwner(NameRecord* record, const std::string& owner)
{
    // No change, including empty to empty, reports nothing.
    if (record->owner == owner)
        return;
    const bool hadOwner = !record->owner.empty();
    record->owner = owner;
    // Kept in a local because a callback that removes the last watch of this record frees the
    // record.
    DBusConnection* connection = record->connection;
    const std::vector<unsigned> ids = serviceWatchIds(record);
    // A callback may remove any watch, even the last one of this record;
    // each id is looked up again before its call.
    if (hadOwner) {
        for (unsigned id : ids) {
            Watch* watch = findWatch(id);
            if (watch != nullptr && watch->disconnect != nullptr)
                watch->disconnect(connection, watch->userData);
        }
    }
    if (!owner.empty()) {
        for (unsigned id : ids) {
            Watch* watch = findWatch(id);
            if (watch != nullptr && watch->connect != nullptr)
                watch->connect(connection, watch->userData);
        }
    }
}

void lookupReplied(DBusPendingCall* call, void* data)
{
    auto* record = static_cast<NameRecord*>(data);
    DBusMessage* reply = dbus_pending_call_steal_reply(call);
    // Drops the record's own reference taken by dbus_connection_send_with_reply; a missing reply
    // leaves the owner as it was.
    dbus_pending_call_unref(record->lookup);
    record->lookup = nullptr;
    if (reply == nullptr)
        return;
    const char* owner = nullptr;
    std::string newOwner;
    // An error reply, such as for a name with no owner, leaves newOwner empty, so the name counts
    // as unowned.
    if (dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_METHOD_RETURN
        && dbus_message_get_args(reply, nullptr, DBUS_TYPE_STRING, &owner, DBUS_TYPE_INVALID))
        newOwner = owner;
    dbus_message_unref(reply);
    // The reply is the state at the time of the lookup; every later change
    // arrives after it as NameOwnerChanged.
    setOwner(record, newOwner);
}

void startLookup(NameRecord* record)
{
    DBusMessage* call
        = dbus_message_new_method_call(busName, busPath, busInterface, "GetNameOwner");
    // On any failure here the owner stays empty until a NameOwnerChanged signal arrives.
    if (call == nullptr)
        return;
    const char* name = record->name.c_str();
    dbus_message_append_args(call, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID);
    // The pending call can be null even when sending returns true, so the notify is set only when
    // one exists.
    if (dbus_connection_send_with_reply(record->connection, call, &record->lookup, -1)
        && record->lookup != nullptr)
        dbus_pending_call_set_notify(record->lookup, lookupReplied, record, nullptr);
    dbus_message_unref(call);
}

NameRecord* useName(DBusConnection* connection, const char* name)
{
    // A name already followed just gains a user; its owner is already known or being looked up.
    NameRecord* record = findName(connection, name);
    if (record != nullptr) {
        ++record->users;
        return record;
    }
    auto created = std::make_unique<NameRecord>();
    created->connection = connection;
    created->name = name;
    created->users = 1;
    // For example
    // type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',interface='org.freedesktop.DBus',member='NameOwnerChanged',arg0='net.connman'.
    created->rule = dbus_match_rule(busName, busPath, busInterface, "NameOwnerChanged", name);
    record = created.get();
    names.push_back(std::move(created));
    ensureFilter(connection);
    addRule(connection, record->rule);
    startLookup(record);
    return record;
}

void releaseName(NameRecord* record)
{
    if (--record->users > 0)
        return;
    // Cancelled before the record is freed, so lookupReplied never receives a freed record.
    if (record->lookup != nullptr) {
        dbus_pending_call_cancel(record->lookup);
        dbus_pending_call_unref(record->lookup);
        record->lookup = nullptr;
    }
    removeRule(record->connection, record->rule);
    names.remove_if([record](const std::unique_ptr<NameRecord>& r) { return r.get() == record; });
}

bool isWellKnown(const std::string& name)
{
    // ":1.42" is a unique name and "net.connman" is well known; the bus's own name is compared
    // literally like a unique name.
    return !name.empty() && name[0] != ':' && name != busName;
}

void handleNameOwnerChanged(DBusConnection* connection, DBusMessage* message)
{
    const char* sender = dbus_message_get_sender(message);
    // Only the bus itself may report owner changes; the same signal from anyone else is ignored
    // here.
    if (sender == nullptr || std::strcmp(sender, busName) != 0
        || !dbus_message_is_signal(message, busInterface, "NameOwnerChanged"))
        return;
    const char* name = nullptr;
    const char* oldOwner = nullptr;
    const char* newOwner = nullptr;
    if (!dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING,
            &oldOwner, DBUS_TYPE_STRING, &newOwner, DBUS_TYPE_INVALID))
        return;
    NameRecord* record = findName(connection, name);
    if (record != nullptr)
        setOwner(record, newOwner);
}

bool fieldMatches(const std::string& wanted, const char* actual)
{
    // An empty wanted field matches anything, even a message without that field.
    return wanted.empty() || (actual != nullptr && wanted == actual);
}

bool senderMatches(const Watch* watch, const char* sender)
{
    if (watch->sender.empty())
        return true;
    if (sender == nullptr)
        return false;
    // Signals carry the sender's unique name, so a well-known sender is matched through its
    // current owner: owner ":1.9" lets signals from ":1.9" through; with no known owner nothing
    // passes.
    if (watch->nameRecord != nullptr)
        return !watch->nameRecord->owner.empty() && watch->nameRecord->owner == sender;
    return watch->sender == sender;
}

DBusHandlerResult messageFilter(DBusConnection* connection, DBusMessage* message, void*)
{
    // Runs for every signal on the connection and always returns NOT_YET_HANDLED, so other filters
    // and handlers still see the message.
    if (dbus_message_get_type(message) != DBUS_MESSAGE_TYPE_SIGNAL)
        return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    // Owners are updated before dispatch, so a watch on NameOwnerChanged already sees the new
    // owner.
    handleNameOwnerChanged(connection, message);

    // Snapshot of ids: watches added by a callback are not called for this message.
    std::vector<unsigned> ids;
    for (const auto& watch : watches) {
        if (watch->connection == connection && !watch->serviceWatch && watch->signal != nullptr)
            ids.push_back(watch->id);
    }
    const char* sender = dbus_message_get_sender(message);
    for (unsigned id : ids) {
        Watch* watch = findWatch(id);
        if (watch == nullptr || !senderMatches(watch, sender)
            || !fieldMatches(watch->path, dbus_message_get_path(message))
            || !fieldMatches(watch->interface, dbus_message_get_interface(message))
            || !fieldMatches(watch->member, dbus_message_get_member(message)))
            continue;
        // A false return removes the watch right after its call.
        if (!watch->signal(connection, message, watch->userData))
            dbus_remove_watch(connection, id);
    }
    return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
}

gboolean reportKnownOwner(gpointer data)
{
    // The watch may have been removed, or the owner lost, since the idle call was queued.
    Watch* watch = findWatch(GPOINTER_TO_UINT(data));
    if (watch != nullptr && watch->nameRecord != nullptr && !watch->nameRecord->owner.empty()
        && watch->connect != nullptr)
        watch->connect(watch->connection, watch->userData);
    return G_SOURCE_REMOVE;
}

} // namespace

std::string dbus_match_rule(const char* sender, const char* path, const char* interface,
    const char* member, const char* argument)
{
    char rule[1024];
    // g_snprintf returns the length it wanted, so length can pass the buffer size; min keeps the
    // remaining size from going below zero.
    int length = g_snprintf(rule, sizeof rule, "type='signal'");
    const std::pair<const char*, const char*> fields[] = { { "sender", sender }, { "path", path },
        { "interface", interface }, { "member", member }, { "arg0", argument } };
    for (const auto& field : fields) {
        if (field.second == nullptr)
            continue;
        length += g_snprintf(rule + length, sizeof rule - std::min<size_t>(length, sizeof rule),
            ",%s='%s'", field.first, field.second);
        // A rule that would need 1024 bytes or more gives an empty string, which the callers treat
        // as failure.
        if (length >= static_cast<int>(sizeof rule))
            return std::string();
    }
    return rule;
}

unsigned dbus_add_signal_watch(DBusConnection* connection, const char* sender, const char* path,
    const char* interface, const char* member, DBusSignalFunction function, void* userData,
    DBusDestroyFunction destroy)
{
    // A null connection or callback, or a rule that does not fit, gives id 0 and changes nothing.
    if (connection == nullptr || function == nullptr)
        return 0;
    const std::string rule = dbus_match_rule(sender, path, interface, member, nullptr);
    if (rule.empty())
        return 0;
    auto watch = std::make_unique<Watch>();
    watch->id = nextWatchId++;
    watch->connection = connection;
    watch->rule = rule;
    watch->sender = sender != nullptr ? sender : "";
    watch->path = path != nullptr ? path : "";
    watch->interface = interface != nullptr ? interface : "";
    watch->member = member != nullptr ? member : "";
    watch->signal = function;
    watch->userData = userData;
    watch->destroy = destroy;
    ensureFilter(connection);
    addRule(connection, rule);
    // Only well-known senders need an owner record; unique names are compared as they stand.
    if (isWellKnown(watch->sender))
        watch->nameRecord = useName(connection, sender);
    const unsigned id = watch->id;
    watches.push_back(std::move(watch));
    return id;
}

unsigned dbus_add_service_watch(DBusConnection* connection, const char* name,
    DBusWatchFunction connect, DBusWatchFunction disconnect, void* userData,
    DBusDestroyFunction destroy)
{
    // An invalid bus name gives 0; the watch relies on the NameRecord's rule instead of one of its
    // own.
    if (connection == nullptr || name == nullptr || !dbus_validate_bus_name(name, nullptr))
        return 0;
    auto watch = std::make_unique<Watch>();
    watch->id = nextWatchId++;
    watch->connection = connection;
    watch->serviceWatch = true;
    watch->connect = connect;
    watch->disconnect = disconnect;
    watch->userData = userData;
    watch->destroy = destroy;
    const unsigned id = watch->id;
    Watch* added = watch.get();
    watches.push_back(std::move(watch));
    // Checked before useName, since a record created now starts unowned and its lookup will report
    // the owner through setOwner.
    const bool ownerKnown = dbus_name_owner(connection, name) != nullptr;
    added->nameRecord = useName(connection, name);
    // A name already followed for another watch reports no change, so the
    // new watch hears of the present owner from the main loop, as it would
    // from a fresh lookup.
    if (ownerKnown)
        g_idle_add(reportKnownOwner, GUINT_TO_POINTER(id));
    return id;
}

bool dbus_remove_watch(DBusConnection* connection, unsigned id)
{
    // The id must belong to the given connection; otherwise nothing is removed.
    auto it = std::find_if(watches.begin(), watches.end(), [&](const std::unique_ptr<Watch>& w) {
        return w->id == id && w->connection == connection;
    });
    if (it == watches.end())
        return false;
    // Taken out of the list before any callback, so destroy cannot reach the watch being removed.
    std::unique_ptr<Watch> watch = std::move(*it);
    watches.erase(it);
    if (!watch->rule.empty())
        removeRule(connection, watch->rule);
    if (watch->nameRecord != nullptr)
        releaseName(watch->nameRecord);
    if (watch->destroy != nullptr)
        watch->destroy(watch->userData);
    // Last, after the name record is released, so the filter goes only when nothing on the
    // connection remains.
    dropFilterIfUnused(connection);
    return true;
}

const char* dbus_name_owner(DBusConnection* connection, const char* name)
{
    if (connection == nullptr || name == nullptr)
        return nullptr;
    // Answers from what the watches have learnt, without asking the bus; the pointer lasts until
    // the owner changes or the record is freed.
    NameRecord* record = findName(connection, name);
    if (record == nullptr || record->owner.empty())
        return nullptr;
    return record->owner.c_str();
}

} // namespace dorovozez
