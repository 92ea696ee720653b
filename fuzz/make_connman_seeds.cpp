// Writes the seed corpus of the ConnMan harnesses: the messages connmand
// sends the client, marshalled as on the wire (dbus_message_marshal), one
// file per message into the directory given. The files in
// corpus/fuzz_connman_bus and corpus/fuzz_connman_properties were made
// with it: make_connman_seeds DIR.
#include <dbus/dbus.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// The wifi service's object path: the object of most Service signals, the service the agent's
// requests name, and in one ServicesChanged seed both listed and removed.
const char* const service = "/net/connman/service/wifi_0022b0c0ffee_4661726d79617264_managed_psk";
// A second service path: in the removed list of the first ServicesChanged seed, and listed with an
// empty dictionary in the second.
const char* const otherService = "/net/connman/service/ethernet_0022b0c0ffee_cable";
// The technology path that the Technology PropertyChanged seeds come from and that
// TechnologyRemoved reports.
const char* const wifi = "/net/connman/technology/wifi";
// The object path every Agent method call is addressed to, with "net.connman.ConnmanUI" as its
// destination.
const char* const agent = "/net/connman/agent/connmanui";

// A value of a dictionary or property: how to append it into a variant.
struct Value {
    // The D-Bus type signature given when the surrounding variant is opened; it must match exactly
    // what append writes.
    std::string signature;
    // Writes the value into the iterator it is given: an open variant, or a container nested in
    // one.
    std::function<void(DBusMessageIter*)> append;
};

// The lambda captures the pointer, not the characters, so the text must outlive the Value; every
// call here passes a literal.
Value text(const char* value)
{
    return { "s", [value](DBusMessageIter* it) {
                dbus_message_iter_append_basic(it, DBUS_TYPE_STRING, &value);
            } };
}
// libdbus takes a boolean as a dbus_bool_t, not a C++ bool, so the flag is widened into a local
// whose address is then passed.
Value flag(bool value)
{
    return { "b", [value](DBusMessageIter* it) {
                const dbus_bool_t b = value;
                dbus_message_iter_append_basic(it, DBUS_TYPE_BOOLEAN, &b);
            } };
}
// One unsigned byte ("y"), used for Strength (72, 31) and PrefixLength (64).
Value byte(unsigned char value)
{
    return { "y", [value](DBusMessageIter* it) {
                dbus_message_iter_append_basic(it, DBUS_TYPE_BYTE, &value);
            } };
}
// An unsigned 16-bit integer ("q"), used for MTU (1500, 1400) and Speed.
Value word(dbus_uint16_t value)
{
    return { "q", [value](DBusMessageIter* it) {
                dbus_message_iter_append_basic(it, DBUS_TYPE_UINT16, &value);
            } };
}
// An array of strings; an empty vector still writes an empty "as" array, as
// Nameservers.Configuration shows.
Value texts(std::vector<const char*> values)
{
    return { "as", [values](DBusMessageIter* it) {
                DBusMessageIter array;
                // The element signature "s" is given when the array is opened, because an array
                // carries its element type even when empty.
                dbus_message_iter_open_container(it, DBUS_TYPE_ARRAY, "s", &array);
                for (const char* value : values)
                    dbus_message_iter_append_basic(&array, DBUS_TYPE_STRING, &value);
                dbus_message_iter_close_container(it, &array);
            } };
}

using Dictionary = std::vector<std::pair<const char*, Value>>;

// Writes an "a{sv}": each entry is a dict entry holding the key string and a variant typed by the
// Value's signature.
void appendDictionary(DBusMessageIter* it, const Dictionary& entries)
{
    DBusMessageIter array;
    dbus_message_iter_open_container(it, DBUS_TYPE_ARRAY, "{sv}", &array);
    for (const auto& [key, value] : entries) {
        DBusMessageIter entry;
        DBusMessageIter variant;
        // Dict entries and structs are opened with a null signature; their contents give the type.
        dbus_message_iter_open_container(&array, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
        dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
        dbus_message_iter_open_container(
            &entry, DBUS_TYPE_VARIANT, value.signature.c_str(), &variant);
        value.append(&variant);
        // Containers are closed innermost first (variant into entry, then entry into array), since
        // libdbus finishes a child before its parent goes on.
        dbus_message_iter_close_container(&entry, &variant);
        dbus_message_iter_close_container(&array, &entry);
    }
    dbus_message_iter_close_container(it, &array);
}

// Turns a Dictionary into a Value so that dictionaries nest, e.g. IPv4 inside a service's
// properties; the entries are captured by copy and live as long as the Value.
Value dictionary(Dictionary entries)
{
    return { "a{sv}", [entries](DBusMessageIter* it) { appendDictionary(it, entries); } };
}

// The full property set of a connected wifi service, sent by the first ServicesChanged seed;
// between them the entries use every Value kind: s, b, y, q, as and nested a{sv}.
const Dictionary wifiService = {
    { "Name", text("Farmyard") },
    { "Type", text("wifi") },
    { "Security", texts({ "psk" }) },
    { "State", text("ready") },
    { "Strength", byte(72) },
    { "Favorite", flag(true) },
    { "Immutable", flag(false) },
    { "AutoConnect", flag(true) },
    { "Roaming", flag(false) },
    { "Nameservers", texts({ "192.168.1.1", "fd00::1" }) },
    { "Nameservers.Configuration", texts({}) },
    { "Timeservers", texts({ "pool.ntp.org" }) },
    { "Domains", texts({ "farm.lan" }) },
    { "IPv4",
        dictionary({ { "Method", text("dhcp") }, { "Address", text("192.168.1.23") },
            { "Netmask", text("255.255.255.0") }, { "Gateway", text("192.168.1.1") } }) },
    { "IPv4.Configuration", dictionary({ { "Method", text("dhcp") } }) },
    { "IPv6",
        dictionary({ { "Method", text("auto") }, { "Address", text("fd00::23") },
            { "PrefixLength", byte(64) }, { "Privacy", text("disabled") } }) },
    { "Proxy",
        dictionary({ { "Method", text("manual") }, { "Servers", texts({ "proxy:3128" }) },
            { "Excludes", texts({ "localhost" }) } }) },
    { "Provider", dictionary({ { "Host", text("vpn.example") }, { "Type", text("openvpn") } }) },
    { "Ethernet",
        dictionary({ { "Method", text("auto") }, { "Interface", text("wlan0") },
            { "Address", text("00:22:B0:C0:FF:EE") }, { "MTU", word(1500) } }) },
};

DBusMessage* signal(const char* path, const char* interface, const char* member)
{
    return dbus_message_new_signal(path, interface, member);
}

// A method call on net.connman.Agent at the agent's path, the way connmand calls the client's
// registered agent.
DBusMessage* call(const char* member)
{
    return dbus_message_new_method_call(
        "net.connman.ConnmanUI", agent, "net.connman.Agent", member);
}

// Basic values are appended through the address of the pointer, hence &path here and &value below.
void appendPath(DBusMessageIter* it, const char* path)
{
    dbus_message_iter_append_basic(it, DBUS_TYPE_OBJECT_PATH, &path);
}

void appendText(DBusMessageIter* it, const char* value)
{
    dbus_message_iter_append_basic(it, DBUS_TYPE_STRING, &value);
}

// Writes the "sv" pair of a PropertyChanged body as two top-level arguments, not as a dict entry.
void appendProperty(DBusMessageIter* it, const char* name, const Value& value)
{
    DBusMessageIter variant;
    appendText(it, name);
    dbus_message_iter_open_container(it, DBUS_TYPE_VARIANT, value.signature.c_str(), &variant);
    value.append(&variant);
    dbus_message_iter_close_container(it, &variant);
}

// Body "a(oa{sv})ao": a struct of path and property dictionary for each changed service, then the
// paths of the removed services. Both lists may be empty.
DBusMessage* servicesChanged(const std::vector<std::pair<const char*, Dictionary>>& changed,
    const std::vector<const char*>& removed)
{
    DBusMessage* message = signal("/", "net.connman.Manager", "ServicesChanged");
    DBusMessageIter it;
    DBusMessageIter list;
    dbus_message_iter_init_append(message, &it);
    // The struct signature is spelt out because the array must know its element type before any
    // element is written.
    dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "(oa{sv})", &list);
    for (const auto& [path, properties] : changed) {
        DBusMessageIter entry;
        dbus_message_iter_open_container(&list, DBUS_TYPE_STRUCT, nullptr, &entry);
        appendPath(&entry, path);
        appendDictionary(&entry, properties);
        dbus_message_iter_close_container(&list, &entry);
    }
    dbus_message_iter_close_container(&it, &list);
    DBusMessageIter paths;
    dbus_message_iter_open_container(&it, DBUS_TYPE_ARRAY, "o", &paths);
    for (const char* path : removed)
        appendPath(&paths, path);
    dbus_message_iter_close_container(&it, &paths);
    return message;
}

// A PropertyChanged signal on the object's own path and interface, with the "sv" body.
DBusMessage* propertyChanged(
    const char* path, const char* interface, const char* name, const Value& value)
{
    DBusMessage* message = signal(path, interface, "PropertyChanged");
    DBusMessageIter it;
    dbus_message_iter_init_append(message, &it);
    appendProperty(&it, name, value);
    return message;
}

// Body "oa{sv}": the new ethernet technology's path, then its properties.
DBusMessage* technologyAdded()
{
    DBusMessage* message = signal("/", "net.connman.Manager", "TechnologyAdded");
    DBusMessageIter it;
    dbus_message_iter_init_append(message, &it);
    appendPath(&it, "/net/connman/technology/ethernet");
    appendDictionary(&it,
        { { "Name", text("Wired") }, { "Type", text("ethernet") }, { "Powered", flag(true) },
            { "Connected", flag(true) } });
    return message;
}

// The body is only the removed technology's path.
DBusMessage* technologyRemoved()
{
    DBusMessage* message = signal("/", "net.connman.Manager", "TechnologyRemoved");
    DBusMessageIter it;
    dbus_message_iter_init_append(message, &it);
    appendPath(&it, wifi);
    return message;
}

// Call body "oa{sv}": the service path, then one entry per requested field, each itself a
// dictionary (see field).
DBusMessage* requestInput(const Dictionary& fields)
{
    DBusMessage* message = call("RequestInput");
    DBusMessageIter it;
    dbus_message_iter_init_append(message, &it);
    appendPath(&it, service);
    appendDictionary(&it, fields);
    return message;
}

// Appends an "os" body (the service path, then the text) to a message already made and returns the
// same message; used for ReportError and RequestBrowser.
DBusMessage* withPathAndText(DBusMessage* message, const char* value)
{
    DBusMessageIter it;
    dbus_message_iter_init_append(message, &it);
    appendPath(&it, service);
    appendText(&it, value);
    return message;
}

// A field description holding just Type and Requirement; PreviousPassphrase is built by hand
// because it also carries a Value.
Value field(const char* type, const char* requirement)
{
    return dictionary({ { "Type", text(type) }, { "Requirement", text(requirement) } });
}

} // namespace

// Exits with 2 on wrong usage, with 1 when a message cannot be marshalled or its file cannot be
// written, and with 0 after every seed is written.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    // Each name becomes the file name of its seed in DIR. All messages are built before any file
    // is written.
    const std::vector<std::pair<const char*, DBusMessage*>> seeds = {
        { "services-changed", servicesChanged({ { service, wifiService } }, { otherService }) },
        { "services-changed-listed-and-removed",
            servicesChanged({ { service, { { "State", text("idle") } } }, { otherService, {} } },
                { service }) },
        { "services-changed-empty", servicesChanged({}, {}) },
        { "service-state",
            propertyChanged(service, "net.connman.Service", "State", text("failure")) },
        { "service-error",
            propertyChanged(service, "net.connman.Service", "Error", text("invalid-key")) },
        { "service-strength",
            propertyChanged(service, "net.connman.Service", "Strength", byte(31)) },
        { "service-ipv4",
            propertyChanged(service, "net.connman.Service", "IPv4",
                dictionary({ { "Method", text("manual") }, { "Address", text("10.0.0.7") } })) },
        { "service-nameservers",
            propertyChanged(
                service, "net.connman.Service", "Nameservers", texts({ "10.0.0.1", "10.0.0.2" })) },
        { "service-ethernet",
            propertyChanged(service, "net.connman.Service", "Ethernet",
                dictionary({ { "MTU", word(1400) }, { "Speed", word(100) } })) },
        { "manager-state", propertyChanged("/", "net.connman.Manager", "State", text("online")) },
        { "manager-offline",
            propertyChanged("/", "net.connman.Manager", "OfflineMode", flag(true)) },
        { "technology-powered",
            propertyChanged(wifi, "net.connman.Technology", "Powered", flag(false)) },
        { "technology-tethering-identifier",
            propertyChanged(
                wifi, "net.connman.Technology", "TetheringIdentifier", text("terminal")) },
        { "technology-added", technologyAdded() },
        { "technology-removed", technologyRemoved() },
        { "request-input-psk",
            requestInput({ { "Passphrase", field("psk", "mandatory") },
                { "PreviousPassphrase",
                    dictionary({ { "Type", text("psk") }, { "Requirement", text("informational") },
                        { "Value", text("old secret") } }) },
                { "WPS", field("wpspin", "alternate") } }) },
        { "request-input-hidden",
            requestInput({ { "Name", field("string", "mandatory") },
                { "SSID", field("ssid", "alternate") } }) },
        { "request-input-eap",
            requestInput({ { "Identity", field("string", "mandatory") },
                { "Passphrase", field("passphrase", "mandatory") } }) },
        { "request-input-login",
            requestInput({ { "Username", field("string", "mandatory") },
                { "Password", field("passphrase", "mandatory") } }) },
        { "report-error", withPathAndText(call("ReportError"), "invalid-key") },
        { "request-browser", withPathAndText(call("RequestBrowser"), "http://portal.example/") },
        { "cancel", call("Cancel") },
        { "release", call("Release") },
    };
    const std::string dir = argv[1];
    for (const auto& [name, message] : seeds) {
        // A message on the wire always has a serial, and ConnMan's start at 1.
        dbus_message_set_serial(message, 1);
        // dbus_message_marshal allocates this buffer; it is released with dbus_free once written.
        char* bytes = nullptr;
        int length = 0;
        // Marshalling fails only when no memory can be had; the tool then stops with 1.
        if (!dbus_message_marshal(message, &bytes, &length))
            return 1;
        const std::string path = dir + "/" + name;
        // Binary mode, so the bytes go out unchanged; an existing seed of the same name is
        // overwritten.
        std::FILE* out = std::fopen(path.c_str(), "wb");
        // A short write counts as a failure like a failed open, and perror reports the path with
        // the system's reason.
        if (out == nullptr
            || std::fwrite(bytes, 1, static_cast<std::size_t>(length), out)
                != static_cast<std::size_t>(length)) {
            std::perror(path.c_str());
            return 1;
        }
        // The file is closed before the buffer is freed and the message's reference dropped; seeds
        // holds the one reference each new_* call gave.
        std::fclose(out);
        dbus_free(bytes);
        dbus_message_unref(message);
    }
    return 0;
}
