// Feeds the ConnMan client's message readers (wifi/ConnmanMessages.h) every
// input as one marshalled D-Bus message (dbus_message_demarshal, no bus):
// each argument goes through for_each_property and for_each_object, every
// property value through every typed reader, the message through
// read_property_changed, as replies and signals from ConnMan reach them.
//
// Beyond not crashing it asserts that
// - a reader that refuses a value leaves its target untouched, and a
//   sub-record (IPv4, IPv6, Proxy, Provider, Ethernet) is created only with
//   at least one field in it;
// - a property name handed out is never null, and read_property_changed
//   gives a non-empty name only for an "sv" message;
// - a ";"-joined string list sent through append_variant reads back
//   unchanged with read_string_array (valid UTF-8 only, as D-Bus requires).
#include "FuzzSandbox.h"

#include "wifi/ConnmanMessages.h"

#include <dbus/dbus.h>
#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

using namespace dorovozez;
using namespace dorovozez::connman;
using fuzzing::require;

namespace {

constexpr int maxDictionaryDepth = 4;

template <typename Value, typename Reader>
void checkScalarReader(DBusMessageIter value, Reader read, Value sentinel)
{
    Value target = sentinel;
    if (!read(&value, target))
        require(target == sentinel, "a refused value changed its target");
}

// True when at least one optional member of the record holds a value.
bool anySet(const Ipv4Settings& r) { return r.method || r.address || r.netmask || r.gateway; }
bool anySet(const Ipv6Settings& r)
{
    return r.method || r.address || r.prefixLength || r.gateway || r.privacy;
}
bool anySet(const ProxySettings& r) { return r.method || r.url || r.servers || r.excludes; }
bool anySet(const ProviderInfo& r) { return r.host || r.domain || r.name || r.type; }
bool anySet(const EthernetInfo& r)
{
    return r.method || r.interface || r.address || r.mtu || r.speed || r.duplex;
}

template <typename Record>
void checkSubRecord(DBusMessageIter value, bool (*read)(DBusMessageIter*, std::unique_ptr<Record>&))
{
    std::unique_ptr<Record> created;
    read(&value, created);
    if (created != nullptr)
        require(anySet(*created), "an empty sub-record was created");
}

void checkValue(DBusMessageIter* value, int depth);

void checkDictionary(DBusMessageIter value, int depth)
{
    read_dictionary(&value, [depth](const char* key, DBusMessageIter* field) {
        require(key != nullptr, "a dictionary key is null");
        if (depth < maxDictionaryDepth)
            checkValue(field, depth + 1);
    });
}

void checkValue(DBusMessageIter* value, int depth)
{
    checkScalarReader<OptionalString>(*value, read_string, OptionalString("sentinel"));
    checkScalarReader<OptionalString>(*value, read_string, std::nullopt);
    checkScalarReader<bool>(*value, read_bool, true);
    checkScalarReader<uint8_t>(*value, read_byte, 0xa5);
    checkScalarReader<uint16_t>(*value, read_uint16, 0xa5a5);
    checkScalarReader<OptionalString>(*value, read_string_array, OptionalString("sentinel"));
    checkSubRecord<Ipv4Settings>(*value, read_ipv4);
    checkSubRecord<Ipv6Settings>(*value, read_ipv6);
    checkSubRecord<ProxySettings>(*value, read_proxy);
    checkSubRecord<ProviderInfo>(*value, read_provider);
    checkSubRecord<EthernetInfo>(*value, read_ethernet);
    checkDictionary(*value, depth);
}

void checkArgument(DBusMessageIter argument)
{
    DBusMessageIter properties = argument;
    for_each_property(&properties, [](const char* name, DBusMessageIter* value) {
        require(name != nullptr, "a property name is null");
        checkValue(value, 0);
    });
    DBusMessageIter objects = argument;
    for_each_object(&objects, [](const char* path, DBusMessageIter* entries) {
        require(path != nullptr, "an object path is null");
        for_each_property(entries, [](const char* name, DBusMessageIter* value) {
            require(name != nullptr, "a property name is null");
            checkValue(value, 0);
        });
    });
}

// A ";"-joined list as SetProperty sends it and ConnMan's signal returns it.
void checkStringListRoundTrip(const char* joined)
{
    DBusMessage* message = dbus_message_new_signal("/", "net.connman.Service", "PropertyChanged");
    require(message != nullptr, "out of memory");
    DBusMessageIter append;
    dbus_message_iter_init_append(message, &append);
    require(append_variant(&append, PropertyValue::stringList(joined)),
        "a string list was not appended");
    DBusMessageIter read;
    dbus_message_iter_init(message, &read);
    OptionalString back;
    require(read_string_array(&read, back), "a string list did not read back");
    require(
        *joined == '\0' ? !back : (back && *back == joined), "a string list changed on its way");
    dbus_message_unref(message);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    DBusError error;
    dbus_error_init(&error);
    DBusMessage* message = dbus_message_demarshal(
        reinterpret_cast<const char*>(data), static_cast<int>(size), &error);
    dbus_error_free(&error);
    if (message == nullptr)
        return 0;

    DBusMessageIter argument;
    if (dbus_message_iter_init(message, &argument)) {
        do {
            checkArgument(argument);
        } while (dbus_message_iter_next(&argument));
    }

    const char* name = nullptr;
    DBusMessageIter value;
    if (read_property_changed(message, &name, &value)) {
        require(dbus_message_has_signature(message, "sv") && name != nullptr && *name != '\0',
            "a property change taken from another message");
        checkValue(&value, 0);
    }
    reply_has_signature(message, "a(oa{sv})");

    // Strings of the message as list texts: valid UTF-8 without NUL.
    if (dbus_message_iter_init(message, &argument)
        && dbus_message_iter_get_arg_type(&argument) == DBUS_TYPE_STRING) {
        const char* text = nullptr;
        dbus_message_iter_get_basic(&argument, &text);
        checkStringListRoundTrip(text);
    }
    dbus_message_unref(message);
    return 0;
}
