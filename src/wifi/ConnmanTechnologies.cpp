/*
 * Mirrors ConnMan's technologies into one process-wide registry of records keyed by object path,
 * and acts on them with SetProperty and Scan. technologies_start sends GetTechnologies; the first
 * reply, of any kind, subscribes TechnologyAdded and TechnologyRemoved and requests the list
 * again, and each later TechnologyAdded also asks for the list again. Each record watches its own
 * PropertyChanged signal; readProperty updates the fields and, for the five indexed properties,
 * schedules a notice through the matching PropertySlot, which later runs fireNotice or fireError.
 * Records and registered callbacks exist only between technologies_start and technologies_stop;
 * getters of an unknown path give null or false.
 */
#include "wifi/ConnmanTechnologies.h"

#include "wifi/ConnmanBus.h"
#include "wifi/ConnmanMessages.h"
#include "wifi/ConnmanNames.h"
#include "wifi/DBusWatch.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace dorovozez {

using namespace connman;

// Indexes into ConnmanTechnology::slots and propertyNames, so this order must match propertyNames;
// Name and Type have no index, and their changes are never reported.
enum TechnologyProperty {
    TECHNOLOGY_POWERED = 0,
    TECHNOLOGY_CONNECTED = 1,
    TECHNOLOGY_TETHERING = 2,
    TECHNOLOGY_TETHERING_IDENTIFIER = 3,
    TECHNOLOGY_TETHERING_PASSPHRASE = 4,
    TECHNOLOGY_PROPERTIES = 5, // also "none changed yet"
};

// One technology's cached properties plus the callbacks and calls bound to it; the slots and the
// pending Scan call hold pointers back to this record, so it is freed only through destroy.
struct ConnmanTechnology {
    std::string path;
    OptionalString name;
    OptionalString type;
    bool powered = false;
    bool connected = false;
    bool tethering = false;
    OptionalString tetheringIdentifier;
    OptionalString tetheringPassphrase;
    // Index of the most recent reported change; starts at the TECHNOLOGY_PROPERTIES sentinel.
    int lastChanged = TECHNOLOGY_PROPERTIES;
    unsigned propertyWatch = 0;
    // One per indexed property; findOrCreate sets each owner to this record and each index to its
    // position.
    PropertySlot slots[TECHNOLOGY_PROPERTIES];
    connman_property_cb propertyCb = nullptr;
    void* propertyData = nullptr;
    // Completion callback of the pending scan; each technology_scan replaces it, and it is cleared
    // before being called, so it runs at most once per reply.
    connman_notify_cb scanFinished = nullptr;
    DBusPendingCall* scan = nullptr;
    void* scanData = nullptr;
    connman_error_cb errorCb = nullptr;
    void* errorData = nullptr;
};

namespace {

// Property names as ConnMan spells them, in TechnologyProperty order; used both to send
// SetProperty and to name the property in callbacks.
const char* const propertyNames[TECHNOLOGY_PROPERTIES]
    = { "Powered", "Connected", "Tethering", "TetheringIdentifier", "TetheringPassphrase" };

struct Registry {
    DBusConnection* connection = nullptr;
    std::map<std::string, std::unique_ptr<ConnmanTechnology>> technologies;
    bool subscribed = false;
    // Set by the first GetTechnologies reply, so subscription is tried only once, even when it
    // fails.
    bool repliedOnce = false;
    unsigned addedWatch = 0;
    unsigned removedWatch = 0;
    DBusPendingCall* getTechnologies = nullptr;
    connman_technology_property_cb propertyCb = nullptr;
    void* propertyData = nullptr;
    connman_path_cb addedCb = nullptr;
    connman_path_cb removedCb = nullptr;
};

// Created by technologies_start and deleted by technologies_stop; handlers recheck it after
// running user callbacks, because one of those may have stopped the registry.
Registry* registry = nullptr;

ConnmanTechnology* find(const char* path)
{
    if (registry == nullptr || path == nullptr)
        return nullptr;
    auto it = registry->technologies.find(path);
    return it != registry->technologies.end() ? it->second.get() : nullptr;
}

// Runs the registry-wide callback first, then the technology's own; a technology without its own
// callback reports to neither, since changed schedules nothing for it and this returns early.
void fireNotice(PropertySlot* slot)
{
    auto* technology = static_cast<ConnmanTechnology*>(slot->owner);
    if (technology->propertyCb == nullptr)
        return;
    // Either callback may drop the record; copy what the second one needs.
    const std::string path = technology->path;
    const char* name = propertyNames[slot->index];
    if (registry != nullptr && registry->propertyCb != nullptr)
        registry->propertyCb(path.c_str(), name, registry->propertyData, technology);
    technology = find(path.c_str());
    if (technology != nullptr && technology->propertyCb != nullptr)
        technology->propertyCb(path.c_str(), name, technology->propertyData);
}

// Passes an error on the slot's property to the technology's error callback, always with code -1,
// when one is set.
void fireError(PropertySlot* slot)
{
    auto* technology = static_cast<ConnmanTechnology*>(slot->owner);
    if (technology->errorCb != nullptr)
        technology->errorCb(
            technology->path.c_str(), propertyNames[slot->index], -1, technology->errorData);
}

// Clears the slots and cancels the Scan before delete because both hold this record's pointer; the
// scan's finished callback is dropped without being called. Needs the registry still alive for its
// connection.
void destroy(ConnmanTechnology* technology)
{
    for (PropertySlot& slot : technology->slots)
        clear_slot(&slot);
    cancel_call(&technology->scan);
    if (technology->propertyWatch != 0)
        dbus_remove_watch(registry->connection, technology->propertyWatch);
    delete technology;
}

// Records the change, but schedules a notice only when the technology has its own property
// callback; otherwise the new value is stored silently.
void changed(ConnmanTechnology* technology, int index)
{
    technology->lastChanged = index;
    if (technology->propertyCb != nullptr)
        schedule_notice(&technology->slots[index]);
}

// Unknown names are ignored. Name and Type are stored without any notice; the other five schedule
// a notice through changed whenever their reader returns true.
void readProperty(ConnmanTechnology* technology, const char* name, DBusMessageIter* value)
{
    if (std::strcmp(name, "Name") == 0) {
        read_string(value, technology->name);
    } else if (std::strcmp(name, "Type") == 0) {
        read_string(value, technology->type);
    } else if (std::strcmp(name, "Powered") == 0) {
        if (read_bool(value, technology->powered))
            changed(technology, TECHNOLOGY_POWERED);
    } else if (std::strcmp(name, "Connected") == 0) {
        if (read_bool(value, technology->connected))
            changed(technology, TECHNOLOGY_CONNECTED);
    } else if (std::strcmp(name, "Tethering") == 0) {
        if (read_bool(value, technology->tethering))
            changed(technology, TECHNOLOGY_TETHERING);
    } else if (std::strcmp(name, "TetheringIdentifier") == 0) {
        if (read_string(value, technology->tetheringIdentifier))
            changed(technology, TECHNOLOGY_TETHERING_IDENTIFIER);
    } else if (std::strcmp(name, "TetheringPassphrase") == 0) {
        if (read_string(value, technology->tetheringPassphrase))
            changed(technology, TECHNOLOGY_TETHERING_PASSPHRASE);
    }
}

// PropertyChanged handler shared by every technology watch; routed by the message's object path,
// so a signal for a path no longer in the registry is dropped. Always returns true.
bool propertyChanged(DBusConnection*, DBusMessage* message, void*)
{
    const char* name = nullptr;
    DBusMessageIter value;
    ConnmanTechnology* technology = find(dbus_message_get_path(message));
    if (technology != nullptr && read_property_changed(message, &name, &value))
        readProperty(technology, name, &value);
    return true;
}

// Returns an existing record untouched; a new one gets its slots wired to fireNotice and fireError
// and its own PropertyChanged watch before being stored under path.
ConnmanTechnology* findOrCreate(const char* path)
{
    ConnmanTechnology* technology = find(path);
    if (technology != nullptr)
        return technology;
    auto created = std::make_unique<ConnmanTechnology>();
    created->path = path;
    for (int i = 0; i < TECHNOLOGY_PROPERTIES; ++i) {
        created->slots[i].owner = created.get();
        created->slots[i].index = i;
        created->slots[i].fire = fireNotice;
        created->slots[i].fireError = fireError;
    }
    // A zero watch id is kept as it is; destroy then skips the removal.
    created->propertyWatch = dbus_add_signal_watch(registry->connection, Service, path,
        TechnologyInterface, PropertyChanged, propertyChanged, nullptr, nullptr);
    technology = created.get();
    registry->technologies[path] = std::move(created);
    return technology;
}

// Adds or updates one technology from (path, properties) and reports it.
void addTechnology(const char* path, DBusMessageIter* properties)
{
    // Runs for new and already known paths alike, so the added callback fires again for every
    // technology that a later GetTechnologies reply lists.
    ConnmanTechnology* technology = findOrCreate(path);
    for_each_property(properties, [technology](const char* name, DBusMessageIter* value) {
        readProperty(technology, name, value);
    });
    const std::string added = path;
    if (registry->addedCb != nullptr)
        registry->addedCb(added.c_str());
}

void requestTechnologies();

// Adds the announced technology, then, while subscribed, asks for the whole list again; that
// request merges with any one still pending.
bool technologyAdded(DBusConnection*, DBusMessage* message, void*)
{
    if (registry == nullptr || !dbus_message_has_signature(message, "oa{sv}"))
        return true;
    DBusMessageIter iter;
    dbus_message_iter_init(message, &iter);
    const char* path = nullptr;
    dbus_message_iter_get_basic(&iter, &path);
    dbus_message_iter_next(&iter);
    addTechnology(path, &iter);
    // The added callback may have stopped the registry.
    if (registry != nullptr && registry->subscribed)
        requestTechnologies();
    return true;
}

// Malformed removals and unknown paths are ignored. The removed callback runs while the record
// still exists, so it can still read the technology through the getters.
bool technologyRemoved(DBusConnection*, DBusMessage* message, void*)
{
    const char* path = nullptr;
    if (registry == nullptr || !dbus_message_has_signature(message, "o")
        || !dbus_message_get_args(message, nullptr, DBUS_TYPE_OBJECT_PATH, &path, DBUS_TYPE_INVALID)
        || find(path) == nullptr)
        return true;
    const std::string removed = path;
    if (registry->removedCb != nullptr)
        registry->removedCb(removed.c_str());
    // The removed callback may have stopped the registry, which has then already destroyed the
    // record.
    if (registry == nullptr)
        return true;
    // Looked up afresh by the copied path, because the callback may have changed the map.
    auto it = registry->technologies.find(removed);
    if (it != registry->technologies.end()) {
        // Taken out of the map before destroy, so no lookup can find a record that is being torn
        // down.
        ConnmanTechnology* technology = it->second.release();
        registry->technologies.erase(it);
        destroy(technology);
    }
    return true;
}

// Watches both manager signals or neither: if the second watch fails, the first is removed and
// subscribed stays false.
void subscribe()
{
    registry->addedWatch = dbus_add_signal_watch(registry->connection, Service, ManagerPath,
        ManagerInterface, TechnologyAdded, technologyAdded, nullptr, nullptr);
    if (registry->addedWatch == 0)
        return;
    registry->removedWatch = dbus_add_signal_watch(registry->connection, Service, ManagerPath,
        ManagerInterface, TechnologyRemoved, technologyRemoved, nullptr, nullptr);
    if (registry->removedWatch == 0) {
        dbus_remove_watch(registry->connection, registry->addedWatch);
        registry->addedWatch = 0;
        return;
    }
    registry->subscribed = true;
}

// GetTechnologies reply: adds or updates each listed technology; an error or malformed reply lists
// nothing but still counts as the first reply.
void technologiesReplied(DBusPendingCall* call, void*)
{
    DBusMessage* reply = dbus_pending_call_steal_reply(call);
    // Cleared before any callback runs, so a requestTechnologies from inside one sends a new call
    // instead of being skipped.
    finish_call(&registry->getTechnologies);
    if (reply_has_signature(reply, "a(oa{sv})")) {
        DBusMessageIter iter;
        dbus_message_iter_init(reply, &iter);
        for_each_object(&iter, [](const char* path, DBusMessageIter* properties) {
            if (registry != nullptr)
                addTechnology(path, properties);
        });
    }
    if (reply != nullptr)
        dbus_message_unref(reply);
    // An added callback may have stopped the registry.
    if (registry == nullptr)
        return;
    // Subscribed after the first reply of any kind: when ConnMan was not
    // running yet, its technologies still arrive as TechnologyAdded later.
    if (!registry->subscribed && !registry->repliedOnce) {
        // After subscribing, a second GetTechnologies covers technologies that appeared between
        // the first reply and the subscription. Trace: the first reply sets repliedOnce,
        // subscribes and sends again; the second reply finds repliedOnce true and stops there.
        registry->repliedOnce = true;
        subscribe();
        requestTechnologies();
    }
}

// Keeps at most one GetTechnologies pending; getTechnologies is set only when a call was sent,
// which technologies_start checks.
void requestTechnologies()
{
    // A reply still to come answers for this request too.
    if (registry->getTechnologies != nullptr)
        return;
    send_call_with_reply(registry->connection,
        new_call(ManagerPath, ManagerInterface, GetTechnologies), &registry->getTechnologies,
        technologiesReplied, nullptr);
}

// Scan reply: success or error is not inspected, only that the scan ended. The pending call and
// the finished callback are cleared before the callback runs, so it may start another scan on the
// same technology.
void scanReplied(DBusPendingCall* call, void* data)
{
    auto* technology = static_cast<ConnmanTechnology*>(data);
    DBusMessage* reply = dbus_pending_call_steal_reply(call);
    if (reply != nullptr)
        dbus_message_unref(reply);
    finish_call(&technology->scan);
    connman_notify_cb finished = technology->scanFinished;
    void* userData = technology->scanData;
    technology->scanFinished = nullptr;
    if (finished != nullptr)
        finished(userData);
}

// Sends SetProperty for the indexed property through that property's slot; -EINVAL for an unknown
// path.
int setProperty(const char* path, int index, const PropertyValue& value)
{
    ConnmanTechnology* technology = find(path);
    if (technology == nullptr)
        return -EINVAL;
    return send_set_property(registry->connection, path, TechnologyInterface, propertyNames[index],
        value, &technology->slots[index]);
}

} // namespace

// Returns 0 without a second request when already started, but only while the bus connection
// exists. If GetTechnologies cannot be sent, the new registry is torn down and -EINVAL returned.
int technologies_start()
{
    DBusConnection* connection = connman_bus_connection();
    if (connection == nullptr)
        return -EINVAL;
    if (registry != nullptr)
        return 0;
    registry = new Registry;
    registry->connection = connection;
    requestTechnologies();
    if (registry->getTechnologies == nullptr) {
        technologies_stop();
        return -EINVAL;
    }
    return 0;
}

// Cancels the pending request, removes both manager watches and destroys every record without
// calling the removed callback; records go before the registry because destroy uses its
// connection.
void technologies_stop()
{
    if (registry == nullptr)
        return;
    cancel_call(&registry->getTechnologies);
    if (registry->addedWatch != 0)
        dbus_remove_watch(registry->connection, registry->addedWatch);
    if (registry->removedWatch != 0)
        dbus_remove_watch(registry->connection, registry->removedWatch);
    for (auto& entry : registry->technologies)
        destroy(entry.second.release());
    delete registry;
    registry = nullptr;
}

int technologies_set_added_cb(connman_path_cb cb)
{
    if (registry == nullptr)
        return -EINVAL;
    registry->addedCb = cb;
    return 0;
}

int technologies_set_removed_cb(connman_path_cb cb)
{
    if (registry == nullptr)
        return -EINVAL;
    registry->removedCb = cb;
    return 0;
}

int technologies_set_property_cb(connman_technology_property_cb cb, void* userData)
{
    if (registry == nullptr)
        return -EINVAL;
    registry->propertyCb = cb;
    registry->propertyData = userData;
    return 0;
}

int technology_set_property_cb(const char* path, connman_property_cb cb, void* userData)
{
    ConnmanTechnology* technology = find(path);
    if (technology == nullptr)
        return -EINVAL;
    technology->propertyCb = cb;
    technology->propertyData = userData;
    return 0;
}

int technology_set_error_cb(const char* path, connman_error_cb cb, void* userData)
{
    ConnmanTechnology* technology = find(path);
    if (technology == nullptr)
        return -EINVAL;
    technology->errorCb = cb;
    technology->errorData = userData;
    return 0;
}

// Paths in the map's order, sorted lexicographically rather than in ConnMan's order. The strings
// belong to the records: free only the list, and use it before any technology is removed.
GList* technologies_list()
{
    if (registry == nullptr)
        return nullptr;
    GList* list = nullptr;
    // Prepending and then reversing keeps map order without walking the list for each append.
    for (const auto& entry : registry->technologies)
        list = g_list_prepend(list, const_cast<char*>(entry.second->path.c_str()));
    return g_list_reverse(list);
}

namespace {

// Null when the property was never received.
const char* text(const OptionalString& value) { return value ? value->c_str() : nullptr; }

} // namespace

const char* technology_get_name(const char* path)
{
    ConnmanTechnology* technology = find(path);
    return technology != nullptr ? text(technology->name) : nullptr;
}

const char* technology_get_type(const char* path)
{
    ConnmanTechnology* technology = find(path);
    return technology != nullptr ? text(technology->type) : nullptr;
}

bool technology_get_powered(const char* path)
{
    ConnmanTechnology* technology = find(path);
    return technology != nullptr && technology->powered;
}

bool technology_get_connected(const char* path)
{
    ConnmanTechnology* technology = find(path);
    return technology != nullptr && technology->connected;
}

bool technology_get_tethering(const char* path)
{
    ConnmanTechnology* technology = find(path);
    return technology != nullptr && technology->tethering;
}

const char* technology_get_tethering_identifier(const char* path)
{
    ConnmanTechnology* technology = find(path);
    return technology != nullptr ? text(technology->tetheringIdentifier) : nullptr;
}

const char* technology_get_tethering_passphrase(const char* path)
{
    ConnmanTechnology* technology = find(path);
    return technology != nullptr ? text(technology->tetheringPassphrase) : nullptr;
}

int technology_set_powered(const char* path, bool powered)
{
    ConnmanTechnology* technology = find(path);
    if (technology == nullptr)
        return -EINVAL;
    // The cache changes only when ConnMan's PropertyChanged arrives. Example: cached false,
    // set_powered(true) sends; set_powered(false) before the change arrives sees cached false and
    // sends nothing, leaving true in flight.
    if (technology->powered == powered)
        return 0;
    return setProperty(path, TECHNOLOGY_POWERED, PropertyValue::boolean(powered));
}

int technology_set_tethering(const char* path, bool tethering)
{
    ConnmanTechnology* technology = find(path);
    if (technology == nullptr)
        return -EINVAL;
    if (technology->tethering == tethering)
        return 0;
    return setProperty(path, TECHNOLOGY_TETHERING, PropertyValue::boolean(tethering));
}

// Unlike the boolean setters, always sends, even when the value equals the cached one; a null
// identifier gives -EINVAL, as an unknown path does through setProperty.
int technology_set_tethering_identifier(const char* path, const char* identifier)
{
    if (identifier == nullptr)
        return -EINVAL;
    return setProperty(path, TECHNOLOGY_TETHERING_IDENTIFIER, PropertyValue::string(identifier));
}

int technology_set_tethering_passphrase(const char* path, const char* passphrase)
{
    if (passphrase == nullptr)
        return -EINVAL;
    return setProperty(path, TECHNOLOGY_TETHERING_PASSPHRASE, PropertyValue::string(passphrase));
}

// While a Scan is pending no second one is sent, and the new finished callback replaces the
// earlier one, which then never runs. Example: scan(cb1), then scan(cb2) before the reply, sends
// one Scan and calls only cb2.
int technology_scan(const char* path, connman_notify_cb finished, void* userData)
{
    ConnmanTechnology* technology = find(path);
    if (technology == nullptr)
        return -EINVAL;
    if (technology->scan == nullptr) {
        const int result = send_call_with_reply(registry->connection,
            new_call(path, TechnologyInterface, Scan), &technology->scan, scanReplied, technology);
        if (result < 0)
            return result;
    }
    // Stored only after a successful send or when joining a pending scan, so a failed send leaves
    // the previous callback in place.
    technology->scanFinished = finished;
    technology->scanData = userData;
    return 0;
}

} // namespace dorovozez
