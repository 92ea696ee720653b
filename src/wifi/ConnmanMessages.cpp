/*
 * Shared D-Bus helpers for the ConnMan client: reading typed values out of variants and property
 * dictionaries, building variants for SetProperty, and sending calls with or without a reply. A
 * PropertySlot ties a property to deferred notices. schedule_notice and schedule_error_notice post
 * a zero-delay main-loop source that later calls the slot's fire or fireError, replacing any
 * source still queued, so repeated changes before the loop turns give one notice.
 * send_set_property keeps a reference to the sent message in the slot, and setPropertyReplied then
 * either schedules an error notice or hands that message to the slot's accepted callback.
 * clear_slot must run before a slot's memory is freed.
 */
#include "wifi/ConnmanMessages.h"

#include "wifi/ConnmanNames.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace dorovozez {

// Null and any string missing from the table both give CONNMAN_STATE_OFFLINE, never
// CONNMAN_STATE_UNKNOWN.
ConnmanState connman_state_from_string(const char* state)
{
    static const std::pair<const char*, ConnmanState> table[] = {
        { "offline", CONNMAN_STATE_OFFLINE },
        { "idle", CONNMAN_STATE_IDLE },
        { "ready", CONNMAN_STATE_READY },
        { "online", CONNMAN_STATE_ONLINE },
        { "failure", CONNMAN_STATE_FAILURE },
    };
    if (state != nullptr) {
        for (const auto& entry : table) {
            if (std::strcmp(state, entry.first) == 0)
                return entry.second;
        }
    }
    return CONNMAN_STATE_OFFLINE;
}

namespace connman {

namespace {

// The id is zeroed before firing because returning G_SOURCE_REMOVE destroys the source; a fire
// callback that reschedules then starts from a clear id instead of removing a dead one.
gboolean runNotice(gpointer data)
{
    auto* slot = static_cast<PropertySlot*>(data);
    slot->notice = 0;
    if (slot->fire != nullptr)
        slot->fire(slot);
    return G_SOURCE_REMOVE;
}

gboolean runErrorNotice(gpointer data)
{
    auto* slot = static_cast<PropertySlot*>(data);
    slot->errorNotice = 0;
    if (slot->fireError != nullptr)
        slot->fireError(slot);
    return G_SOURCE_REMOVE;
}

// Removing and zeroing together keeps an id from being removed twice.
void removeSource(guint& source)
{
    if (source != 0) {
        g_source_remove(source);
        source = 0;
    }
}

// Steps into a variant and checks the type it contains; false when `variant` is not a variant or
// holds another type, and callers then leave their target untouched.
bool enterVariant(DBusMessageIter* variant, int type, DBusMessageIter* value)
{
    if (dbus_message_iter_get_arg_type(variant) != DBUS_TYPE_VARIANT)
        return false;
    dbus_message_iter_recurse(variant, value);
    return dbus_message_iter_get_arg_type(value) == type;
}

// Drops the slot's reference to the SetProperty message that send_set_property kept.
void releasePendingCall(PropertySlot* slot)
{
    if (slot->pendingCall != nullptr)
        dbus_message_unref(slot->pendingCall);
    slot->pendingCall = nullptr;
}

// An error reply prints its message and schedules the error notice. A success calls `accepted`
// directly, with the message that was sent, so the owner can apply the value it asked for. A
// missing reply does neither, and in every case the kept message is released afterwards.
void setPropertyReplied(DBusPendingCall* call, void* data)
{
    auto* slot = static_cast<PropertySlot*>(data);
    DBusMessage* reply = dbus_pending_call_steal_reply(call);
    finish_call(&slot->pending);
    if (reply != nullptr) {
        DBusError error;
        dbus_error_init(&error);
        if (dbus_set_error_from_message(&error, reply)) {
            std::printf("SetProperty Error: %s\n", error.message != nullptr ? error.message : "");
            std::fflush(stdout);
            dbus_error_free(&error);
            schedule_error_notice(slot);
        } else if (slot->accepted != nullptr && slot->pendingCall != nullptr) {
            slot->accepted(slot, slot->pendingCall);
        }
        dbus_message_unref(reply);
    }
    releasePendingCall(slot);
}

// String-like types are appended through a pointer to `text`; all others are appended from the
// `basic` union, whose member must match `type`.
bool appendBasic(DBusMessageIter* iter, const PropertyValue& value)
{
    if (value.type == DBUS_TYPE_STRING || value.type == DBUS_TYPE_OBJECT_PATH
        || value.type == DBUS_TYPE_SIGNATURE) {
        const char* text = value.text.c_str();
        return dbus_message_iter_append_basic(iter, value.type, &text);
    }
    return dbus_message_iter_append_basic(iter, value.type, &value.basic);
}

// Once an append fails, the remaining strings are skipped by the short-circuit, but the array is
// still closed; the result is false if any step failed.
bool appendStrings(DBusMessageIter* iter, const std::vector<std::string>& strings)
{
    DBusMessageIter array;
    if (!dbus_message_iter_open_container(iter, DBUS_TYPE_ARRAY, "s", &array))
        return false;
    bool ok = true;
    for (const std::string& s : strings) {
        const char* text = s.c_str();
        ok = ok && dbus_message_iter_append_basic(&array, DBUS_TYPE_STRING, &text);
    }
    return dbus_message_iter_close_container(iter, &array) && ok;
}

// The variant signature of a basic value: its own type code for the types
// ConnMan's properties use. Anything else cannot be sent.
bool basicSignature(int type, char signature[2])
{
    // Any type code outside this list, including every container type, gives false, which
    // append_variant returns as failure.
    static const char sendable[] = "bdginoqsuy";
    if (type == DBUS_TYPE_INVALID || std::strchr(sendable, type) == nullptr)
        return false;
    signature[0] = static_cast<char>(type);
    signature[1] = '\0';
    return true;
}

} // namespace

// A zero-timeout source runs on a later turn of the loop, outside the D-Bus dispatch that called
// this. The older queued notice is removed first, so two changes before it runs give one call to
// fire.
void schedule_notice(PropertySlot* slot)
{
    removeSource(slot->notice);
    slot->notice = g_timeout_add(0, runNotice, slot);
}

void schedule_error_notice(PropertySlot* slot)
{
    removeSource(slot->errorNotice);
    slot->errorNotice = g_timeout_add(0, runErrorNotice, slot);
}

// Leaves the slot with no queued notices, no pending call and no kept message.
void clear_slot(PropertySlot* slot)
{
    removeSource(slot->notice);
    removeSource(slot->errorNotice);
    cancel_call(&slot->pending);
    releasePendingCall(slot);
}

// A null string from D-Bus is stored as empty; on a type mismatch `target` keeps its old value.
bool read_string(DBusMessageIter* variant, OptionalString& target)
{
    DBusMessageIter value;
    if (!enterVariant(variant, DBUS_TYPE_STRING, &value))
        return false;
    const char* text = nullptr;
    dbus_message_iter_get_basic(&value, &text);
    target = std::string(text != nullptr ? text : "");
    return true;
}

bool read_bool(DBusMessageIter* variant, bool& target)
{
    DBusMessageIter value;
    if (!enterVariant(variant, DBUS_TYPE_BOOLEAN, &value))
        return false;
    dbus_bool_t flag = FALSE;
    dbus_message_iter_get_basic(&value, &flag);
    target = flag != FALSE;
    return true;
}

bool read_byte(DBusMessageIter* variant, uint8_t& target)
{
    DBusMessageIter value;
    if (!enterVariant(variant, DBUS_TYPE_BYTE, &value))
        return false;
    unsigned char byte = 0;
    dbus_message_iter_get_basic(&value, &byte);
    target = byte;
    return true;
}

bool read_uint16(DBusMessageIter* variant, uint16_t& target)
{
    DBusMessageIter value;
    if (!enterVariant(variant, DBUS_TYPE_UINT16, &value))
        return false;
    dbus_uint16_t number = 0;
    dbus_message_iter_get_basic(&value, &number);
    target = number;
    return true;
}

// Joins the elements with ';', e.g. ["a", "b"] gives "a;b", and an empty array resets `target` to
// no value. PropertyValue::stringList splits such a string back into a list.
bool read_string_array(DBusMessageIter* variant, OptionalString& target)
{
    DBusMessageIter value;
    if (!enterVariant(variant, DBUS_TYPE_ARRAY, &value)
        || dbus_message_iter_get_element_type(&value) != DBUS_TYPE_STRING)
        return false;
    DBusMessageIter element;
    dbus_message_iter_recurse(&value, &element);
    std::string joined;
    bool any = false;
    while (dbus_message_iter_get_arg_type(&element) == DBUS_TYPE_STRING) {
        const char* text = nullptr;
        dbus_message_iter_get_basic(&element, &text);
        if (any)
            joined += ';';
        joined += text;
        any = true;
        dbus_message_iter_next(&element);
    }
    if (any)
        target = joined;
    else
        target.reset();
    return true;
}

// Accepts a variant holding any array; for_each_property then rejects arrays whose elements are
// not dictionary entries.
bool read_dictionary(DBusMessageIter* variant,
    const std::function<void(const char* key, DBusMessageIter* value)>& entry)
{
    DBusMessageIter value;
    if (!enterVariant(variant, DBUS_TYPE_ARRAY, &value))
        return false;
    return for_each_property(&value, entry);
}

namespace {

// Outcome of one key: not a key of the record, read, or a known key whose value has the wrong
// type.
enum class Field { Unknown, Read, WrongType };

// Reads a dictionary into a sub-record of type T; `field` handles one key.
// ConnMan always sends the whole dictionary, so it replaces the record: an
// empty one (IPv4 after a disconnect) leaves no record, rather than the
// address the service no longer has. A known key of the wrong type rejects
// the whole value.
template <typename T>
bool readSubRecord(DBusMessageIter* variant, std::unique_ptr<T>& target,
    const std::function<Field(T&, const char*, DBusMessageIter*)>& field)
{
    // Keys are read into a fresh record, so a rejected or empty dictionary never leaves the old
    // record half overwritten. Unknown keys alone count as empty: {"Foo": 1} resets `target`.
    auto fresh = std::make_unique<T>();
    bool anyKey = false;
    bool wrongType = false;
    if (!read_dictionary(variant,
            [&](const char* key, DBusMessageIter* value) {
                const Field result = field(*fresh, key, value);
                anyKey = anyKey || result == Field::Read;
                wrongType = wrongType || result == Field::WrongType;
            })
        || wrongType)
        return false;
    if (anyKey)
        target = std::move(fresh);
    else
        target.reset();
    return true;
}

// Maps a reader's success to Read and its failure to WrongType.
Field known(bool read) { return read ? Field::Read : Field::WrongType; }

bool is(const char* key, const char* name) { return std::strcmp(key, name) == 0; }

} // namespace

bool read_ipv4(DBusMessageIter* variant, std::unique_ptr<Ipv4Settings>& target)
{
    return readSubRecord<Ipv4Settings>(
        variant, target, [](Ipv4Settings& r, const char* key, DBusMessageIter* v) {
            if (is(key, "Method"))
                return known(read_string(v, r.method));
            if (is(key, "Address"))
                return known(read_string(v, r.address));
            if (is(key, "Netmask"))
                return known(read_string(v, r.netmask));
            if (is(key, "Gateway"))
                return known(read_string(v, r.gateway));
            return Field::Unknown;
        });
}

bool read_ipv6(DBusMessageIter* variant, std::unique_ptr<Ipv6Settings>& target)
{
    return readSubRecord<Ipv6Settings>(
        variant, target, [](Ipv6Settings& r, const char* key, DBusMessageIter* v) {
            if (is(key, "Method"))
                return known(read_string(v, r.method));
            if (is(key, "Address"))
                return known(read_string(v, r.address));
            // The prefix length must be a byte; any other type rejects the whole IPv6 dictionary.
            if (is(key, "PrefixLength")) {
                uint8_t length = 0;
                if (!read_byte(v, length))
                    return Field::WrongType;
                r.prefixLength = length;
                return Field::Read;
            }
            if (is(key, "Gateway"))
                return known(read_string(v, r.gateway));
            if (is(key, "Privacy"))
                return known(read_string(v, r.privacy));
            return Field::Unknown;
        });
}

bool read_proxy(DBusMessageIter* variant, std::unique_ptr<ProxySettings>& target)
{
    return readSubRecord<ProxySettings>(
        variant, target, [](ProxySettings& r, const char* key, DBusMessageIter* v) {
            if (is(key, "Method"))
                return known(read_string(v, r.method));
            if (is(key, "URL"))
                return known(read_string(v, r.url));
            if (is(key, "Servers"))
                return known(read_string_array(v, r.servers));
            if (is(key, "Excludes"))
                return known(read_string_array(v, r.excludes));
            return Field::Unknown;
        });
}

bool read_provider(DBusMessageIter* variant, std::unique_ptr<ProviderInfo>& target)
{
    return readSubRecord<ProviderInfo>(
        variant, target, [](ProviderInfo& r, const char* key, DBusMessageIter* v) {
            if (is(key, "Host"))
                return known(read_string(v, r.host));
            if (is(key, "Domain"))
                return known(read_string(v, r.domain));
            if (is(key, "Name"))
                return known(read_string(v, r.name));
            if (is(key, "Type"))
                return known(read_string(v, r.type));
            return Field::Unknown;
        });
}

bool read_ethernet(DBusMessageIter* variant, std::unique_ptr<EthernetInfo>& target)
{
    return readSubRecord<EthernetInfo>(
        variant, target, [](EthernetInfo& r, const char* key, DBusMessageIter* v) {
            if (is(key, "Method"))
                return known(read_string(v, r.method));
            if (is(key, "Interface"))
                return known(read_string(v, r.interface));
            if (is(key, "Address"))
                return known(read_string(v, r.address));
            // MTU and Speed share one uint16 read, and the conditional picks which field receives
            // it; "MTU" with 1500 sets r.mtu to 1500.
            if (is(key, "MTU") || is(key, "Speed")) {
                uint16_t number = 0;
                if (!read_uint16(v, number))
                    return Field::WrongType;
                (is(key, "MTU") ? r.mtu : r.speed) = number;
                return Field::Read;
            }
            if (is(key, "Duplex"))
                return known(read_string(v, r.duplex));
            return Field::Unknown;
        });
}

// Calls `entry` for each dictionary entry with a string key and a variant value, passing an
// iterator positioned on the variant. Entries of any other shape, or with an empty key, are
// skipped. Returns false only when `array` is not an array of dictionary entries.
bool for_each_property(DBusMessageIter* array,
    const std::function<void(const char* name, DBusMessageIter* value)>& entry)
{
    if (dbus_message_iter_get_arg_type(array) != DBUS_TYPE_ARRAY
        || dbus_message_iter_get_element_type(array) != DBUS_TYPE_DICT_ENTRY)
        return false;
    DBusMessageIter dict;
    dbus_message_iter_recurse(array, &dict);
    while (dbus_message_iter_get_arg_type(&dict) == DBUS_TYPE_DICT_ENTRY) {
        DBusMessageIter pair;
        dbus_message_iter_recurse(&dict, &pair);
        if (dbus_message_iter_get_arg_type(&pair) == DBUS_TYPE_STRING) {
            const char* name = nullptr;
            dbus_message_iter_get_basic(&pair, &name);
            dbus_message_iter_next(&pair);
            if (dbus_message_iter_get_arg_type(&pair) == DBUS_TYPE_VARIANT && name[0] != '\0')
                entry(name, &pair);
        }
        dbus_message_iter_next(&dict);
    }
    return true;
}

// For a list of (object path, properties) structs, calls `entry` with each path and an iterator on
// its dictionary, skipping structs that have another shape.
bool for_each_object(DBusMessageIter* array,
    const std::function<void(const char* path, DBusMessageIter* properties)>& entry)
{
    if (dbus_message_iter_get_arg_type(array) != DBUS_TYPE_ARRAY
        || dbus_message_iter_get_element_type(array) != DBUS_TYPE_STRUCT)
        return false;
    DBusMessageIter list;
    dbus_message_iter_recurse(array, &list);
    while (dbus_message_iter_get_arg_type(&list) == DBUS_TYPE_STRUCT) {
        DBusMessageIter item;
        dbus_message_iter_recurse(&list, &item);
        if (dbus_message_iter_get_arg_type(&item) == DBUS_TYPE_OBJECT_PATH) {
            const char* path = nullptr;
            dbus_message_iter_get_basic(&item, &path);
            dbus_message_iter_next(&item);
            if (dbus_message_iter_get_arg_type(&item) == DBUS_TYPE_ARRAY
                && dbus_message_iter_get_element_type(&item) == DBUS_TYPE_DICT_ENTRY)
                entry(path, &item);
        }
        dbus_message_iter_next(&list);
    }
    return true;
}

// Only a body of exactly (string, variant) with a non-empty name is accepted. `value` is left on
// the variant, which is what every read_* helper expects.
bool read_property_changed(DBusMessage* message, const char** name, DBusMessageIter* value)
{
    if (!dbus_message_has_signature(message, "sv"))
        return false;
    DBusMessageIter iter;
    dbus_message_iter_init(message, &iter);
    dbus_message_iter_get_basic(&iter, name);
    if ((*name)[0] == '\0')
        return false;
    dbus_message_iter_next(&iter);
    *value = iter;
    return true;
}

// Error replies fail this check even when their signature matches.
bool reply_has_signature(DBusMessage* reply, const char* signature)
{
    return reply != nullptr && dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_METHOD_RETURN
        && dbus_message_has_signature(reply, signature);
}

PropertyValue PropertyValue::boolean(bool value)
{
    PropertyValue v;
    v.type = DBUS_TYPE_BOOLEAN;
    v.basic.bool_val = value ? TRUE : FALSE;
    return v;
}

PropertyValue PropertyValue::byte(uint8_t value)
{
    PropertyValue v;
    v.type = DBUS_TYPE_BYTE;
    v.basic.byt = value;
    return v;
}

PropertyValue PropertyValue::string(const std::string& value)
{
    PropertyValue v;
    v.type = DBUS_TYPE_STRING;
    v.text = value;
    return v;
}

// The inverse of read_string_array's joining: "a;b" gives ["a", "b"], and an empty string gives an
// empty list rather than one empty element.
PropertyValue PropertyValue::stringList(const std::string& joined)
{
    PropertyValue v;
    v.kind = Kind::StringArray;
    if (!joined.empty()) {
        gchar** parts = g_strsplit(joined.c_str(), ";", -1);
        for (gchar** part = parts; *part != nullptr; ++part)
            v.strings.emplace_back(*part);
        g_strfreev(parts);
    }
    return v;
}

PropertyValue PropertyValue::dictionary(std::vector<std::pair<std::string, PropertyValue>> entries)
{
    PropertyValue v;
    v.kind = Kind::Dictionary;
    v.entries = std::move(entries);
    return v;
}

// Wraps `value` in a variant: basic values use their own type code as the signature, string lists
// use "as", and dictionaries use "a{sv}", with each entry appended by recursion.
bool append_variant(DBusMessageIter* iter, const PropertyValue& value)
{
    DBusMessageIter variant;
    switch (value.kind) {
    case PropertyValue::Kind::Basic: {
        char signature[2];
        if (!basicSignature(value.type, signature))
            return false;
        if (!dbus_message_iter_open_container(iter, DBUS_TYPE_VARIANT, signature, &variant))
            return false;
        const bool ok = appendBasic(&variant, value);
        return dbus_message_iter_close_container(iter, &variant) && ok;
    }
    case PropertyValue::Kind::StringArray: {
        if (!dbus_message_iter_open_container(iter, DBUS_TYPE_VARIANT, "as", &variant))
            return false;
        const bool ok = appendStrings(&variant, value.strings);
        return dbus_message_iter_close_container(iter, &variant) && ok;
    }
    case PropertyValue::Kind::Dictionary: {
        if (!dbus_message_iter_open_container(iter, DBUS_TYPE_VARIANT, "a{sv}", &variant))
            return false;
        DBusMessageIter dict;
        bool ok = dbus_message_iter_open_container(&variant, DBUS_TYPE_ARRAY, "{sv}", &dict);
        for (const auto& [key, entryValue] : value.entries) {
            if (!ok)
                break;
            // Only one level of nesting is allowed: a dictionary inside a dictionary fails the
            // whole value.
            if (entryValue.kind == PropertyValue::Kind::Dictionary) {
                ok = false;
                break;
            }
            DBusMessageIter entry;
            const char* name = key.c_str();
            ok = dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry)
                && dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &name)
                && append_variant(&entry, entryValue)
                && dbus_message_iter_close_container(&dict, &entry);
        }
        // On failure the open containers are abandoned instead of closed, so no half-built
        // container is left in the message.
        if (ok)
            ok = dbus_message_iter_close_container(&variant, &dict);
        else
            dbus_message_iter_abandon_container_if_open(&variant, &dict);
        if (ok)
            return dbus_message_iter_close_container(iter, &variant);
        dbus_message_iter_abandon_container_if_open(iter, &variant);
        return false;
    }
    }
    return false;
}

// Always addressed to the ConnMan service name. A null or invalid path gives null, which send_call
// and send_call_with_reply report as -ENOMEM.
DBusMessage* new_call(const char* path, const char* interface, const char* method)
{
    if (path == nullptr || !dbus_validate_path(path, nullptr))
        return nullptr;
    return dbus_message_new_method_call(Service, path, interface, method);
}

// Takes over `message` and unrefs it in every case. The call is marked no-reply, so errors from
// ConnMan are never seen; -EINVAL means only that it could not be queued.
int send_call(DBusConnection* connection, DBusMessage* message)
{
    if (message == nullptr)
        return -ENOMEM;
    dbus_message_set_no_reply(message, TRUE);
    const bool sent = connection != nullptr && dbus_connection_send(connection, message, nullptr);
    dbus_message_unref(message);
    return sent ? 0 : -EINVAL;
}

// Also consumes `message`. On success *pending holds the call's reference and `notify` will run
// with `data`; the -1 timeout selects libdbus's default. On failure *pending is left untouched.
int send_call_with_reply(DBusConnection* connection, DBusMessage* message,
    DBusPendingCall** pending, DBusPendingCallNotifyFunction notify, void* data)
{
    if (message == nullptr)
        return -ENOMEM;
    DBusPendingCall* call = nullptr;
    if (connection == nullptr || !dbus_connection_send_with_reply(connection, message, &call, -1)
        || call == nullptr) {
        dbus_message_unref(message);
        return -EINVAL;
    }
    dbus_message_unref(message);
    if (!dbus_pending_call_set_notify(call, notify, data, nullptr)) {
        dbus_pending_call_cancel(call);
        dbus_pending_call_unref(call);
        return -ENOMEM;
    }
    *pending = call;
    return 0;
}

// For a call whose reply is still awaited; once the notify function has run, finish_call only
// releases the reference.
void cancel_call(DBusPendingCall** pending)
{
    if (*pending == nullptr)
        return;
    dbus_pending_call_cancel(*pending);
    dbus_pending_call_unref(*pending);
    *pending = nullptr;
}

void finish_call(DBusPendingCall** pending)
{
    if (*pending == nullptr)
        return;
    dbus_pending_call_unref(*pending);
    *pending = nullptr;
}

// One SetProperty per slot at a time: -EINVAL while an earlier one awaits its reply. A second
// reference is taken before sending because send_call_with_reply consumes the original; the slot
// keeps it so that setPropertyReplied can pass it to `accepted`.
int send_set_property(DBusConnection* connection, const char* path, const char* interface,
    const char* name, const PropertyValue& value, PropertySlot* slot)
{
    if (slot->pending != nullptr)
        return -EINVAL;
    DBusMessage* message = new_call(path, interface, SetProperty);
    if (message == nullptr)
        return -ENOMEM;
    DBusMessageIter iter;
    dbus_message_iter_init_append(message, &iter);
    if (!dbus_message_iter_append_basic(&iter, DBUS_TYPE_STRING, &name)
        || !append_variant(&iter, value)) {
        dbus_message_unref(message);
        return -EINVAL;
    }
    DBusMessage* kept = dbus_message_ref(message);
    const int result
        = send_call_with_reply(connection, message, &slot->pending, setPropertyReplied, slot);
    if (result == 0)
        slot->pendingCall = kept;
    else
        dbus_message_unref(kept);
    return result;
}

} // namespace connman
} // namespace dorovozez
