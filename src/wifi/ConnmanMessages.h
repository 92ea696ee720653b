// The message work shared by the ConnMan client's modules: reading property
// dictionaries out of replies and signals, building and sending method calls
// and SetProperty requests, and the per-property slots that hold a deferred
// notice, a pending SetProperty and a deferred SetProperty error.
//
// Readers check every type code before they read and leave the stored value
// alone on a mismatch: whatever arrives on the bus is outside input.
#pragma once

#include "wifi/ConnmanTypes.h"

#include <dbus/dbus.h>
#include <glib.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace dorovozez::connman {

// One property of one object: its deferred notice, its pending SetProperty
// and its deferred error notice. `fire` and `fireError` are the owner
// module's, called from the main loop. `accepted`, where the owner sets it,
// gets each SetProperty call ConnMan answered without error ("sv", as a
// PropertyChanged signal carries it): ConnMan signals no change it sees as
// none, nor every change it makes itself, so the accepted value is the
// only word the owner gets of it. Called from the D-Bus dispatch.
struct PropertySlot {
    void* owner = nullptr;
    int index = 0;
    void (*fire)(PropertySlot* slot) = nullptr;
    void (*fireError)(PropertySlot* slot) = nullptr;
    void (*accepted)(PropertySlot* slot, DBusMessage* call) = nullptr;
    guint notice = 0;
    guint errorNotice = 0;
    DBusPendingCall* pending = nullptr;
    DBusMessage* pendingCall = nullptr; // the SetProperty sent, while it is pending
};

// Schedules the slot's notice on the main loop with a zero interval,
// replacing one already scheduled, so changes between two turns of the loop
// are reported once.
void schedule_notice(PropertySlot* slot);
void schedule_error_notice(PropertySlot* slot);
// Cancels both notices and the pending SetProperty.
void clear_slot(PropertySlot* slot);

// --- reading ---

// Each reader takes an iterator on a variant and reads the value inside it.
// False (and the target untouched) when the type differs.
bool read_string(DBusMessageIter* variant, OptionalString& target);
bool read_bool(DBusMessageIter* variant, bool& target);
bool read_byte(DBusMessageIter* variant, uint8_t& target);
bool read_uint16(DBusMessageIter* variant, uint16_t& target);
// "as" joined with ";"; an empty array stores no string.
bool read_string_array(DBusMessageIter* variant, OptionalString& target);
// "a{sv}": calls `entry` with each key and an iterator on its variant.
bool read_dictionary(DBusMessageIter* variant,
    const std::function<void(const char* key, DBusMessageIter* value)>& entry);

// Sub-records: updated in place, created only when at least one known key
// was read.
bool read_ipv4(DBusMessageIter* variant, std::unique_ptr<Ipv4Settings>& target);
bool read_ipv6(DBusMessageIter* variant, std::unique_ptr<Ipv6Settings>& target);
bool read_proxy(DBusMessageIter* variant, std::unique_ptr<ProxySettings>& target);
bool read_provider(DBusMessageIter* variant, std::unique_ptr<ProviderInfo>& target);
bool read_ethernet(DBusMessageIter* variant, std::unique_ptr<EthernetInfo>& target);

// Walks an iterator positioned on an "a{sv}" argument; false when it is not one.
bool for_each_property(DBusMessageIter* array,
    const std::function<void(const char* name, DBusMessageIter* value)>& entry);

// Walks an iterator positioned on an "a(oa{sv})" argument; for each entry
// `entry` gets the path and an iterator on its "a{sv}". False when the
// argument has another type.
bool for_each_object(DBusMessageIter* array,
    const std::function<void(const char* path, DBusMessageIter* properties)>& entry);

// Reads a PropertyChanged signal: (s name, v value). False for any other
// signature or an empty name.
bool read_property_changed(DBusMessage* message, const char** name, DBusMessageIter* value);

// True when the reply carries exactly the given signature.
bool reply_has_signature(DBusMessage* reply, const char* signature);

// --- sending ---

// A value for SetProperty: a basic value, an array of strings or a
// dictionary whose values are basic values or arrays of strings.
struct PropertyValue {
    enum class Kind { Basic, StringArray, Dictionary };
    Kind kind = Kind::Basic;
    int type = DBUS_TYPE_INVALID;
    DBusBasicValue basic {};
    std::string text; // strings, object paths and signatures
    std::vector<std::string> strings;
    std::vector<std::pair<std::string, PropertyValue>> entries;

    static PropertyValue boolean(bool value);
    static PropertyValue byte(uint8_t value);
    static PropertyValue string(const std::string& value);
    // Splits a ";"-separated text; the empty text is the empty array.
    static PropertyValue stringList(const std::string& joined);
    static PropertyValue dictionary(std::vector<std::pair<std::string, PropertyValue>> entries);
};

// Appends the value as a variant; false for a type that cannot be sent.
bool append_variant(DBusMessageIter* iter, const PropertyValue& value);

// A method call to ConnMan without arguments; null when out of memory.
DBusMessage* new_call(const char* path, const char* interface, const char* method);

// Sends without awaiting a reply and drops the message: 0, or -EINVAL when
// it could not be sent.
int send_call(DBusConnection* connection, DBusMessage* message);

// Sends and awaits the reply through `notify`; *pending holds the call.
// 0, or -EINVAL (message dropped) when it could not be sent.
int send_call_with_reply(DBusConnection* connection, DBusMessage* message,
    DBusPendingCall** pending, DBusPendingCallNotifyFunction notify, void* data);

// Cancels and drops a pending call, if any.
void cancel_call(DBusPendingCall** pending);
// Drops a call whose reply has arrived.
void finish_call(DBusPendingCall** pending);

// SetProperty (name, variant) to the object, awaited in the slot: -EINVAL
// when one is already pending for the slot or it cannot be sent, -ENOMEM
// when the message cannot be built.
int send_set_property(DBusConnection* connection, const char* path, const char* interface,
    const char* name, const PropertyValue& value, PropertySlot* slot);

} // namespace dorovozez::connman
