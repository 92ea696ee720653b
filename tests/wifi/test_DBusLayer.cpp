/*
 * Exercises the project's D-Bus layer on the system bus: match-rule strings, exporting an
 * interface from method, signal and property tables, introspection text as gdbus reads it, the
 * Properties interface, and service and signal watches. Each DBusLayerTest opens its own
 * connection and clears GDBUS_EXPERIMENTAL in SetUp. TearDown removes the test interface and
 * releases the bus, so neither the export nor the variable carries over to the next test. Calls
 * come from a separate BusClient so they travel over the bus. The counts in Handled show which
 * handlers actually ran.
 */
#include "wifi/DBusBus.h"
#include "wifi/DBusObject.h"
#include "wifi/DBusWatch.h"

#include "WifiTestBus.h"
#include "harness/MainLoop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

using namespace dorovozez;
using namespace wifi_test;

namespace {

// Every exported table and every call built by callToUs uses this path and interface pair.
const char* const testPath = "/org/dorovozez/test";
const char* const testInterface = "org.dorovozez.Test";

// Passed as user data when the interface is registered, so a test can tell whether a call reached
// its handler or was refused before dispatch.
struct Handled {
    int plain = 0;
    int trial = 0;
};

// Counts the call and replies with the single string "plain", matching the one out argument
// declared in plainOut.
DBusMessage* plainMethod(DBusConnection*, DBusMessage* message, void* data)
{
    ++static_cast<Handled*>(data)->plain;
    const char* answer = "plain";
    DBusMessage* reply = dbus_message_new_method_return(message);
    dbus_message_append_args(reply, DBUS_TYPE_STRING, &answer, DBUS_TYPE_INVALID);
    return reply;
}

// Shared by Trial and Old, so calls to either method raise the same counter; the reply carries no
// arguments.
DBusMessage* trialMethod(DBusConnection*, DBusMessage* message, void* data)
{
    ++static_cast<Handled*>(data)->trial;
    return dbus_message_new_method_return(message);
}

// Getter for Level; it always appends 7, which is the value gdbus is expected to print and
// Properties.Get to return.
bool readLevel(const DBusPropertyTable*, DBusMessageIter* iter, void*)
{
    const dbus_uint32_t level = 7;
    return dbus_message_iter_append_basic(iter, DBUS_TYPE_UINT32, &level);
}

// Each argument list ends with an all-null entry, so Plain's input signature is "su" and its
// output is "s".
const DBusArgInfo plainIn[] = { { "word", "s" }, { "count", "u" }, { nullptr, nullptr } };
const DBusArgInfo plainOut[] = { { "answer", "s" }, { nullptr, nullptr } };
const DBusArgInfo noArgs[] = { { nullptr, nullptr } };
const DBusArgInfo changedArgs[] = { { "what", "s" }, { nullptr, nullptr } };

// One method for each flag combination: no flags, experimental, and deprecated plus no-reply,
// whose two annotations the introspection test looks for. The all-null row ends the table.
const DBusMethodTable testMethods[] = {
    { "Plain", plainMethod, 0, 0, plainIn, plainOut },
    { "Trial", trialMethod, DBusMethodExperimental, 0, noArgs, noArgs },
    { "Old", trialMethod, DBusMethodDeprecated | DBusMethodNoReply, 0, noArgs, noArgs },
    { nullptr, nullptr, 0, 0, nullptr, nullptr },
};
// Tried is flagged experimental, so its presence in introspection is expected to follow the
// variable just as Trial's does.
const DBusSignalTable testSignals[] = {
    { "Changed", 0, changedArgs },
    { "Tried", DBusSignalExperimental, noArgs },
    { nullptr, 0, nullptr },
};
// Level has a getter and no setter, so the tests expect access="read" and a failing Set.
const DBusPropertyTable testProperties[] = {
    { "Level", "u", readLevel, nullptr, nullptr, 0 },
    { nullptr, nullptr, nullptr, nullptr, nullptr, 0 },
};

class DBusLayerTest : public testing::Test {
protected:
    // Clearing the variable first makes every test start from the unset case, whatever environment
    // the runner inherited.
    void SetUp() override
    {
        unsetenv("GDBUS_EXPERIMENTAL");
        DBusError error;
        dbus_error_init(&error);
        connection = dbus_setup_bus(DBUS_BUS_SYSTEM, nullptr, &error);
        ASSERT_NE(connection, nullptr) << error.message;
    }

    void TearDown() override
    {
        // The result is ignored because some tests never export and others have already
        // unregistered.
        dbus_unregister_interface(connection, testPath, testInterface);
        dbus_release_bus(connection);
        unsetenv("GDBUS_EXPERIMENTAL");
    }

    // Registers the tables with handled as user data; it returns false when the interface is
    // already on the path, as the unregister test checks.
    bool exportTestInterface()
    {
        return dbus_register_interface(connection, testPath, testInterface, testMethods,
            testSignals, testProperties, &handled, nullptr);
    }

    // The call is addressed to this connection's own unique name, so sending it from another
    // client routes it back to the exported object.
    DBusMessage* callToUs(const char* method)
    {
        return dbus_message_new_method_call(
            dbus_bus_get_unique_name(connection), testPath, testInterface, method);
    }

    DBusConnection* connection = nullptr;
    Handled handled;
};

} // namespace

// One row per call to dbus_match_rule: a null field is left out of the rule, and expected is the
// whole rule text.
struct MatchRuleCase {
    const char* sender;
    const char* path;
    const char* interface;
    const char* member;
    const char* argument;
    const char* expected;
};

// Names each case by its expected rule, so a failure report shows which row failed.
void PrintTo(const MatchRuleCase& c, std::ostream* os) { *os << c.expected; }

class MatchRuleTest : public testing::TestWithParam<MatchRuleCase> { };

// Fields follow the fixed type='signal' in the order sender, path, interface, member, arg0, each
// as key='value'. The first row shows that with every field null only the type remains.
TEST_P(MatchRuleTest, NamesEachGivenFieldInOrder)
{
    const MatchRuleCase& c = GetParam();
    EXPECT_EQ(dbus_match_rule(c.sender, c.path, c.interface, c.member, c.argument), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Fields, MatchRuleTest,
    testing::Values(MatchRuleCase { nullptr, nullptr, nullptr, nullptr, nullptr, "type='signal'" },
        MatchRuleCase { "net.connman", "/", "net.connman.Manager", "ServicesChanged", nullptr,
            "type='signal',sender='net.connman',path='/',interface='net.connman.Manager',"
            "member='ServicesChanged'" },
        MatchRuleCase { "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "NameOwnerChanged", "net.connman",
            "type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',"
            "interface='org.freedesktop.DBus',member='NameOwnerChanged',arg0='net.connman'" },
        MatchRuleCase { nullptr, "/net/connman/technology/wifi", nullptr, "PropertyChanged",
            nullptr,
            "type='signal',path='/net/connman/technology/wifi',member='PropertyChanged'" }));

// The path is 1 + 1100 = 1101 characters, beyond the rule buffer, so the expected result is an
// empty string rather than a shortened rule.
TEST(MatchRule, LongerThanItsBufferGivesNoRule)
{
    const std::string longPath = "/" + std::string(1100, 'a');
    EXPECT_EQ(dbus_match_rule(nullptr, longPath.c_str(), nullptr, nullptr, nullptr), "");
}

struct ExperimentalCase {
    const char* value; // null: unset
    bool exists;
};

// Labels each case with the variable's setting, printing (unset) for the null row.
void PrintTo(const ExperimentalCase& c, std::ostream* os)
{
    *os << "GDBUS_EXPERIMENTAL=" << (c.value != nullptr ? c.value : "(unset)");
}

class ExperimentalTest : public DBusLayerTest,
                         public testing::WithParamInterface<ExperimentalCase> { };

// Only the exact text "1" shows experimental members; unset, "0" and "true" all hide them. A
// hidden method must also refuse a real call with UnknownMethod and leave the trial counter at 0.
TEST_P(ExperimentalTest, ExperimentalMethodsExistOnlyWhenTheVariableIsOne)
{
    // The variable is set before export; TearDown unsets it again for the next case.
    if (GetParam().value != nullptr)
        setenv("GDBUS_EXPERIMENTAL", GetParam().value, 1);
    ASSERT_TRUE(exportTestInterface());

    int status = -1;
    // status receives gdbus's exit status, and the listing is printed when an expectation fails.
    const std::string listed = introspectWithGdbus(connection, testPath, &status);
    ASSERT_EQ(status, 0) << listed;
    EXPECT_NE(listed.find("Plain("), std::string::npos) << listed;
    EXPECT_EQ(listed.find("Trial()") != std::string::npos, GetParam().exists) << listed;
    EXPECT_EQ(listed.find("Tried()") != std::string::npos, GetParam().exists) << listed;

    BusClient stranger;
    CallResult result = callAndWait(stranger, callToUs("Trial"));
    EXPECT_EQ(handled.trial, GetParam().exists ? 1 : 0);
    EXPECT_EQ(result.error, GetParam().exists ? "" : DBUS_ERROR_UNKNOWN_METHOD);
}

INSTANTIATE_TEST_SUITE_P(Variable, ExperimentalTest,
    testing::Values(ExperimentalCase { nullptr, false }, ExperimentalCase { "0", false },
        ExperimentalCase { "true", false }, ExperimentalCase { "1", true }));

// Only the exact "su" signature dispatches. "sus" with an extra string, "s" without the count, and
// the right name on an unregistered interface are all refused as UnknownMethod. The counter
// therefore stays at 1 across the four calls.
TEST_F(DBusLayerTest, MethodIsDispatchedOnlyWithItsExactInputSignature)
{
    ASSERT_TRUE(exportTestInterface());
    BusClient stranger;

    DBusMessage* exact = callToUs("Plain");
    const char* word = "hello";
    const dbus_uint32_t count = 2;
    dbus_message_append_args(
        exact, DBUS_TYPE_STRING, &word, DBUS_TYPE_UINT32, &count, DBUS_TYPE_INVALID);
    CallResult answered = callAndWait(stranger, exact);
    EXPECT_EQ(answered.error, "");
    EXPECT_EQ(handled.plain, 1);

    DBusMessage* extra = callToUs("Plain");
    dbus_message_append_args(extra, DBUS_TYPE_STRING, &word, DBUS_TYPE_UINT32, &count,
        DBUS_TYPE_STRING, &word, DBUS_TYPE_INVALID);
    CallResult refused = callAndWait(stranger, extra);
    EXPECT_EQ(refused.error, DBUS_ERROR_UNKNOWN_METHOD);

    DBusMessage* missing = callToUs("Plain");
    dbus_message_append_args(missing, DBUS_TYPE_STRING, &word, DBUS_TYPE_INVALID);
    EXPECT_EQ(callAndWait(stranger, missing).error, DBUS_ERROR_UNKNOWN_METHOD);

    DBusMessage* otherInterface = dbus_message_new_method_call(
        dbus_bus_get_unique_name(connection), testPath, "org.dorovozez.Other", "Plain");
    EXPECT_EQ(callAndWait(stranger, otherInterface).error, DBUS_ERROR_UNKNOWN_METHOD);
    EXPECT_EQ(handled.plain, 1);
}

TEST_F(DBusLayerTest, IntrospectionTextFollowsTheTablesAndIsReadByGdbus)
{
    ASSERT_TRUE(exportTestInterface());
    // A second object below the test path, with methods only, makes the parent's introspection
    // list it as a child node.
    ASSERT_TRUE(dbus_register_interface(connection, "/org/dorovozez/test/child", testInterface,
        testMethods, nullptr, nullptr, &handled, nullptr));

    const std::string text = dbus_introspection_text(connection, testPath);
    // An rfind starting at position 0 can only match there, so this is a starts-with check on the
    // DOCTYPE header and the opening node.
    EXPECT_EQ(text.rfind("<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection "
                         "1.0//EN\"\n\"http://www.freedesktop.org/standards/dbus/1.0/"
                         "introspect.dtd\">\n<node>",
                  0),
        0u)
        << text;
    // Each arg element ends in a newline; in arguments come before out arguments, and every arg
    // carries its direction.
    EXPECT_NE(text.find("<interface name=\"org.dorovozez.Test\"><method name=\"Plain\">"
                        "<arg name=\"word\" type=\"s\" direction=\"in\"/>\n"
                        "<arg name=\"count\" type=\"u\" direction=\"in\"/>\n"
                        "<arg name=\"answer\" type=\"s\" direction=\"out\"/>\n</method>"),
        std::string::npos)
        << text;
    // Old's flags become Deprecated and NoReply annotations, and its empty argument lists give no
    // arg elements.
    EXPECT_NE(text.find("<method name=\"Old\"><annotation name=\"org.freedesktop.DBus.Deprecated\" "
                        "value=\"true\"/><annotation name=\"org.freedesktop.DBus.Method.NoReply\" "
                        "value=\"true\"/></method>"),
        std::string::npos)
        << text;
    // Signal arguments carry no direction attribute.
    EXPECT_NE(text.find("<signal name=\"Changed\"><arg name=\"what\" type=\"s\"/>\n</signal>\n"),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("<property name=\"Level\" type=\"u\" access=\"read\"></property>"),
        std::string::npos)
        << text;
    // The standard Introspectable and Properties interfaces are listed next to the exported one.
    EXPECT_NE(
        text.find("<interface name=\"org.freedesktop.DBus.Introspectable\">"), std::string::npos);
    EXPECT_NE(text.find("<interface name=\"org.freedesktop.DBus.Properties\">"), std::string::npos);
    EXPECT_NE(text.find("<node name=\"child\"/></node>"), std::string::npos) << text;

    int status = -1;
    // gdbus parses the same XML; its listing also shows Level's value 7 as read over the bus.
    const std::string listed = introspectWithGdbus(connection, testPath, &status);
    ASSERT_EQ(status, 0) << listed;
    for (const char* expected :
        { "interface org.dorovozez.Test", "Plain(in  s word,", "in  u count,", "out s answer);",
            "Changed(s what);", "readonly u Level = 7;", "node child" })
        EXPECT_NE(listed.find(expected), std::string::npos) << expected << "\n" << listed;
    // Removed here because TearDown only unregisters the interface on the test path itself.
    dbus_unregister_interface(connection, "/org/dorovozez/test/child", testInterface);
}

// Get must answer with the getter's 7 in gdbus's notation, and Set on a property without a setter
// must end gdbus with a non-zero status.
TEST_F(DBusLayerTest, PropertiesInterfaceAnswersFromThePropertyTable)
{
    ASSERT_TRUE(exportTestInterface());
    int status = -1;
    const std::string value = runToolWhileLooping(
        { "gdbus", "call", "--system", "--dest", dbus_bus_get_unique_name(connection),
            "--object-path", testPath, "--method", "org.freedesktop.DBus.Properties.Get",
            testInterface, "Level" },
        &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(value, "(<uint32 7>,)\n");
    const std::string missing = runToolWhileLooping(
        { "gdbus", "call", "--system", "--dest", dbus_bus_get_unique_name(connection),
            "--object-path", testPath, "--method", "org.freedesktop.DBus.Properties.Set",
            testInterface, "Level", "<uint32 3>" },
        &status);
    EXPECT_NE(status, 0);
}

// Registering the same interface name on the same path a second time is refused. Once the only
// interface is gone, the path has no introspection text at all, a second unregister fails, and
// calls to it fail with UnknownMethod.
TEST_F(DBusLayerTest, UnregisteringTheLastInterfaceRemovesTheObject)
{
    ASSERT_TRUE(exportTestInterface());
    EXPECT_FALSE(exportTestInterface()) << "one interface name is registered once";
    EXPECT_TRUE(dbus_unregister_interface(connection, testPath, testInterface));
    EXPECT_EQ(dbus_introspection_text(connection, testPath), nullptr);
    EXPECT_FALSE(dbus_unregister_interface(connection, testPath, testInterface));

    BusClient stranger;
    EXPECT_EQ(callAndWait(stranger, callToUs("Trial")).error, DBUS_ERROR_UNKNOWN_METHOD);
}

namespace {

// Counts owner callbacks so that waitUntil can poll for each transition.
struct OwnerEvents {
    int appeared = 0;
    int vanished = 0;
};

void ownerAppeared(DBusConnection*, void* data) { ++static_cast<OwnerEvents*>(data)->appeared; }

void ownerVanished(DBusConnection*, void* data) { ++static_cast<OwnerEvents*>(data)->vanished; }

// Collects the string argument of each signal; keep is what the callback returns, and false asks
// the layer to drop the watch.
struct Received {
    std::vector<std::string> words;
    bool keep = true;
};

// A signal without a leading string adds no word but still returns keep.
bool signalArrived(DBusConnection*, DBusMessage* message, void* data)
{
    auto* received = static_cast<Received*>(data);
    const char* word = nullptr;
    if (dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &word, DBUS_TYPE_INVALID))
        received->words.emplace_back(word);
    return received->keep;
}

// Sends Changed with no destination from the given client, as a broadcast from whoever that client
// is.
void emitChanged(BusClient& client, const char* word)
{
    DBusMessage* signal = dbus_message_new_signal(testPath, testInterface, "Changed");
    dbus_message_append_args(signal, DBUS_TYPE_STRING, &word, DBUS_TYPE_INVALID);
    client.send(signal);
}

// The helper clients claim this name with DO_NOT_QUEUE, so each request either takes it outright
// or fails.
const char* const watchedName = "org.dorovozez.Watched";

} // namespace

// The name is owned before the watch is added, so the first appeared event comes from the initial
// lookup rather than from a change. Resetting the owner's client must give vanished, and a new
// owner a second appeared. Removing the watch succeeds once, and a second removal of the same id
// fails.
TEST_F(DBusLayerTest, ServiceWatchReportsAnOwnerAppearingAndVanishing)
{
    OwnerEvents events;
    auto owner = std::make_unique<BusClient>();
    ASSERT_EQ(dbus_bus_request_name(
                  owner->connection(), watchedName, DBUS_NAME_FLAG_DO_NOT_QUEUE, nullptr),
        DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER);

    const unsigned id = dbus_add_service_watch(
        connection, watchedName, ownerAppeared, ownerVanished, &events, nullptr);
    // An id of zero means no watch was added.
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(waitUntil([&] { return events.appeared == 1; }));
    EXPECT_EQ(dbus_name_owner(connection, watchedName), owner->uniqueName());

    owner.reset();
    EXPECT_TRUE(waitUntil([&] { return events.vanished == 1; }));
    EXPECT_EQ(dbus_name_owner(connection, watchedName), nullptr);

    BusClient next;
    dbus_bus_request_name(next.connection(), watchedName, DBUS_NAME_FLAG_DO_NOT_QUEUE, nullptr);
    EXPECT_TRUE(waitUntil([&] { return events.appeared == 2; }));
    EXPECT_EQ(dbus_name_owner(connection, watchedName), next.uniqueName());
    EXPECT_TRUE(dbus_remove_watch(connection, id));
    EXPECT_FALSE(dbus_remove_watch(connection, id));
}

// The stranger sends Changed twice, once broadcast and once addressed straight to this connection.
// Neither may reach the callback, because the sender is not the name's owner; the owner's later
// signal is the only word expected.
TEST_F(DBusLayerTest, SignalWatchOnANameTakesSignalsOnlyFromItsOwner)
{
    BusClient owner;
    BusClient stranger;
    dbus_bus_request_name(owner.connection(), watchedName, DBUS_NAME_FLAG_DO_NOT_QUEUE, nullptr);
    Received received;
    const unsigned id = dbus_add_signal_watch(connection, watchedName, testPath, testInterface,
        "Changed", signalArrived, &received, nullptr);
    ASSERT_NE(id, 0u);
    // The owner is learnt asynchronously; its first signal is the marker.
    ASSERT_TRUE(waitUntil([&] { return dbus_name_owner(connection, watchedName) != nullptr; }));

    emitChanged(stranger, "spoofed broadcast");
    DBusMessage* direct = dbus_message_new_signal(testPath, testInterface, "Changed");
    const char* word = "spoofed unicast";
    dbus_message_append_args(direct, DBUS_TYPE_STRING, &word, DBUS_TYPE_INVALID);
    dbus_message_set_destination(direct, dbus_bus_get_unique_name(connection));
    stranger.send(direct);
    syncWithPeer(stranger.connection()); // nothing owns net.connman: the error is the sync
    // Sent last, so when it arrives the earlier messages have had their chance to be delivered
    // first.
    emitChanged(owner, "genuine");
    ASSERT_TRUE(waitUntil([&] { return !received.words.empty(); }));
    // The extra 100 ms of main loop lets any late message still be counted before the list is
    // compared.
    testing_harness::runMainLoopFor(100);
    EXPECT_EQ(received.words, std::vector<std::string> { "genuine" });
    dbus_remove_watch(connection, id);
}

// Both watches match the same signal. The first returns false on "one" and sees nothing after it,
// while the second keeps both words, so dropping one watch leaves the other intact. Removing the
// dropped id fails because it is already gone.
TEST_F(DBusLayerTest, WatchWhoseCallbackDeclinesIsRemoved)
{
    BusClient owner;
    dbus_bus_request_name(owner.connection(), watchedName, DBUS_NAME_FLAG_DO_NOT_QUEUE, nullptr);
    Received received;
    received.keep = false;
    Received second;
    const unsigned id = dbus_add_signal_watch(connection, watchedName, testPath, testInterface,
        "Changed", signalArrived, &received, nullptr);
    const unsigned other = dbus_add_signal_watch(connection, watchedName, testPath, testInterface,
        "Changed", signalArrived, &second, nullptr);
    ASSERT_TRUE(waitUntil([&] { return dbus_name_owner(connection, watchedName) != nullptr; }));
    emitChanged(owner, "one");
    emitChanged(owner, "two");
    ASSERT_TRUE(waitUntil([&] { return second.words.size() == 2; }));
    EXPECT_EQ(received.words, std::vector<std::string> { "one" });
    EXPECT_FALSE(dbus_remove_watch(connection, id));
    EXPECT_TRUE(dbus_remove_watch(connection, other));
}

// With another client holding the name, the request fails and fills the error with the name as its
// error name and "Name already in use" as its message.
TEST_F(DBusLayerTest, NameRequestFailsWhenTheNameIsTaken)
{
    BusClient holder;
    dbus_bus_request_name(holder.connection(), watchedName, DBUS_NAME_FLAG_DO_NOT_QUEUE, nullptr);
    DBusError error;
    dbus_error_init(&error);
    EXPECT_FALSE(dbus_request_name(connection, watchedName, &error));
    ASSERT_TRUE(dbus_error_is_set(&error));
    EXPECT_STREQ(error.name, watchedName);
    EXPECT_STREQ(error.message, "Name already in use");
    dbus_error_free(&error);

    // The same error struct is reused after dbus_error_free has reset it.
    EXPECT_TRUE(dbus_request_name(connection, "org.dorovozez.Free", &error));
    dbus_bus_release_name(connection, "org.dorovozez.Free", nullptr);
}
