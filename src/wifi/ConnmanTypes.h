// Values and callback types shared by the ConnMan client's modules: the
// connection state, the sub-records of a service, and the callbacks through
// which the client reports to the WiFi controller.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace dorovozez {

// ConnMan's state strings as numbers; 0 only while nothing is known.
enum ConnmanState {
    CONNMAN_STATE_UNKNOWN = 0,
    CONNMAN_STATE_OFFLINE = 1, // also any string not listed below
    CONNMAN_STATE_IDLE = 2,
    CONNMAN_STATE_READY = 3,
    CONNMAN_STATE_ONLINE = 4,
    CONNMAN_STATE_FAILURE = 5,
};

ConnmanState connman_state_from_string(const char* state);

// Absent values are empty optionals; a key ConnMan sent as "" is an empty
// string.
using OptionalString = std::optional<std::string>;

struct Ipv4Settings {
    OptionalString method;
    OptionalString address;
    OptionalString netmask;
    OptionalString gateway;
};

struct Ipv6Settings {
    OptionalString method;
    OptionalString address;
    std::optional<uint8_t> prefixLength;
    OptionalString gateway;
    OptionalString privacy;
};

struct ProxySettings {
    OptionalString method;
    OptionalString url;
    OptionalString servers; // joined with ";"
    OptionalString excludes; // joined with ";"
};

struct ProviderInfo {
    OptionalString host;
    OptionalString domain;
    OptionalString name;
    OptionalString type;
};

struct EthernetInfo {
    OptionalString method;
    OptionalString interface;
    OptionalString address;
    std::optional<uint16_t> mtu;
    std::optional<uint16_t> speed;
    OptionalString duplex;
};

struct ConnmanTechnology;

// ConnMan appeared or vanished; the scan or a services update finished.
using connman_notify_cb = void (*)(void* userData);
// A property changed; `path` is null for the manager.
using connman_property_cb = void (*)(const char* path, const char* property, void* userData);
// The registry-wide technology callback also gets the record.
using connman_technology_property_cb = void (*)(
    const char* path, const char* property, void* userData, const ConnmanTechnology* record);
// A technology appeared or went, a service went.
using connman_path_cb = void (*)(const char* path);
// A SetProperty was refused; `error` is -1.
using connman_error_cb
    = void (*)(const char* path, const char* property, int error, void* userData);

} // namespace dorovozez
