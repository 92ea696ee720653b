/*
 * Exports objects on a connection. Each object path gets one ObjectData registered with libdbus;
 * it holds the caller's interfaces together with built-in Introspectable and Properties
 * interfaces. An incoming method call is routed by interface, member and exact input signature to
 * an entry of that interface's method table. The Properties methods read and write through each
 * property table's get, set and exists callbacks. Introspection XML is built on first request and
 * cached, and the cache is cleared when the object's interfaces or its child paths change. The
 * object lives while at least one caller interface is registered; removing the last one
 * unregisters the path, and libdbus then frees the data through objectUnregistered. The send
 * helpers take ownership of the message they are given.
 */
#include "wifi/DBusObject.h"

#include <glib.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <list>
#include <string>

namespace dorovozez {

namespace {

const char* const introspectableInterface = "org.freedesktop.DBus.Introspectable";
const char* const propertiesInterface = "org.freedesktop.DBus.Properties";

// The tables are arrays ended by an entry whose name is null; only the pointers are stored, so
// they must outlive the registration. userData is passed to every method, getter and setter, and
// destroy runs on it when the interface is removed.
struct Interface {
    std::string name;
    const DBusMethodTable* methods = nullptr;
    const DBusSignalTable* signals = nullptr;
    const DBusPropertyTable* properties = nullptr;
    void* userData = nullptr;
    DBusDestroyFunction destroy = nullptr;
};

struct ObjectData {
    DBusConnection* connection = nullptr;
    std::string path;
    // The two built-in interfaces are not counted, so 0 means only they remain.
    int refcount = 0; // one per interface registered by a caller
    std::list<Interface> interfaces;
    std::string introspection; // empty: not built yet
};

// An entry flagged experimental exists only while GDBUS_EXPERIMENTAL is "1".
bool methodExists(const DBusMethodTable* method)
{
    return !(method->flags & DBusMethodExperimental) || dbus_experimental_enabled();
}

bool signalExists(const DBusSignalTable* signal)
{
    return !(signal->flags & DBusSignalExperimental) || dbus_experimental_enabled();
}

bool propertyExists(const DBusPropertyTable* property)
{
    return !(property->flags & DBusPropertyExperimental) || dbus_experimental_enabled();
}

// Concatenates the argument types in order, e.g. interface "s" and name "s" give "ss"; null args
// give "". Calls are matched against this exactly.
std::string inputSignature(const DBusArgInfo* args)
{
    std::string signature;
    for (const DBusArgInfo* arg = args; arg != nullptr && arg->name != nullptr; ++arg)
        signature += arg->signature;
    return signature;
}

// A message without an interface field gives a null name, so it matches no interface and is not
// dispatched.
Interface* findInterface(ObjectData* data, const char* name)
{
    if (name == nullptr)
        return nullptr;
    for (Interface& iface : data->interfaces) {
        if (iface.name == name)
            return &iface;
    }
    return nullptr;
}

const DBusPropertyTable* findProperty(const Interface* iface, const char* name)
{
    for (const DBusPropertyTable* p = iface->properties; p != nullptr && p->name != nullptr; ++p) {
        if (std::strcmp(p->name, name) == 0 && propertyExists(p))
            return p;
    }
    return nullptr;
}

// A property with an exists callback is there only while it says so.
bool propertyPresent(const DBusPropertyTable* property, void* userData)
{
    return property->exists == nullptr || property->exists(property, userData);
}

bool propertyReadable(const DBusPropertyTable* property, void* userData)
{
    return property->get != nullptr && propertyPresent(property, userData);
}

// The property's value as a variant appended at iter; false when its getter
// failed.
bool appendPropertyValue(DBusMessageIter* iter, const DBusPropertyTable* property, void* userData)
{
    DBusMessageIter variant;
    // The container is closed even when the getter fails, so the message stays consistent: Get
    // then discards the reply and GetAll keeps the entry.
    dbus_message_iter_open_container(iter, DBUS_TYPE_VARIANT, property->type, &variant);
    const bool ok = property->get(property, &variant, userData);
    dbus_message_iter_close_container(iter, &variant);
    return ok;
}

// The printf attribute lets the compiler check the arguments against the format.
void appendf(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));

void appendf(std::string& text, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    gchar* piece = g_strdup_vprintf(format, args);
    va_end(args);
    text += piece;
    g_free(piece);
}

// Signal arguments are written without a direction attribute; method arguments are written with
// "in" or "out".
void appendArgs(std::string& text, const DBusArgInfo* args, const char* direction)
{
    for (const DBusArgInfo* arg = args; arg != nullptr && arg->name != nullptr; ++arg) {
        if (direction != nullptr)
            appendf(text, "<arg name=\"%s\" type=\"%s\" direction=\"%s\"/>\n", arg->name,
                arg->signature, direction);
        else
            appendf(text, "<arg name=\"%s\" type=\"%s\"/>\n", arg->name, arg->signature);
    }
}

const char* const deprecatedAnnotation
    = "<annotation name=\"org.freedesktop.DBus.Deprecated\" value=\"true\"/>";

void appendInterface(std::string& text, const Interface& iface)
{
    appendf(text, "<interface name=\"%s\">", iface.name.c_str());
    for (const DBusMethodTable* m = iface.methods; m != nullptr && m->name != nullptr; ++m) {
        if (!methodExists(m))
            continue;
        appendf(text, "<method name=\"%s\">", m->name);
        appendArgs(text, m->inArgs, "in");
        appendArgs(text, m->outArgs, "out");
        if (m->flags & DBusMethodDeprecated)
            text += deprecatedAnnotation;
        if (m->flags & DBusMethodNoReply)
            text += "<annotation name=\"org.freedesktop.DBus.Method.NoReply\" value=\"true\"/>";
        text += "</method>";
    }
    for (const DBusSignalTable* s = iface.signals; s != nullptr && s->name != nullptr; ++s) {
        if (!signalExists(s))
            continue;
        appendf(text, "<signal name=\"%s\">", s->name);
        appendArgs(text, s->args, nullptr);
        if (s->flags & DBusSignalDeprecated)
            text += deprecatedAnnotation;
        text += "</signal>\n";
    }
    for (const DBusPropertyTable* p = iface.properties; p != nullptr && p->name != nullptr; ++p) {
        if (!propertyExists(p))
            continue;
        // Access joins the two parts: getter and setter give "readwrite", getter only gives
        // "read", setter only gives "write".
        appendf(text, "<property name=\"%s\" type=\"%s\" access=\"%s%s\">", p->name, p->type,
            p->get != nullptr ? "read" : "", p->set != nullptr ? "write" : "");
        if (p->flags & DBusPropertyDeprecated)
            text += deprecatedAnnotation;
        text += "</property>";
    }
    text += "</interface>";
}

void buildIntrospection(ObjectData* data)
{
    std::string text = DBUS_INTROSPECT_1_0_XML_DOCTYPE_DECL_NODE;
    text += "<node>";
    for (const Interface& iface : data->interfaces)
        appendInterface(text, iface);
    char** children = nullptr;
    // Paths registered directly below this one become child nodes, so a new or removed child must
    // clear this cache.
    if (dbus_connection_list_registered(data->connection, data->path.c_str(), &children)) {
        for (char** child = children; child != nullptr && *child != nullptr; ++child)
            appendf(text, "<node name=\"%s\"/>", *child);
        dbus_free_string_array(children);
    }
    text += "</node>";
    data->introspection = text;
}

// Returns null if the reply cannot be allocated; dispatchMethod then sends nothing.
DBusMessage* introspect(DBusConnection*, DBusMessage* message, void* userData)
{
    auto* data = static_cast<ObjectData*>(userData);
    if (data->introspection.empty())
        buildIntrospection(data);
    const char* text = data->introspection.c_str();
    DBusMessage* reply = dbus_message_new_method_return(message);
    if (reply == nullptr)
        return nullptr;
    dbus_message_append_args(reply, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID);
    return reply;
}

// GetAll goes on past a getter that fails.
void appendPropertyEntry(DBusMessageIter* dict, const DBusPropertyTable* property, void* userData)
{
    DBusMessageIter entry;
    dbus_message_iter_open_container(dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
    dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &property->name);
    appendPropertyValue(&entry, property, userData);
    dbus_message_iter_close_container(dict, &entry);
}

// Errors are checked in order: bad arguments, unknown interface, unknown or unreadable property,
// failing getter.
DBusMessage* propertiesGet(DBusConnection*, DBusMessage* message, void* userData)
{
    auto* data = static_cast<ObjectData*>(userData);
    const char* interfaceName = nullptr;
    const char* propertyName = nullptr;
    if (!dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &interfaceName, DBUS_TYPE_STRING,
            &propertyName, DBUS_TYPE_INVALID))
        return dbus_create_error(message, DBUS_ERROR_INVALID_ARGS, "Invalid arguments");
    Interface* iface = findInterface(data, interfaceName);
    if (iface == nullptr)
        return dbus_create_error(message, DBUS_ERROR_UNKNOWN_INTERFACE, "No such interface");
    const DBusPropertyTable* property = findProperty(iface, propertyName);
    if (property == nullptr || !propertyReadable(property, iface->userData))
        return dbus_create_error(message, DBUS_ERROR_UNKNOWN_PROPERTY, "No such property");
    DBusMessage* reply = dbus_message_new_method_return(message);
    if (reply == nullptr)
        return nullptr;
    DBusMessageIter iter;
    dbus_message_iter_init_append(reply, &iter);
    if (!appendPropertyValue(&iter, property, iface->userData)) {
        dbus_message_unref(reply);
        return dbus_create_error(message, DBUS_ERROR_FAILED, "Property not readable");
    }
    return reply;
}

DBusMessage* propertiesGetAll(DBusConnection*, DBusMessage* message, void* userData)
{
    auto* data = static_cast<ObjectData*>(userData);
    const char* interfaceName = nullptr;
    if (!dbus_message_get_args(
            message, nullptr, DBUS_TYPE_STRING, &interfaceName, DBUS_TYPE_INVALID))
        return dbus_create_error(message, DBUS_ERROR_INVALID_ARGS, "Invalid arguments");
    Interface* iface = findInterface(data, interfaceName);
    if (iface == nullptr)
        return dbus_create_error(message, DBUS_ERROR_UNKNOWN_INTERFACE, "No such interface");
    DBusMessage* reply = dbus_message_new_method_return(message);
    if (reply == nullptr)
        return nullptr;
    DBusMessageIter iter;
    DBusMessageIter dict;
    dbus_message_iter_init_append(reply, &iter);
    dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "{sv}", &dict);
    // Entries that are hidden as experimental, absent through exists, or write-only are skipped.
    for (const DBusPropertyTable* p = iface->properties; p != nullptr && p->name != nullptr; ++p) {
        if (propertyExists(p) && propertyReadable(p, iface->userData))
            appendPropertyEntry(&dict, p, iface->userData);
    }
    dbus_message_iter_close_container(&iter, &dict);
    return reply;
}

DBusMessage* propertiesSet(DBusConnection*, DBusMessage* message, void* userData)
{
    auto* data = static_cast<ObjectData*>(userData);
    DBusMessageIter iter;
    const char* interfaceName = nullptr;
    const char* propertyName = nullptr;
    // The arguments are read with an iterator because the value is a variant. Their types are not
    // checked again here, because dispatchMethod routes only calls whose signature is exactly
    // "ssv".
    if (!dbus_message_iter_init(message, &iter))
        return dbus_create_error(message, DBUS_ERROR_INVALID_ARGS, "Invalid arguments");
    dbus_message_iter_get_basic(&iter, &interfaceName);
    dbus_message_iter_next(&iter);
    dbus_message_iter_get_basic(&iter, &propertyName);
    dbus_message_iter_next(&iter);
    Interface* iface = findInterface(data, interfaceName);
    if (iface == nullptr)
        return dbus_create_error(message, DBUS_ERROR_UNKNOWN_INTERFACE, "No such interface");
    const DBusPropertyTable* property = findProperty(iface, propertyName);
    // An absent property gives UnknownProperty; a present one without a setter gives
    // PropertyReadOnly.
    if (property == nullptr || !propertyPresent(property, iface->userData))
        return dbus_create_error(message, DBUS_ERROR_UNKNOWN_PROPERTY, "No such property");
    if (property->set == nullptr)
        return dbus_create_error(message, DBUS_ERROR_PROPERTY_READ_ONLY, "Property is read-only");
    DBusMessageIter value;
    dbus_message_iter_recurse(&iter, &value);
    char* signature = dbus_message_iter_get_signature(&value);
    // The variant's contents must carry exactly the declared type, e.g. a "s" sent to a "b"
    // property gives InvalidSignature.
    const bool typeMatches = std::strcmp(signature, property->type) == 0;
    dbus_free(signature);
    if (!typeMatches)
        return dbus_create_error(message, DBUS_ERROR_INVALID_SIGNATURE, "Wrong value type");
    // The setter returns null on success, or an error message that is sent back as the reply.
    DBusMessage* error = property->set(property, message, &value, iface->userData);
    if (error != nullptr)
        return error;
    return dbus_message_new_method_return(message);
}

// The built-in tables; the ObjectData itself is the userData of both built-in interfaces.
const DBusArgInfo introspectOut[] = { { "xml", "s" }, { nullptr, nullptr } };
const DBusMethodTable introspectableMethods[] = {
    { "Introspect", introspect, 0, 0, nullptr, introspectOut },
    { nullptr, nullptr, 0, 0, nullptr, nullptr },
};

const DBusArgInfo getIn[] = { { "interface", "s" }, { "name", "s" }, { nullptr, nullptr } };
const DBusArgInfo getOut[] = { { "value", "v" }, { nullptr, nullptr } };
const DBusArgInfo setIn[]
    = { { "interface", "s" }, { "name", "s" }, { "value", "v" }, { nullptr, nullptr } };
const DBusArgInfo getAllIn[] = { { "interface", "s" }, { nullptr, nullptr } };
const DBusArgInfo getAllOut[] = { { "props", "a{sv}" }, { nullptr, nullptr } };
const DBusMethodTable propertiesMethods[] = {
    { "Get", propertiesGet, 0, 0, getIn, getOut },
    { "Set", propertiesSet, 0, 0, setIn, nullptr },
    { "GetAll", propertiesGetAll, 0, 0, getAllIn, getAllOut },
    { nullptr, nullptr, 0, 0, nullptr, nullptr },
};
const DBusArgInfo propertiesChangedArgs[] = { { "interface", "s" },
    { "changed_properties", "a{sv}" }, { "invalidated_properties", "as" }, { nullptr, nullptr } };
const DBusSignalTable propertiesSignals[] = {
    { "PropertiesChanged", 0, propertiesChangedArgs },
    { nullptr, 0, nullptr },
};

// Only method calls are handled; signals and replies fall through to other handlers. An entry must
// match name, exact input signature and existence, so entries with the same name but other
// signatures are tried in table order.
DBusHandlerResult dispatchMethod(DBusConnection* connection, DBusMessage* message, void* userData)
{
    auto* data = static_cast<ObjectData*>(userData);
    if (dbus_message_get_type(message) != DBUS_MESSAGE_TYPE_METHOD_CALL)
        return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    Interface* iface = findInterface(data, dbus_message_get_interface(message));
    if (iface == nullptr)
        return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    const char* member = dbus_message_get_member(message);
    const char* signature = dbus_message_get_signature(message);
    for (const DBusMethodTable* m = iface->methods; m != nullptr && m->name != nullptr; ++m) {
        if (std::strcmp(m->name, member) != 0 || inputSignature(m->inArgs) != signature
            || !methodExists(m))
            continue;
        // The handler may unregister this very object (Release does); only
        // copies are used after it returns.
        const bool noReply = (m->flags & DBusMethodNoReply) || dbus_message_get_no_reply(message);
        // The reply goes out through dbus_send_message, which also releases it; it is dropped when
        // the method is flagged NoReply or the caller asked for no reply.
        DBusMessage* reply = m->function(connection, message, iface->userData);
        if (reply != nullptr) {
            if (noReply)
                dbus_message_unref(reply);
            else
                dbus_send_message(connection, reply);
        }
        return DBUS_HANDLER_RESULT_HANDLED;
    }
    return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
}

// libdbus calls this when the path is unregistered or the connection is finalised; every remaining
// destroy runs before the data is deleted.
void objectUnregistered(DBusConnection*, void* userData)
{
    auto* data = static_cast<ObjectData*>(userData);
    for (Interface& iface : data->interfaces) {
        if (iface.destroy != nullptr)
            iface.destroy(iface.userData);
    }
    delete data;
}

const DBusObjectPathVTable objectVTable
    = { objectUnregistered, dispatchMethod, nullptr, nullptr, nullptr, nullptr };

// Null when nothing is registered at exactly this path.
ObjectData* findObject(DBusConnection* connection, const char* path)
{
    void* data = nullptr;
    if (!dbus_connection_get_object_path_data(connection, path, &data))
        return nullptr;
    return static_cast<ObjectData*>(data);
}

// The parent of "/a/b" is "/a" and that of "/a" is "/"; "/" has none. Only the parent's cache is
// cleared, since its list of child nodes changed.
void invalidateParentIntrospection(DBusConnection* connection, const std::string& path)
{
    const std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos || path == "/")
        return;
    const std::string parent = slash == 0 ? "/" : path.substr(0, slash);
    ObjectData* parentData = findObject(connection, parent.c_str());
    if (parentData != nullptr)
        parentData->introspection.clear();
}

} // namespace

bool dbus_experimental_enabled()
{
    const char* value = std::getenv("GDBUS_EXPERIMENTAL");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

// The first interface at a path creates the ObjectData with the built-ins and registers the path.
// A second interface with a name already present, built-ins included, is refused.
bool dbus_register_interface(DBusConnection* connection, const char* path, const char* name,
    const DBusMethodTable* methods, const DBusSignalTable* signals,
    const DBusPropertyTable* properties, void* userData, DBusDestroyFunction destroy)
{
    if (connection == nullptr || path == nullptr || name == nullptr
        || !dbus_validate_path(path, nullptr) || !dbus_validate_interface(name, nullptr))
        return false;
    ObjectData* data = findObject(connection, path);
    if (data == nullptr) {
        data = new ObjectData;
        data->connection = connection;
        data->path = path;
        data->interfaces.push_back(
            { introspectableInterface, introspectableMethods, nullptr, nullptr, data, nullptr });
        data->interfaces.push_back(
            { propertiesInterface, propertiesMethods, propertiesSignals, nullptr, data, nullptr });
        if (!dbus_connection_register_object_path(connection, path, &objectVTable, data)) {
            // libdbus did not take the data, so objectUnregistered will not run; nothing has a
            // destroy yet.
            delete data;
            return false;
        }
        invalidateParentIntrospection(connection, path);
    } else if (findInterface(data, name) != nullptr) {
        return false;
    }
    data->interfaces.push_back({ name, methods, signals, properties, userData, destroy });
    ++data->refcount;
    data->introspection.clear();
    return true;
}

bool dbus_unregister_interface(DBusConnection* connection, const char* path, const char* name)
{
    if (connection == nullptr || path == nullptr || name == nullptr)
        return false;
    ObjectData* data = findObject(connection, path);
    if (data == nullptr)
        return false;
    for (auto it = data->interfaces.begin(); it != data->interfaces.end(); ++it) {
        // The built-in interfaces are never removed by name; asking for one returns false.
        if (it->name != name || it->name == introspectableInterface
            || it->name == propertiesInterface)
            continue;
        // A copy is kept because erase destroys the element; destroy runs only after the list no
        // longer holds the interface.
        const Interface removed = *it;
        data->interfaces.erase(it);
        data->introspection.clear();
        if (removed.destroy != nullptr)
            removed.destroy(removed.userData);
        if (--data->refcount == 0) {
            // Copied because unregistering frees data, and with it data->path.
            const std::string objectPath = data->path;
            // Frees the object through objectUnregistered.
            dbus_connection_unregister_object_path(connection, objectPath.c_str());
            invalidateParentIntrospection(connection, objectPath);
        }
        return true;
    }
    return false;
}

// The returned pointer points into the cache and is valid until the object changes or is freed.
const char* dbus_introspection_text(DBusConnection* connection, const char* path)
{
    ObjectData* data = findObject(connection, path);
    if (data == nullptr)
        return nullptr;
    if (data->introspection.empty())
        buildIntrospection(data);
    return data->introspection.c_str();
}

// The message is always released, sent or not, and a null connection gives false. Method calls are
// marked no-reply, since no reply handler is set up for them.
bool dbus_send_message(DBusConnection* connection, DBusMessage* message)
{
    if (message == nullptr)
        return false;
    if (dbus_message_get_type(message) == DBUS_MESSAGE_TYPE_METHOD_CALL)
        dbus_message_set_no_reply(message, TRUE);
    const bool sent = connection != nullptr && dbus_connection_send(connection, message, nullptr);
    dbus_message_unref(message);
    return sent;
}

// The arguments follow dbus_message_append_args: type and value pairs ended by DBUS_TYPE_INVALID.
// False when allocating, appending or sending fails.
bool dbus_send_reply(DBusConnection* connection, DBusMessage* message, int type, ...)
{
    DBusMessage* reply = dbus_message_new_method_return(message);
    if (reply == nullptr)
        return false;
    va_list args;
    va_start(args, type);
    const bool appended = dbus_message_append_args_valist(reply, type, args);
    va_end(args);
    if (!appended) {
        dbus_message_unref(reply);
        return false;
    }
    return dbus_send_message(connection, reply);
}

DBusMessage* dbus_create_error(DBusMessage* message, const char* name, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    gchar* text = g_strdup_vprintf(format, args);
    va_end(args);
    // libdbus copies the text, so the formatted string is freed right after; the result is null if
    // the error message cannot be allocated.
    DBusMessage* reply = dbus_message_new_error(message, name, text);
    g_free(text);
    return reply;
}

bool dbus_send_error(
    DBusConnection* connection, DBusMessage* message, const char* name, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    gchar* text = g_strdup_vprintf(format, args);
    va_end(args);
    DBusMessage* reply = dbus_message_new_error(message, name, text);
    g_free(text);
    // A null error message from a failed allocation reaches dbus_send_message, which returns false
    // for it.
    return dbus_send_message(connection, reply);
}

} // namespace dorovozez
