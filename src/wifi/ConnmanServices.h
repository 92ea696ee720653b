// ConnMan's services (one per network ConnMan knows) mirrored into local
// records, in ConnMan's own order: refreshed with Scan and GetServices, kept
// current from ServicesChanged and each service's PropertyChanged, and
// acted on with Connect, Disconnect, Remove and SetProperty.
//
// One process-wide registry. One record can be kept alive outside the
// registry (the service being connected) so that it survives ConnMan
// dropping it until the controller lets it go. Getters of an unknown path
// give 0 or null (the state getter CONNMAN_STATE_OFFLINE).
#pragma once

#include "wifi/ConnmanTypes.h"

#include <glib.h>

#include <cstdint>

namespace dorovozez {

// Needs the bus (-EINVAL otherwise); 0 when already started. Sends nothing.
int services_start();
void services_stop();

// Rescans: with a powered WiFi technology, subscribes ServicesChanged, sends
// Scan (its reply calls `scanFinished`) and GetServices; otherwise sends
// GetServices and calls `scanFinished` at once. Each later update of the
// list calls `changed`, from the main loop and once per turn.
int services_refresh(connman_notify_cb changed, connman_notify_cb scanFinished, void* userData);

// A copy of ConnMan's ordered path list; the caller frees the list, not the
// strings, and uses it before the registry next changes.
GList* services_list();

int services_set_removed_cb(connman_path_cb cb);
// Changes of the indexed properties ("State", "Error", "Strength", ...) are
// reported only while the service has its own callback.
int service_set_property_cb(const char* path, connman_property_cb cb, void* userData);
int service_set_error_cb(const char* path, connman_error_cb cb, void* userData);

ConnmanState service_get_state(const char* path);
const char* service_get_error(const char* path);
const char* service_get_name(const char* path);
const char* service_get_type(const char* path);
const char* service_get_security(const char* path);
uint8_t service_get_strength(const char* path);
bool service_get_favorite(const char* path);
bool service_get_immutable(const char* path);
bool service_get_autoconnect(const char* path);
bool service_get_roaming(const char* path);
const char* service_get_nameservers(const char* path);
const char* service_get_nameservers_config(const char* path);
const char* service_get_timeservers(const char* path);
const char* service_get_timeservers_config(const char* path);
const char* service_get_domains(const char* path);
const char* service_get_domains_config(const char* path);
const Ipv4Settings* service_get_ipv4(const char* path);
const Ipv4Settings* service_get_ipv4_config(const char* path);
const Ipv6Settings* service_get_ipv6(const char* path);
const Ipv6Settings* service_get_ipv6_config(const char* path);
const ProxySettings* service_get_proxy(const char* path);
const ProxySettings* service_get_proxy_config(const char* path);
const ProviderInfo* service_get_provider(const char* path);
const EthernetInfo* service_get_ethernet(const char* path);

// State "ready" or "online".
bool service_is_connected(const char* path);

// Keeps the record alive even when ConnMan drops the service (-EINVAL for
// an unknown path); a record kept before is released first.
int service_keep(const char* path);
void service_release_kept();

// Connect, Disconnect and Remove without awaiting the reply; the outcome
// arrives as property changes and through the agent.
int service_connect(const char* path);
int service_disconnect(const char* path);
int service_remove(const char* path);

// SetProperty of the service's configuration. At most one per property is
// in flight: another one meanwhile gives -EINVAL and sends nothing.
int service_set_autoconnect(const char* path, bool autoconnect);
// ";"-separated lists; sent only when they differ from the stored ones.
int service_set_nameservers(const char* path, const char* nameservers);
int service_set_timeservers(const char* path, const char* timeservers);
int service_set_domains(const char* path, const char* domains);
// Sent only when a field differs from "IPv4.Configuration" (or none is stored).
int service_set_ipv4(const char* path, const char* method, const char* address, const char* netmask,
    const char* gateway);
int service_set_ipv6(const char* path, const char* method, const char* address,
    uint8_t prefixLength, const char* gateway, const char* privacy);
int service_set_proxy(const char* path, const char* method, const char* url, const char* servers,
    const char* excludes);

} // namespace dorovozez
