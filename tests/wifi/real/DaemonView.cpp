/*
 * Asks the ConnMan Manager at "/" for its properties, technologies or services over the test's own
 * connection and flattens each reply into a map of text. objectList reads an array of (path,
 * dictionary) structs, readDictionary walks each dictionary's entries, and readValue turns each
 * variant into text, calling readDictionary again with a "Name." prefix for nested dictionaries.
 * An error reply or an unexpected top-level type yields an empty result rather than a partial one.
 */
#include "DaemonView.h"

#include <dbus/dbus.h>

namespace wifi_test {

namespace {

// Declared ahead because readDictionary and readValue call each other for dictionaries nested in
// values.
void readValue(DBusMessageIter* value, const std::string& name, Properties& into);

// Entries whose key is not a string or whose value is not a variant are skipped; the prefix makes
// nested keys unique, e.g. prefix "IPv4." and key "Address" give "IPv4.Address".
void readDictionary(DBusMessageIter* array, const std::string& prefix, Properties& into)
{
    DBusMessageIter entry;
    dbus_message_iter_recurse(array, &entry);
    // Ends at the first element that is not a dict entry, which includes the end of the array.
    while (dbus_message_iter_get_arg_type(&entry) == DBUS_TYPE_DICT_ENTRY) {
        DBusMessageIter pair;
        dbus_message_iter_recurse(&entry, &pair);
        const char* key = nullptr;
        if (dbus_message_iter_get_arg_type(&pair) == DBUS_TYPE_STRING) {
            dbus_message_iter_get_basic(&pair, &key);
            dbus_message_iter_next(&pair);
            DBusMessageIter variant;
            if (dbus_message_iter_get_arg_type(&pair) == DBUS_TYPE_VARIANT) {
                dbus_message_iter_recurse(&pair, &variant);
                readValue(&variant, prefix + key, into);
            }
        }
        dbus_message_iter_next(&entry);
    }
}

void readValue(DBusMessageIter* value, const std::string& name, Properties& into)
{
    // Zeroed union; dbus_message_iter_get_basic fills only the member matching the current type.
    DBusBasicValue basic {};
    switch (dbus_message_iter_get_arg_type(value)) {
    case DBUS_TYPE_STRING:
    case DBUS_TYPE_OBJECT_PATH:
        dbus_message_iter_get_basic(value, &basic);
        into[name] = basic.str;
        break;
    case DBUS_TYPE_BOOLEAN:
        dbus_message_iter_get_basic(value, &basic);
        into[name] = basic.bool_val ? "true" : "false";
        break;
    case DBUS_TYPE_BYTE:
        dbus_message_iter_get_basic(value, &basic);
        // The byte is promoted to int by std::to_string, so 200 becomes "200", not a character.
        into[name] = std::to_string(basic.byt);
        break;
    case DBUS_TYPE_UINT16:
        dbus_message_iter_get_basic(value, &basic);
        into[name] = std::to_string(basic.u16);
        break;
    case DBUS_TYPE_INT32:
        dbus_message_iter_get_basic(value, &basic);
        into[name] = std::to_string(basic.i32);
        break;
    case DBUS_TYPE_UINT32:
        dbus_message_iter_get_basic(value, &basic);
        into[name] = std::to_string(basic.u32);
        break;
    case DBUS_TYPE_ARRAY:
        // A dictionary property adds one entry per key, e.g. "IPv4" holding {"Method": "dhcp"}
        // becomes "IPv4.Method" = "dhcp", and no "IPv4" entry itself.
        if (dbus_message_iter_get_element_type(value) == DBUS_TYPE_DICT_ENTRY) {
            readDictionary(value, name + ".", into);
        } else if (dbus_message_iter_get_element_type(value) == DBUS_TYPE_STRING) {
            std::string joined;
            DBusMessageIter item;
            dbus_message_iter_recurse(value, &item);
            while (dbus_message_iter_get_arg_type(&item) == DBUS_TYPE_STRING) {
                dbus_message_iter_get_basic(&item, &basic);
                joined += (joined.empty() ? "" : ";") + std::string(basic.str);
                dbus_message_iter_next(&item);
            }
            into[name] = joined;
        }
        break;
    default:
        break; // nothing the client mirrors
    }
}

DBusMessage* managerCall(const char* method)
{
    return dbus_message_new_method_call("net.connman", "/", "net.connman.Manager", method);
}

} // namespace

DaemonObjects DaemonView::technologies() { return objectList("GetTechnologies"); }

DaemonObjects DaemonView::services() { return objectList("GetServices"); }

Properties DaemonView::manager()
{
    Properties properties;
    // GetProperties answers with a single a{sv}, read with no prefix.
    CallResult result = callAndWait(client_, managerCall("GetProperties"));
    DBusMessageIter top;
    if (result.error.empty() && dbus_message_iter_init(result.reply, &top)
        && dbus_message_iter_get_arg_type(&top) == DBUS_TYPE_ARRAY)
        readDictionary(&top, "", properties);
    return properties;
}

DaemonObjects DaemonView::objectList(const char* method)
{
    DaemonObjects objects;
    CallResult result = callAndWait(client_, managerCall(method));
    DBusMessageIter top;
    // An error name, an empty reply or a non-array top level all return the empty list.
    if (!result.error.empty() || !dbus_message_iter_init(result.reply, &top)
        || dbus_message_iter_get_arg_type(&top) != DBUS_TYPE_ARRAY)
        return objects;
    DBusMessageIter entry;
    dbus_message_iter_recurse(&top, &entry);
    // Each element is a struct of the object path followed by its property dictionary.
    while (dbus_message_iter_get_arg_type(&entry) == DBUS_TYPE_STRUCT) {
        DBusMessageIter fields;
        dbus_message_iter_recurse(&entry, &fields);
        const char* path = nullptr;
        dbus_message_iter_get_basic(&fields, &path);
        dbus_message_iter_next(&fields);
        Properties properties;
        readDictionary(&fields, "", properties);
        objects.emplace_back(path, std::move(properties));
        dbus_message_iter_next(&entry);
    }
    return objects;
}

Properties DaemonView::of(const DaemonObjects& objects, const std::string& path)
{
    // Linear scan returning the first match; callers test count("Name") on the result to see
    // whether the daemon lists the path.
    for (const auto& [objectPath, properties] : objects)
        if (objectPath == path)
            return properties;
    return {};
}

} // namespace wifi_test
