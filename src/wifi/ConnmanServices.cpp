/*
 * Caches ConnMan's services as one record per object path, filled from GetServices replies and
 * ServicesChanged signals, each record with its own PropertyChanged watch. services_start creates
 * the single registry, services_refresh requests the list, and services_stop tears everything
 * down. After a refresh, the first valid GetServices reply only triggers a second request; that
 * second reply and later list changes schedule the coalesced changed notice. Getters read cached
 * values by path, and setters send SetProperty through per-property slots, skipping values already
 * stored. One record can be kept after ConnMan drops it, so its path stays readable.
 */
#include "wifi/ConnmanServices.h"

#include "wifi/ConnmanBus.h"
#include "wifi/ConnmanMessages.h"
#include "wifi/ConnmanNames.h"
#include "wifi/ConnmanTechnologies.h"
#include "wifi/DBusWatch.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace dorovozez {

namespace {

using namespace connman;

// Each value indexes both propertyNames and ServiceRecord::slots, so the order here must match
// propertyNames; SERVICE_PROPERTIES is the count.
enum ServiceProperty {
    SERVICE_STATE = 0,
    SERVICE_ERROR,
    SERVICE_STRENGTH,
    SERVICE_FAVORITE,
    SERVICE_AUTOCONNECT,
    SERVICE_ROAMING,
    SERVICE_NAMESERVERS,
    SERVICE_NAMESERVERS_CONFIG,
    SERVICE_TIMESERVERS,
    SERVICE_TIMESERVERS_CONFIG,
    SERVICE_DOMAINS,
    SERVICE_DOMAINS_CONFIG,
    SERVICE_IPV4,
    SERVICE_IPV4_CONFIG,
    SERVICE_IPV6,
    SERVICE_IPV6_CONFIG,
    SERVICE_PROXY,
    SERVICE_PROXY_CONFIG,
    SERVICE_PROVIDER,
    SERVICE_ETHERNET,
    SERVICE_PROPERTIES, // also "none changed yet"
};

// Sent as the SetProperty name and handed to the property and error callbacks; the entry at each
// position must name the enumerator at the same position.
const char* const propertyNames[SERVICE_PROPERTIES] = { "State", "Error", "Strength", "Favorite",
    "AutoConnect", "Roaming", "Nameservers", "Nameservers.Configuration", "Timeservers",
    "Timeservers.Configuration", "Domains", "Domains.Configuration", "IPv4", "IPv4.Configuration",
    "IPv6", "IPv6.Configuration", "Proxy", "Proxy.Configuration", "Provider", "Ethernet" };

// Name, Type, Security and Immutable have no slot, so they raise no notice and cannot be set here.
// OptionalString fields stay empty until ConnMan sends them, and sub-records stay null until a
// known key was read.
struct ServiceRecord {
    std::string path;
    ConnmanState state = CONNMAN_STATE_OFFLINE;
    OptionalString error;
    OptionalString name;
    OptionalString type;
    OptionalString security;
    uint8_t strength = 0;
    bool favorite = false;
    bool immutable = false;
    bool autoconnect = false;
    bool roaming = false;
    OptionalString nameservers;
    OptionalString nameserversConfig;
    OptionalString timeservers;
    OptionalString timeserversConfig;
    OptionalString domains;
    OptionalString domainsConfig;
    std::unique_ptr<Ipv4Settings> ipv4;
    std::unique_ptr<Ipv4Settings> ipv4Config;
    std::unique_ptr<Ipv6Settings> ipv6;
    std::unique_ptr<Ipv6Settings> ipv6Config;
    std::unique_ptr<ProxySettings> proxy;
    std::unique_ptr<ProxySettings> proxyConfig;
    std::unique_ptr<ProviderInfo> provider;
    std::unique_ptr<EthernetInfo> ethernet;
    // Index of the last indexed property decoded with the right type, from a list, a signal or an
    // accepted SetProperty.
    int lastChanged = SERVICE_PROPERTIES;
    // PropertyChanged watch for this path, removed by destroy.
    unsigned propertyWatch = 0;
    // Each slot's owner points back at this record, which is why records live behind unique_ptr:
    // moving the pointer between map and keptOrphan never moves the record.
    PropertySlot slots[SERVICE_PROPERTIES];
    connman_property_cb propertyCb = nullptr;
    void* propertyData = nullptr;
    connman_error_cb errorCb = nullptr;
    void* errorData = nullptr;
};

struct Registry {
    DBusConnection* connection = nullptr;
    // Cleared by every services_refresh; the first valid GetServices reply sets it and sends a
    // second request.
    bool firstReplySeen = false;
    std::map<std::string, std::unique_ptr<ServiceRecord>> services;
    // Rebuilt from each list; a path missing from a later list stays in the map until
    // ServicesChanged removes it.
    std::vector<std::string> order; // ConnMan's order, never sorted here
    connman_path_cb removedCb = nullptr;
    connman_notify_cb changedCb = nullptr;
    connman_notify_cb scanFinishedCb = nullptr;
    void* userData = nullptr;
    guint changedNotice = 0;
    DBusPendingCall* getServices = nullptr;
    unsigned servicesChangedWatch = 0;
    // Points either into services or at keptOrphan; only one record is kept at a time.
    ServiceRecord* kept = nullptr;
    std::unique_ptr<ServiceRecord> keptOrphan; // the kept record after ConnMan dropped it
};

// Null before services_start and after services_stop; find returns null without it.
Registry* registry = nullptr;

// Looks in the live map first, then at the kept orphan, so every getter and setter still works on
// a kept service after ConnMan removed it.
ServiceRecord* find(const char* path)
{
    if (registry == nullptr || path == nullptr)
        return nullptr;
    auto it = registry->services.find(path);
    if (it != registry->services.end())
        return it->second.get();
    if (registry->keptOrphan != nullptr && registry->keptOrphan->path == path)
        return registry->keptOrphan.get();
    return nullptr;
}

// Runs from the main loop; it reports only the property name, and the callback reads the value
// back through the getters.
void fireNotice(PropertySlot* slot)
{
    auto* service = static_cast<ServiceRecord*>(slot->owner);
    if (service->propertyCb != nullptr)
        service->propertyCb(
            service->path.c_str(), propertyNames[slot->index], service->propertyData);
}

// The error code passed is always -1; the slot's index tells which property's SetProperty failed.
void fireError(PropertySlot* slot)
{
    auto* service = static_cast<ServiceRecord*>(slot->owner);
    if (service->errorCb != nullptr)
        service->errorCb(service->path.c_str(), propertyNames[slot->index], -1, service->errorData);
}

// Takes ownership, and the record is freed when the parameter leaves scope. The slots are cleared
// first because their timers and pending call hold pointers to them. registry->connection is used,
// so this must run before the registry is deleted.
void destroy(std::unique_ptr<ServiceRecord> service)
{
    for (PropertySlot& slot : service->slots)
        clear_slot(&slot);
    if (service->propertyWatch != 0)
        dbus_remove_watch(registry->connection, service->propertyWatch);
}

// False on a type mismatch, with the stored field left as it was.
bool readIndexed(ServiceRecord* service, int index, DBusMessageIter* value)
{
    switch (index) {
    case SERVICE_STATE: {
        // Read into a temporary so a wrong-typed State leaves service->state untouched.
        OptionalString state;
        if (!read_string(value, state))
            return false;
        service->state = connman_state_from_string(state->c_str());
        return true;
    }
    case SERVICE_ERROR:
        return read_string(value, service->error);
    case SERVICE_STRENGTH:
        return read_byte(value, service->strength);
    case SERVICE_FAVORITE:
        return read_bool(value, service->favorite);
    case SERVICE_AUTOCONNECT:
        return read_bool(value, service->autoconnect);
    case SERVICE_ROAMING:
        return read_bool(value, service->roaming);
    case SERVICE_NAMESERVERS:
        return read_string_array(value, service->nameservers);
    case SERVICE_NAMESERVERS_CONFIG:
        return read_string_array(value, service->nameserversConfig);
    case SERVICE_TIMESERVERS:
        return read_string_array(value, service->timeservers);
    case SERVICE_TIMESERVERS_CONFIG:
        return read_string_array(value, service->timeserversConfig);
    case SERVICE_DOMAINS:
        return read_string_array(value, service->domains);
    case SERVICE_DOMAINS_CONFIG:
        return read_string_array(value, service->domainsConfig);
    case SERVICE_IPV4:
        return read_ipv4(value, service->ipv4);
    case SERVICE_IPV4_CONFIG:
        return read_ipv4(value, service->ipv4Config);
    case SERVICE_IPV6:
        return read_ipv6(value, service->ipv6);
    case SERVICE_IPV6_CONFIG:
        return read_ipv6(value, service->ipv6Config);
    case SERVICE_PROXY:
        return read_proxy(value, service->proxy);
    case SERVICE_PROXY_CONFIG:
        return read_proxy(value, service->proxyConfig);
    case SERVICE_PROVIDER:
        return read_provider(value, service->provider);
    case SERVICE_ETHERNET:
        return read_ethernet(value, service->ethernet);
    }
    // Reached only for an index outside the enum.
    return false;
}

// Decodes one property; with `notify`, a known and well-typed indexed
// property schedules its notice.
void readProperty(ServiceRecord* service, const char* name, DBusMessageIter* value, bool notify)
{
    // These four are stored without a notice even when notify is set.
    if (std::strcmp(name, "Name") == 0) {
        read_string(value, service->name);
        return;
    }
    if (std::strcmp(name, "Type") == 0) {
        read_string(value, service->type);
        return;
    }
    if (std::strcmp(name, "Security") == 0) {
        read_string_array(value, service->security);
        return;
    }
    if (std::strcmp(name, "Immutable") == 0) {
        read_bool(value, service->immutable);
        return;
    }
    // Linear search over the names; a name not found is ignored.
    for (int index = 0; index < SERVICE_PROPERTIES; ++index) {
        if (std::strcmp(name, propertyNames[index]) != 0)
            continue;
        // A wrong-typed value changes neither lastChanged nor schedules a notice.
        if (!readIndexed(service, index, value))
            return;
        service->lastChanged = index;
        // schedule_notice replaces a notice already scheduled, so three State changes in one
        // main-loop turn give a single callback.
        if (notify && service->propertyCb != nullptr)
            schedule_notice(&service->slots[index]);
        return;
    }
}

bool propertyChanged(DBusConnection*, DBusMessage* message, void*)
{
    const char* name = nullptr;
    DBusMessageIter value;
    // An unknown path or a malformed signal changes nothing.
    ServiceRecord* service = find(dbus_message_get_path(message));
    if (service != nullptr && read_property_changed(message, &name, &value))
        readProperty(service, name, &value, true);
    return true;
}

// What ConnMan accepted is what it now has: AutoConnect in particular,
// which connmand turns on by itself when a network is first joined without
// signalling it, and then signals no change when the WiFi page sets it.
void storeAccepted(PropertySlot* slot, DBusMessage* call)
{
    // The sent call carries (s name, v value) just as the signal does, so the same reader decodes
    // it; notify is false, so no notice follows.
    const char* name = nullptr;
    DBusMessageIter value;
    if (read_property_changed(call, &name, &value))
        readProperty(static_cast<ServiceRecord*>(slot->owner), name, &value, false);
}

// Needs a live registry; called only from list handling.
ServiceRecord* findOrCreate(const char* path)
{
    auto it = registry->services.find(path);
    if (it != registry->services.end())
        return it->second.get();
    // ConnMan lists again the service we kept after it dropped it.
    if (registry->keptOrphan != nullptr && registry->keptOrphan->path == path) {
        ServiceRecord* service = registry->keptOrphan.get();
        // Moving the owning pointer keeps the record's address, so slots' owners and
        // registry->kept stay valid; keptOrphan is left null, so find now finds it in the map.
        registry->services[path] = std::move(registry->keptOrphan);
        return service;
    }
    auto created = std::make_unique<ServiceRecord>();
    created->path = path;
    for (int i = 0; i < SERVICE_PROPERTIES; ++i) {
        // Wired once per record; a revived orphan keeps its original slots and watch.
        created->slots[i].owner = created.get();
        created->slots[i].index = i;
        created->slots[i].fire = fireNotice;
        created->slots[i].fireError = fireError;
        created->slots[i].accepted = storeAccepted;
    }
    created->propertyWatch = dbus_add_signal_watch(registry->connection, Service, path,
        ServiceInterface, PropertyChanged, propertyChanged, nullptr, nullptr);
    ServiceRecord* service = created.get();
    registry->services[path] = std::move(created);
    return service;
}

// Rebuilds the ordered list from an "a(oa{sv})" argument; false when the
// argument has another type (nothing changes then).
bool readServiceList(DBusMessageIter* iter)
{
    // Checked before order is cleared so a malformed argument leaves the previous order intact.
    if (dbus_message_iter_get_arg_type(iter) != DBUS_TYPE_ARRAY
        || dbus_message_iter_get_element_type(iter) != DBUS_TYPE_STRUCT)
        return false;
    registry->order.clear();
    return for_each_object(iter, [](const char* path, DBusMessageIter* properties) {
        ServiceRecord* service = findOrCreate(path);
        // Pushed once per listing, in the order ConnMan sent.
        registry->order.push_back(path);
        for_each_property(properties, [service](const char* name, DBusMessageIter* value) {
            readProperty(service, name, value, false);
        });
    });
}

gboolean runChangedNotice(gpointer)
{
    // Cleared before the callback runs, so the callback may schedule a new notice.
    registry->changedNotice = 0;
    if (registry->changedCb != nullptr)
        registry->changedCb(registry->userData);
    return G_SOURCE_REMOVE;
}

void scheduleChangedNotice()
{
    if (registry->changedNotice != 0)
        g_source_remove(registry->changedNotice);
    // A zero-interval timeout that replaces one already pending, so several list changes in one
    // loop turn give one changedCb.
    registry->changedNotice = g_timeout_add(0, runChangedNotice, nullptr);
}

// Declared ahead because servicesReplied sends the second request.
int requestServices();

void servicesReplied(DBusPendingCall* call, void*)
{
    DBusMessage* reply = dbus_pending_call_steal_reply(call);
    // The pending call is dropped before anything else, so requestServices below can start a new
    // one.
    finish_call(&registry->getServices);
    const bool valid = reply_has_signature(reply, "a(oa{sv})");
    if (valid) {
        DBusMessageIter iter;
        dbus_message_iter_init(reply, &iter);
        readServiceList(&iter);
    }
    if (reply != nullptr)
        dbus_message_unref(reply);
    if (!valid)
        return;
    // Example: refresh, then reply 1 sets the flag and sends request 2, then reply 2 schedules
    // changedCb. An invalid reply leaves the flag false and sends nothing more.
    if (!registry->firstReplySeen) {
        registry->firstReplySeen = true;
        requestServices();
    } else {
        scheduleChangedNotice();
    }
}

int requestServices()
{
    // Keeps at most one GetServices outstanding.
    cancel_call(&registry->getServices);
    return send_call_with_reply(registry->connection,
        new_call(ManagerPath, ManagerInterface, GetServices), &registry->getServices,
        servicesReplied, nullptr);
}

// A kept record moves to keptOrphan and stays readable through find; any other is destroyed.
// removedCb runs after the record has left the map.
void removeService(const std::string& path)
{
    auto it = registry->services.find(path);
    if (it == registry->services.end())
        return;
    std::unique_ptr<ServiceRecord> service = std::move(it->second);
    registry->services.erase(it);
    if (service.get() == registry->kept)
        registry->keptOrphan = std::move(service);
    else
        destroy(std::move(service));
    if (registry->removedCb != nullptr)
        registry->removedCb(path.c_str());
}

bool servicesChanged(DBusConnection*, DBusMessage* message, void*)
{
    // Checking the whole signature first makes the later recurse into the "ao" argument valid.
    if (registry == nullptr || !dbus_message_has_signature(message, "a(oa{sv})ao"))
        return true;
    DBusMessageIter iter;
    dbus_message_iter_init(message, &iter);
    // Added and changed services are applied before removals.
    readServiceList(&iter);
    dbus_message_iter_next(&iter);

    std::vector<std::string> removed;
    DBusMessageIter paths;
    dbus_message_iter_recurse(&iter, &paths);
    // Only paths known to the map are collected; nothing is removed while the message is being
    // walked.
    while (dbus_message_iter_get_arg_type(&paths) == DBUS_TYPE_OBJECT_PATH) {
        const char* path = nullptr;
        dbus_message_iter_get_basic(&paths, &path);
        if (registry->services.count(path) != 0)
            removed.emplace_back(path);
        dbus_message_iter_next(&paths);
    }
    for (const std::string& path : removed) {
        // A service both listed and removed is gone: keep no dangling path.
        for (auto it = registry->order.begin(); it != registry->order.end();) {
            // Erases every occurrence, since the same signal may both list and remove a path.
            it = *it == path ? registry->order.erase(it) : it + 1;
        }
        // The removed callback may stop the registry.
        if (registry == nullptr)
            return true;
        removeService(path);
    }
    // Changed notices wait until the two-reply startup after a refresh has finished.
    if (registry != nullptr && registry->firstReplySeen)
        scheduleChangedNotice();
    return true;
}

// Forwards the technology scan's completion to the callback given to services_refresh; the
// registry may have been stopped in between.
void scanFinished(void*)
{
    if (registry != nullptr && registry->scanFinishedCb != nullptr)
        registry->scanFinishedCb(registry->userData);
}

// Null when absent; otherwise points into the record, valid until that property is read again or
// the record is destroyed.
const char* text(const OptionalString& value) { return value ? value->c_str() : nullptr; }

// An absent value compares as the empty string, so asking for "" on an absent list sends nothing.
// wanted must not be null; every caller checks.
bool differs(const OptionalString& stored, const char* wanted)
{
    return stored.value_or(std::string()) != wanted;
}

// The index picks both the property name and the slot; while that slot has a SetProperty pending,
// send_set_property returns -EINVAL.
int setProperty(const char* path, int index, const PropertyValue& value)
{
    ServiceRecord* service = find(path);
    if (service == nullptr)
        return -EINVAL;
    return send_set_property(registry->connection, path, ServiceInterface, propertyNames[index],
        value, &service->slots[index]);
}

int setList(const char* path, int index, OptionalString ServiceRecord::*stored, const char* joined)
{
    ServiceRecord* service = find(path);
    if (service == nullptr || joined == nullptr)
        return -EINVAL;
    if (!differs(service->*stored, joined))
        return 0;
    return setProperty(path, index, PropertyValue::stringList(joined));
}

// Sent without awaiting a reply; any effect shows up later as property changes.
int sendServiceCall(const char* path, const char* method)
{
    if (find(path) == nullptr)
        return -EINVAL;
    return send_call(registry->connection, new_call(path, ServiceInterface, method));
}

} // namespace

// Needs the bus connection; a second call returns 0 and keeps the existing registry.
int services_start()
{
    DBusConnection* connection = connman_bus_connection();
    if (connection == nullptr)
        return -EINVAL;
    if (registry != nullptr)
        return 0;
    registry = new Registry;
    registry->connection = connection;
    return 0;
}

// The pending call, the ServicesChanged watch and the changed notice go first so no callback runs
// into a half-destroyed registry; the registry is deleted last because destroy uses its
// connection.
void services_stop()
{
    if (registry == nullptr)
        return;
    cancel_call(&registry->getServices);
    if (registry->servicesChangedWatch != 0)
        dbus_remove_watch(registry->connection, registry->servicesChangedWatch);
    if (registry->changedNotice != 0)
        g_source_remove(registry->changedNotice);
    for (auto& entry : registry->services)
        destroy(std::move(entry.second));
    if (registry->keptOrphan != nullptr)
        destroy(std::move(registry->keptOrphan));
    delete registry;
    registry = nullptr;
}

int services_refresh(connman_notify_cb changed, connman_notify_cb scanFinishedCb, void* userData)
{
    if (registry == nullptr)
        return -EINVAL;
    // Restarts the two-reply sequence and replaces all three callbacks.
    registry->firstReplySeen = false;
    registry->changedCb = changed;
    registry->scanFinishedCb = scanFinishedCb;
    registry->userData = userData;

    std::string wifi;
    GList* technologies = technologies_list();
    // Takes the first technology whose type is "wifi".
    for (GList* item = technologies; item != nullptr; item = item->next) {
        const char* type = technology_get_type(static_cast<const char*>(item->data));
        if (type != nullptr && std::strcmp(type, "wifi") == 0) {
            // Copied because the list is freed below.
            wifi = static_cast<const char*>(item->data);
            break;
        }
    }
    g_list_free(technologies);

    // Only with powered WiFi is the ServicesChanged watch added (once) and a scan started;
    // scanFinishedCb then arrives through scanFinished.
    if (!wifi.empty() && technology_get_powered(wifi.c_str())) {
        if (registry->servicesChangedWatch == 0)
            registry->servicesChangedWatch = dbus_add_signal_watch(registry->connection, Service,
                ManagerPath, ManagerInterface, ServicesChanged, servicesChanged, nullptr, nullptr);
        technology_scan(wifi.c_str(), scanFinished, nullptr);
        return requestServices();
    }
    // Without powered WiFi, the list is still requested, and scanFinishedCb runs before returning,
    // as no scan was started.
    const int result = requestServices();
    if (scanFinishedCb != nullptr)
        scanFinishedCb(userData);
    return result;
}

// The strings belong to the registry and stay valid until the next list rebuild or services_stop;
// the caller frees only the list.
GList* services_list()
{
    if (registry == nullptr)
        return nullptr;
    GList* list = nullptr;
    for (const std::string& path : registry->order)
        list = g_list_prepend(list, const_cast<char*>(path.c_str()));
    return g_list_reverse(list);
}

int services_set_removed_cb(connman_path_cb cb)
{
    if (registry == nullptr)
        return -EINVAL;
    registry->removedCb = cb;
    return 0;
}

int service_set_property_cb(const char* path, connman_property_cb cb, void* userData)
{
    ServiceRecord* service = find(path);
    if (service == nullptr)
        return -EINVAL;
    service->propertyCb = cb;
    service->propertyData = userData;
    return 0;
}

int service_set_error_cb(const char* path, connman_error_cb cb, void* userData)
{
    ServiceRecord* service = find(path);
    if (service == nullptr)
        return -EINVAL;
    service->errorCb = cb;
    service->errorData = userData;
    return 0;
}

ConnmanState service_get_state(const char* path)
{
    ServiceRecord* service = find(path);
    return service != nullptr ? service->state : CONNMAN_STATE_OFFLINE;
}

// Each getter returns null, zero or false for an unknown path.
#define SERVICE_TEXT_GETTER(function, member)                                                      \
    const char* function(const char* path)                                                         \
    {                                                                                              \
        ServiceRecord* service = find(path);                                                       \
        return service != nullptr ? text(service->member) : nullptr;                               \
    }

#define SERVICE_VALUE_GETTER(type, function, member)                                               \
    type function(const char* path)                                                                \
    {                                                                                              \
        ServiceRecord* service = find(path);                                                       \
        return service != nullptr ? service->member : type();                                      \
    }

#define SERVICE_RECORD_GETTER(type, function, member)                                              \
    const type* function(const char* path)                                                         \
    {                                                                                              \
        ServiceRecord* service = find(path);                                                       \
        return service != nullptr ? service->member.get() : nullptr;                               \
    }

SERVICE_TEXT_GETTER(service_get_error, error)
SERVICE_TEXT_GETTER(service_get_name, name)
SERVICE_TEXT_GETTER(service_get_type, type)
SERVICE_TEXT_GETTER(service_get_security, security)
SERVICE_VALUE_GETTER(uint8_t, service_get_strength, strength)
SERVICE_VALUE_GETTER(bool, service_get_favorite, favorite)
SERVICE_VALUE_GETTER(bool, service_get_immutable, immutable)
SERVICE_VALUE_GETTER(bool, service_get_autoconnect, autoconnect)
SERVICE_VALUE_GETTER(bool, service_get_roaming, roaming)
SERVICE_TEXT_GETTER(service_get_nameservers, nameservers)
SERVICE_TEXT_GETTER(service_get_nameservers_config, nameserversConfig)
SERVICE_TEXT_GETTER(service_get_timeservers, timeservers)
SERVICE_TEXT_GETTER(service_get_timeservers_config, timeserversConfig)
SERVICE_TEXT_GETTER(service_get_domains, domains)
SERVICE_TEXT_GETTER(service_get_domains_config, domainsConfig)
SERVICE_RECORD_GETTER(Ipv4Settings, service_get_ipv4, ipv4)
SERVICE_RECORD_GETTER(Ipv4Settings, service_get_ipv4_config, ipv4Config)
SERVICE_RECORD_GETTER(Ipv6Settings, service_get_ipv6, ipv6)
SERVICE_RECORD_GETTER(Ipv6Settings, service_get_ipv6_config, ipv6Config)
SERVICE_RECORD_GETTER(ProxySettings, service_get_proxy, proxy)
SERVICE_RECORD_GETTER(ProxySettings, service_get_proxy_config, proxyConfig)
SERVICE_RECORD_GETTER(ProviderInfo, service_get_provider, provider)
SERVICE_RECORD_GETTER(EthernetInfo, service_get_ethernet, ethernet)

#undef SERVICE_TEXT_GETTER
#undef SERVICE_VALUE_GETTER
#undef SERVICE_RECORD_GETTER

bool service_is_connected(const char* path)
{
    // Only READY and ONLINE count as connected.
    const ConnmanState state = service_get_state(path);
    return state == CONNMAN_STATE_READY || state == CONNMAN_STATE_ONLINE;
}

// Keeping another service releases the previous one, which destroys it if ConnMan has already
// dropped it; the pointer is then looked up again.
int service_keep(const char* path)
{
    ServiceRecord* service = find(path);
    if (service == nullptr)
        return -EINVAL;
    if (registry->kept == service)
        return 0;
    service_release_kept();
    registry->kept = find(path);
    return 0;
}

// A kept record still in the map is left alone; only an orphan is destroyed.
void service_release_kept()
{
    if (registry == nullptr)
        return;
    registry->kept = nullptr;
    if (registry->keptOrphan != nullptr)
        destroy(std::move(registry->keptOrphan));
}

int service_connect(const char* path) { return sendServiceCall(path, Connect); }

int service_disconnect(const char* path) { return sendServiceCall(path, Disconnect); }

int service_remove(const char* path) { return sendServiceCall(path, Remove); }

// No comparison with the cache here; storeAccepted updates autoconnect once ConnMan accepts the
// call.
int service_set_autoconnect(const char* path, bool autoconnect)
{
    return setProperty(path, SERVICE_AUTOCONNECT, PropertyValue::boolean(autoconnect));
}

int service_set_nameservers(const char* path, const char* nameservers)
{
    return setList(
        path, SERVICE_NAMESERVERS_CONFIG, &ServiceRecord::nameserversConfig, nameservers);
}

int service_set_timeservers(const char* path, const char* timeservers)
{
    return setList(
        path, SERVICE_TIMESERVERS_CONFIG, &ServiceRecord::timeserversConfig, timeservers);
}

int service_set_domains(const char* path, const char* domains)
{
    return setList(path, SERVICE_DOMAINS_CONFIG, &ServiceRecord::domainsConfig, domains);
}

// All four values are required; if the stored configuration matches on every field, with absent
// fields compared as "", nothing is sent and 0 is returned.
int service_set_ipv4(const char* path, const char* method, const char* address, const char* netmask,
    const char* gateway)
{
    ServiceRecord* service = find(path);
    if (service == nullptr || method == nullptr || address == nullptr || netmask == nullptr
        || gateway == nullptr)
        return -EINVAL;
    const Ipv4Settings* stored = service->ipv4Config.get();
    if (stored != nullptr && !differs(stored->method, method) && !differs(stored->address, address)
        && !differs(stored->netmask, netmask) && !differs(stored->gateway, gateway))
        return 0;
    return setProperty(path, SERVICE_IPV4_CONFIG,
        PropertyValue::dictionary({ { "Method", PropertyValue::string(method) },
            { "Address", PropertyValue::string(address) },
            { "Netmask", PropertyValue::string(netmask) },
            { "Gateway", PropertyValue::string(gateway) } }));
}

int service_set_ipv6(const char* path, const char* method, const char* address,
    uint8_t prefixLength, const char* gateway, const char* privacy)
{
    ServiceRecord* service = find(path);
    if (service == nullptr || method == nullptr || address == nullptr || gateway == nullptr
        || privacy == nullptr)
        return -EINVAL;
    const Ipv6Settings* stored = service->ipv6Config.get();
    // prefixLength is compared as a number, and the remaining fields as text.
    if (stored != nullptr && !differs(stored->method, method) && !differs(stored->address, address)
        && stored->prefixLength == prefixLength && !differs(stored->gateway, gateway)
        && !differs(stored->privacy, privacy))
        return 0;
    return setProperty(path, SERVICE_IPV6_CONFIG,
        PropertyValue::dictionary({ { "Method", PropertyValue::string(method) },
            { "Address", PropertyValue::string(address) },
            { "PrefixLength", PropertyValue::byte(prefixLength) },
            { "Gateway", PropertyValue::string(gateway) },
            { "Privacy", PropertyValue::string(privacy) } }));
}

// servers and excludes are ";"-joined text sent as string arrays; an empty text becomes an empty
// array.
int service_set_proxy(const char* path, const char* method, const char* url, const char* servers,
    const char* excludes)
{
    ServiceRecord* service = find(path);
    if (service == nullptr || method == nullptr || url == nullptr || servers == nullptr
        || excludes == nullptr)
        return -EINVAL;
    const ProxySettings* stored = service->proxyConfig.get();
    if (stored != nullptr && !differs(stored->method, method) && !differs(stored->url, url)
        && !differs(stored->servers, servers) && !differs(stored->excludes, excludes))
        return 0;
    return setProperty(path, SERVICE_PROXY_CONFIG,
        PropertyValue::dictionary(
            { { "Method", PropertyValue::string(method) }, { "URL", PropertyValue::string(url) },
                { "Servers", PropertyValue::stringList(servers) },
                { "Excludes", PropertyValue::stringList(excludes) } }));
}

} // namespace dorovozez
