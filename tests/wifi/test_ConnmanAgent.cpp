/*
 * Exercises the client's ConnMan agent against a peer that calls the agent's D-Bus methods as
 * ConnMan does, and checks what reaches the controller's callbacks and what the peer gets back.
 * The C callbacks below record each call into the current test's AgentLog and may answer from
 * inside the callback through the agent_reply_* and agent_error_* functions, so the peer's
 * blocking call returns with that answer. Left unanswered, a request stays pending; the fixture
 * can send it through the peer's control connection in the background to observe that state.
 * AgentConnectTest runs whole joins and checks that no passphrase is printed.
 */
#include "wifi/ConnmanAgent.h"
#include "wifi/ConnmanBus.h"
#include "wifi/ConnmanNames.h"
#include "wifi/ConnmanServices.h"
#include "wifi/DBusObject.h"

#include "ClientRecorder.h"
#include "WifiTestBus.h"
#include "harness/MainLoop.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace dorovozez;
using namespace wifi_test;
using testing_harness::runMainLoopFor;

namespace {

// Passphrases the peer's services are set up with in SetUp; AgentConnectTest's TearDown also
// checks that neither ever appears in any output.
const char* const officeKey = "GreenTractor2026";
const char* const siloKey = "SiloKey-4417";
const std::string office = servicePath("Farm-Office", "psk");
// Grain-Silo is set up hidden, so its path is built from the security alone and the client knows
// no name for it until a join supplies one.
const std::string silo = hiddenServicePath("psk");

// One RequestInput as the input callback saw it; "(none)" marks a previous value that arrived as
// null, and the Passphrase case expects the empty previous passphrase the peer sends to arrive
// that way.
struct InputRequest {
    std::string service;
    bool name = false;
    bool identity = false;
    bool passphrase = false;
    std::string previousPassphrase = "(none)";
    bool wps = false;
    std::string previousWpsPin = "(none)";
    bool username = false;
};

// What the agent's callbacks saw, and how the test answers them.
struct AgentLog {
    std::vector<InputRequest> inputs;
    std::vector<std::pair<std::string, std::string>> errors;
    std::vector<std::pair<std::string, std::string>> browsers;
    int cancels = 0;
    // Run from inside the matching callback, so a reply made here answers the request still in
    // progress; left empty, the request stays pending.
    std::function<void(const InputRequest&)> answerInput;
    std::function<void(const std::string& service, const std::string& error)> answerError;
    std::function<void()> answerBrowser;
};

// The callbacks are registered with nullptr user data, so they reach the running test's log
// through this pointer, which SetUp points at the fixture's log and TearDown clears.
AgentLog* agentLog = nullptr;

// Records the request before answering it, so the log holds it even when answerInput replies and
// ends the request at once.
void inputRequested(const char* service, bool name, bool identity, bool passphrase,
    const char* previousPassphrase, bool wps, const char* previousWpsPin, bool username, void*)
{
    InputRequest request { service, name, identity, passphrase,
        previousPassphrase != nullptr ? previousPassphrase : "(none)", wps,
        previousWpsPin != nullptr ? previousWpsPin : "(none)", username };
    agentLog->inputs.push_back(request);
    if (agentLog->answerInput)
        agentLog->answerInput(request);
}

// Records the service and error name, then lets the test choose the reply; with no answerError the
// reply is left to the agent.
void errorReported(const char* service, const char* error, void*)
{
    agentLog->errors.emplace_back(service, error);
    if (agentLog->answerError)
        agentLog->answerError(service, error);
}

void browserRequested(const char* service, const char* url, void*)
{
    agentLog->browsers.emplace_back(service, url);
    if (agentLog->answerBrowser)
        agentLog->answerBrowser();
}

// Only counts; the cancel callback carries nothing to record.
void canceled(void*) { ++agentLog->cancels; }

class ConnmanAgentTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Resets the recorded client notices so counts such as noticesOf start from zero for each
        // test.
        recorder() = ClientRecorder {};
        agentLog = &log;
        // Two secured services: Farm-Office at strength 78 and Grain-Silo at 44, the latter set up
        // hidden by the trailing flag.
        peer = std::make_unique<ConnmanPeer>(
            scenario({ serviceJson("Farm-Office", "psk", 78, officeKey),
                serviceJson("Grain-Silo", "psk", 44, siloKey, true) }));
        ASSERT_EQ(startClient(), 0);
        // The agent is started only after the client, as it lives on the client's bus connection.
        ASSERT_EQ(agent_start(), 0);
        ASSERT_TRUE(waitUntil([] { return recorder().technologiesAdded.size() >= 2; }));
        ASSERT_TRUE(refreshAndWait());
        // Registration reaches the peer asynchronously; tests assume the peer already knows the
        // agent, so SetUp waits for it.
        ASSERT_TRUE(waitUntil([this] { return !peer->agent().empty(); }));
    }

    void TearDown() override
    {
        // A background request a test left unanswered is dropped here, before the client and peer
        // go away.
        if (pendingControl != nullptr) {
            dbus_pending_call_cancel(pendingControl);
            dbus_pending_call_unref(pendingControl);
        }
        stopClient();
        peer.reset();
        agentLog = nullptr;
    }

    // Asks the peer to call RequestInput without waiting for the outcome.
    void requestInputInBackground(const std::vector<std::string>& fields)
    {
        // Only one background request is tracked; an earlier one is cancelled and released before
        // the new one replaces it.
        if (pendingControl != nullptr) {
            dbus_pending_call_cancel(pendingControl);
            dbus_pending_call_unref(pendingControl);
        }
        // The control interface asks the peer to call RequestInput on the agent and to return the
        // outcome as this call's reply.
        DBusMessage* message = dbus_message_new_method_call("org.dorovozez.ConnmanPeer",
            "/org/dorovozez/ConnmanPeer", "org.dorovozez.ConnmanPeer", "AgentRequestInput");
        // The pointers stay valid because fields outlives the send; append_args copies the strings
        // into the message.
        std::vector<const char*> names;
        for (const std::string& field : fields)
            names.push_back(field.c_str());
        const char* service = office.c_str();
        const char** n = names.data();
        // The previous passphrase is sent empty.
        const char* previous = "";
        // A string array is appended as a pointer to the array of pointers followed by its element
        // count.
        dbus_message_append_args(message, DBUS_TYPE_OBJECT_PATH, &service, DBUS_TYPE_ARRAY,
            DBUS_TYPE_STRING, &n, static_cast<int>(names.size()), DBUS_TYPE_STRING, &previous,
            DBUS_TYPE_INVALID);
        dbus_connection_send_with_reply(
            peer->control().connection(), message, &pendingControl, 30000);
        dbus_message_unref(message);
    }

    // The outcome of the background request: the error name, "" for values.
    std::string backgroundOutcome()
    {
        // If the peer has not replied within waitUntil's time, pendingControl stays set for
        // TearDown to cancel.
        if (!waitUntil([this] { return dbus_pending_call_get_completed(pendingControl); }))
            return "(still waiting)";
        DBusMessage* reply = dbus_pending_call_steal_reply(pendingControl);
        dbus_pending_call_unref(pendingControl);
        pendingControl = nullptr;
        // Kept when the reply carries no string argument, so a malformed reply shows as "(bad
        // reply)".
        const char* error = "(bad reply)";
        dbus_message_get_args(reply, nullptr, DBUS_TYPE_STRING, &error, DBUS_TYPE_INVALID);
        // Copied before the reply is released, since the string points into the message.
        const std::string outcome = error;
        dbus_message_unref(reply);
        return outcome;
    }

    std::unique_ptr<ConnmanPeer> peer;
    AgentLog log;
    DBusPendingCall* pendingControl = nullptr;
};

} // namespace

TEST_F(ConnmanAgentTest, AgentIsRegisteredWithConnmanAndUnregisteredOnStop)
{
    // The peer reports the registered agent as the client's unique bus name and the object path,
    // separated by one space.
    EXPECT_EQ(peer->agent(),
        std::string(dbus_bus_get_unique_name(connman_bus_connection())) + " "
            + "/net/connman/agent/connmanui");
    agent_stop();
    // Waits until the peer has handled the Unregister sent by agent_stop before checking what it
    // knows.
    syncWithPeer(connman_bus_connection());
    EXPECT_EQ(peer->agent(), "");
    EXPECT_EQ(dbus_introspection_text(connman_bus_connection(), connman::AgentPath), nullptr);
    // Once stopped, the setters and replies refuse with -EINVAL instead of acting on an agent that
    // is gone.
    EXPECT_EQ(agent_set_input_cb(inputRequested, nullptr), -EINVAL);
    EXPECT_EQ(agent_reply_input("a", "b", false, nullptr), -EINVAL);
}

TEST_F(ConnmanAgentTest, IntrospectionListsTheFiveMethodsWithTheirArguments)
{
    int status = -1;
    const std::string listed
        = introspectWithGdbus(connman_bus_connection(), connman::AgentPath, &status);
    ASSERT_EQ(status, 0) << listed;
    // The fragments follow the listing's layout, one argument per line with two spaces after "in",
    // so each method is checked by its own lines.
    for (const char* expected : { "interface net.connman.Agent {", "Release();",
             "ReportError(in  o service,", "in  s error);", "RequestBrowser(in  o service,",
             "in  s url);", "RequestInput(in  o service,", "in  a{sv} fields,",
             "out a{sv} inputs);", "Cancel();", "interface org.freedesktop.DBus.Introspectable" })
        EXPECT_NE(listed.find(expected), std::string::npos) << expected << "\n" << listed;
}

// One parameter of AgentInputTest: the fields the peer asks for, the previous passphrase it sends,
// the flags the callback must see, the controller's answer, and the inputs the peer must receive.
struct InputCase {
    const char* name;
    std::vector<std::string> fields;
    std::string previous;
    InputRequest expected; // service filled in by the test
    int (*answer)();
    std::map<std::string, std::string> inputs;
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const InputCase& c, std::ostream* os) { *os << c.name; }

class AgentInputTest : public ConnmanAgentTest, public testing::WithParamInterface<InputCase> { };

TEST_P(AgentInputTest, RequestReachesTheControllerAndItsAnswerReachesConnman)
{
    ASSERT_EQ(agent_set_input_cb(inputRequested, nullptr), 0);
    // GetParam is static in gtest's parameter interface, so the captureless lambda can call it;
    // the answer runs inside the callback, so the reply reaches the peer before agentRequestInput
    // returns.
    log.answerInput = [](const InputRequest&) { EXPECT_EQ(GetParam().answer(), 0); };
    const AgentAnswer answer
        = peer->agentRequestInput(office, GetParam().fields, GetParam().previous);
    ASSERT_EQ(log.inputs.size(), 1u);
    const InputRequest& seen = log.inputs.front();
    const InputRequest& expected = GetParam().expected;
    EXPECT_EQ(seen.service, office);
    EXPECT_EQ(seen.name, expected.name);
    EXPECT_EQ(seen.identity, expected.identity);
    EXPECT_EQ(seen.passphrase, expected.passphrase);
    EXPECT_EQ(seen.previousPassphrase, expected.previousPassphrase);
    EXPECT_EQ(seen.wps, expected.wps);
    EXPECT_EQ(seen.username, expected.username);
    EXPECT_EQ(answer.error, "");
    EXPECT_EQ(answer.inputs, GetParam().inputs);
    EXPECT_FALSE(agent_has_pending_request());
}

// The answer decides the inputs, not the fields asked for: in Passphrase only Passphrase is asked,
// yet a reply with a name yields both Name and Passphrase; with a null name only Passphrase goes
// back; with wps true only the WPS pin; Username and Password set only the username flag.
INSTANTIATE_TEST_SUITE_P(Fields, AgentInputTest,
    testing::Values(
        InputCase { "Passphrase", { "Passphrase" }, "",
            { "", false, false, true, "(none)", false, "(none)", false },
            [] { return agent_reply_input("Farm-Office", "GreenTractor2026", false, nullptr); },
            { { "Name", "Farm-Office" }, { "Passphrase", "GreenTractor2026" } } },
        InputCase { "NameAndPassphrase", { "Name", "Passphrase" }, "",
            { "", true, false, true, "(none)", false, "(none)", false },
            [] { return agent_reply_input("Grain-Silo", "SiloKey-4417", false, nullptr); },
            { { "Name", "Grain-Silo" }, { "Passphrase", "SiloKey-4417" } } },
        InputCase { "PreviousPassphrase", { "Passphrase" }, "wrong-one",
            { "", false, false, true, "wrong-one", false, "(none)", false },
            [] { return agent_reply_input(nullptr, "right-one", false, nullptr); },
            { { "Passphrase", "right-one" } } },
        InputCase { "PassphraseOrWps", { "Passphrase", "WPS" }, "",
            { "", false, false, true, "(none)", true, "(none)", false },
            [] { return agent_reply_input(nullptr, nullptr, true, "12345670"); },
            { { "WPS", "12345670" } } },
        InputCase { "Identity", { "Identity", "Passphrase" }, "",
            { "", false, true, true, "(none)", false, "(none)", false },
            [] { return agent_reply_identity("farmer", "secret"); },
            { { "Identity", "farmer" }, { "Passphrase", "secret" } } },
        InputCase { "Login", { "Username", "Password" }, "",
            { "", false, false, false, "(none)", false, "(none)", true },
            [] { return agent_reply_login("farmer", "secret"); },
            { { "Password", "secret" }, { "Username", "farmer" } } }),
    [](const testing::TestParamInfo<InputCase>& info) { return std::string(info.param.name); });

// A request offering only WPS, or no field at all, is answered Canceled without reaching the input
// callback, and nothing is left pending.
TEST_F(ConnmanAgentTest, WpsOnlyRequestIsCanceledWithoutAskingTheController)
{
    ASSERT_EQ(agent_set_input_cb(inputRequested, nullptr), 0);
    EXPECT_EQ(peer->agentRequestInput(office, { "WPS" }).error, "net.connman.Error.Canceled");
    EXPECT_EQ(peer->agentRequestInput(office, {}).error, "net.connman.Error.Canceled");
    EXPECT_TRUE(log.inputs.empty());
    EXPECT_FALSE(agent_has_pending_request());
}

TEST_F(ConnmanAgentTest, RequestInputWithoutCallbackIsCanceled)
{
    EXPECT_EQ(
        peer->agentRequestInput(office, { "Passphrase" }).error, "net.connman.Error.Canceled");
    EXPECT_FALSE(agent_has_pending_request());
}

// Without an error callback ReportError gets an empty reply; with one, the reply waits until the
// controller answers, here with Retry.
TEST_F(ConnmanAgentTest, ReportErrorWaitsForTheControllersAnswer)
{
    EXPECT_EQ(peer->agentReportError(office, "invalid-key"), "") << "no callback: empty reply";
    ASSERT_EQ(agent_set_error_cb(errorReported, nullptr), 0);
    log.answerError
        = [](const std::string&, const std::string&) { EXPECT_EQ(agent_error_retry(), 0); };
    EXPECT_EQ(peer->agentReportError(office, "invalid-key"), "net.connman.Agent.Error.Retry");
    EXPECT_EQ(log.errors,
        (std::vector<std::pair<std::string, std::string>> { { office, "invalid-key" } }));
}

TEST_F(ConnmanAgentTest, RequestBrowserIsCanceledWithoutItsCallback)
{
    // With no browser callback the request is refused as Canceled; once one is set the
    // controller's LaunchBrowser answer reaches the peer.
    EXPECT_EQ(
        peer->agentRequestBrowser(office, "http://portal.example/"), "net.connman.Error.Canceled");
    ASSERT_EQ(agent_set_browser_cb(browserRequested, nullptr), 0);
    log.answerBrowser = [] { EXPECT_EQ(agent_error_launch_browser(), 0); };
    EXPECT_EQ(peer->agentRequestBrowser(office, "http://portal.example/"),
        "net.connman.Agent.Error.LaunchBrowser");
    ASSERT_EQ(log.browsers.size(), 1u);
    EXPECT_EQ(log.browsers.front().second, "http://portal.example/");
}

TEST_F(ConnmanAgentTest, CancelDropsThePendingRequest)
{
    ASSERT_EQ(agent_set_input_cb(inputRequested, nullptr), 0);
    ASSERT_EQ(agent_set_cancel_cb(canceled, nullptr), 0);
    // answerInput is left empty, so the request stays pending until Cancel arrives.
    requestInputInBackground({ "Passphrase" });
    ASSERT_TRUE(waitUntil([this] { return log.inputs.size() == 1; }));
    EXPECT_TRUE(agent_has_pending_request());
    EXPECT_EQ(peer->agentCancel(), "");
    EXPECT_EQ(log.cancels, 1);
    EXPECT_FALSE(agent_has_pending_request());
    // A late answer has nothing to go to.
    EXPECT_EQ(agent_reply_input("Farm-Office", "late", false, nullptr), 0);
    EXPECT_EQ(agent_error_canceled(), 0);
}

TEST_F(ConnmanAgentTest, NewRequestCancelsTheOneStillWaiting)
{
    ASSERT_EQ(agent_set_input_cb(inputRequested, nullptr), 0);
    // The first request stays pending; the second, asked while it waits, is answered from its
    // callback.
    requestInputInBackground({ "Passphrase" });
    ASSERT_TRUE(waitUntil([this] { return log.inputs.size() == 1; }));
    log.answerInput = [](const InputRequest&) {
        EXPECT_EQ(agent_reply_input(nullptr, "second", false, nullptr), 0);
    };
    const AgentAnswer second = peer->agentRequestInput(office, { "Passphrase" });
    EXPECT_EQ(second.inputs, (std::map<std::string, std::string> { { "Passphrase", "second" } }));
    // The first request is read only after the second was answered, and gets the agent's Canceled
    // error.
    EXPECT_EQ(backgroundOutcome(), "net.connman.Agent.Error.Canceled");
}

TEST_F(ConnmanAgentTest, AnswersCheckTheirArguments)
{
    // reply_input needs a passphrase or a WPS answer, identity needs both values, and login needs
    // the username; a null password is accepted.
    EXPECT_EQ(agent_reply_input(nullptr, nullptr, false, nullptr), -EINVAL);
    EXPECT_EQ(agent_reply_identity("farmer", nullptr), -EINVAL);
    EXPECT_EQ(agent_reply_identity(nullptr, "secret"), -EINVAL);
    EXPECT_EQ(agent_reply_login(nullptr, nullptr), -EINVAL);
    // With nothing pending, valid calls return 0 and send nothing.
    EXPECT_EQ(agent_reply_login("farmer", nullptr), 0) << "nothing pending: nothing sent";
    EXPECT_EQ(agent_error_canceled(), 0);
    EXPECT_EQ(agent_error_retry(), 0);
}

TEST_F(ConnmanAgentTest, ReleaseWithdrawsTheAgent)
{
    ASSERT_EQ(agent_set_input_cb(inputRequested, nullptr), 0);
    // Release from the peer acts like agent_stop: the object is no longer exported and the setters
    // refuse.
    EXPECT_EQ(peer->agentRelease(), "");
    EXPECT_EQ(dbus_introspection_text(connman_bus_connection(), connman::AgentPath), nullptr);
    EXPECT_EQ(agent_set_input_cb(inputRequested, nullptr), -EINVAL);
    // The peer has dropped the registration, so a request has no agent to reach.
    EXPECT_EQ(peer->agentRequestInput(office, { "Passphrase" }).error, "net.connman.Error.NoAgent")
        << "the peer forgot the agent";
    // A new start exports and registers again.
    ASSERT_EQ(agent_start(), 0);
    ASSERT_TRUE(waitUntil([this] { return !peer->agent().empty(); }));
    EXPECT_NE(dbus_introspection_text(connman_bus_connection(), connman::AgentPath), nullptr);
}

// One method called from a foreign connection, with the D-Bus signature of the arguments to
// append.
struct StrangerCase {
    const char* method;
    const char* signature;
};

void PrintTo(const StrangerCase& c, std::ostream* os) { *os << c.method; }

class AgentStrangerTest : public ConnmanAgentTest,
                          public testing::WithParamInterface<StrangerCase> { };

TEST_P(AgentStrangerTest, CallFromAnotherConnectionIsDenied)
{
    // All four callbacks are set so that any call slipping past the check would show in the log.
    ASSERT_EQ(agent_set_input_cb(inputRequested, nullptr), 0);
    ASSERT_EQ(agent_set_error_cb(errorReported, nullptr), 0);
    ASSERT_EQ(agent_set_browser_cb(browserRequested, nullptr), 0);
    ASSERT_EQ(agent_set_cancel_cb(canceled, nullptr), 0);
    BusClient stranger;
    // Addressed to the client's own unique name, as the agent object lives on that connection.
    DBusMessage* call
        = dbus_message_new_method_call(dbus_bus_get_unique_name(connman_bus_connection()),
            connman::AgentPath, connman::AgentInterface, GetParam().method);
    const std::string signature = GetParam().signature;
    DBusMessageIter iter;
    dbus_message_iter_init_append(call, &iter);
    const char* service = office.c_str();
    const char* text = "invalid-key";
    // Every non-empty signature starts with the service path.
    if (!signature.empty())
        dbus_message_iter_append_basic(&iter, DBUS_TYPE_OBJECT_PATH, &service);
    if (signature == "os")
        dbus_message_iter_append_basic(&iter, DBUS_TYPE_STRING, &text);
    // Builds a fields dict with a single entry "Passphrase" whose variant holds an empty a{sv};
    // containers are closed innermost first.
    if (signature == "oa{sv}") {
        DBusMessageIter fields;
        DBusMessageIter entry;
        DBusMessageIter variant;
        DBusMessageIter inner;
        const char* name = "Passphrase";
        dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "{sv}", &fields);
        dbus_message_iter_open_container(&fields, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
        dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &name);
        dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "a{sv}", &variant);
        dbus_message_iter_open_container(&variant, DBUS_TYPE_ARRAY, "{sv}", &inner);
        dbus_message_iter_close_container(&variant, &inner);
        dbus_message_iter_close_container(&entry, &variant);
        dbus_message_iter_close_container(&fields, &entry);
        dbus_message_iter_close_container(&iter, &fields);
    }
    // The stranger is a separate bus connection, so its calls are refused with AccessDenied before
    // any callback runs.
    const CallResult result = callAndWait(stranger, call);
    EXPECT_EQ(result.error, "org.freedesktop.DBus.Error.AccessDenied");
    EXPECT_TRUE(log.inputs.empty());
    EXPECT_TRUE(log.errors.empty());
    EXPECT_TRUE(log.browsers.empty());
    EXPECT_EQ(log.cancels, 0);
    EXPECT_FALSE(agent_has_pending_request());
    // The agent is still there for ConnMan.
    log.answerInput = [](const InputRequest&) { agent_reply_input(nullptr, "x", false, nullptr); };
    // After the refusals the agent still answers the peer normally.
    EXPECT_EQ(peer->agentRequestInput(office, { "Passphrase" }).error, "");
}

INSTANTIATE_TEST_SUITE_P(Methods, AgentStrangerTest,
    testing::Values(StrangerCase { "RequestInput", "oa{sv}" }, StrangerCase { "ReportError", "os" },
        StrangerCase { "RequestBrowser", "os" }, StrangerCase { "Cancel", "" },
        StrangerCase { "Release", "" }),
    [](const testing::TestParamInfo<StrangerCase>& info) {
        return std::string(info.param.method);
    });

// --- whole connects, the peer asking the agent as ConnMan does ---

class AgentConnectTest : public ConnmanAgentTest {
protected:
    void SetUp() override
    {
        ConnmanAgentTest::SetUp();
        // The callbacks are set before stdout is captured, so any ASSERT failing in SetUp leaves
        // capturing false.
        ASSERT_EQ(agent_set_input_cb(inputRequested, nullptr), 0);
        ASSERT_EQ(agent_set_error_cb(errorReported, nullptr), 0);
        testing::internal::CaptureStdout();
        capturing = true;
    }

    void TearDown() override
    {
        // Captured output is read only if SetUp began the capture; reading it otherwise would not
        // match a capture.
        const std::string ourOutput = capturing ? testing::internal::GetCapturedStdout() : "";
        // The wrong key is checked too, so a passphrase must not be printed even when the join
        // fails.
        for (const char* secret : { officeKey, siloKey, "Wrong-Key-1" }) {
            EXPECT_EQ(ourOutput.find(secret), std::string::npos) << "printed: " << secret;
            EXPECT_EQ(peer->output().find(secret), std::string::npos) << "peer logged: " << secret;
        }
        ConnmanAgentTest::TearDown();
    }

    bool capturing = false;
};

TEST_F(AgentConnectTest, SecuredNetworkConnectsWithTheRightPassphrase)
{
    log.answerInput
        = [](const InputRequest&) { agent_reply_input("Farm-Office", officeKey, false, nullptr); };
    // Records property notices so the test can count State changes for the service.
    ASSERT_EQ(service_set_property_cb(office.c_str(), recordProperty, &recorder()), 0);
    ASSERT_EQ(service_connect(office.c_str()), 0);
    ASSERT_TRUE(waitUntil([] { return service_is_connected(office.c_str()); }, 5000));
    ASSERT_EQ(log.inputs.size(), 1u);
    EXPECT_TRUE(log.inputs.front().passphrase);
    EXPECT_FALSE(log.inputs.front().name);
    // The address arrives after the service is connected, so the test waits for it separately.
    EXPECT_TRUE(waitUntil([] {
        const Ipv4Settings* ipv4 = service_get_ipv4(office.c_str());
        return ipv4 != nullptr && ipv4->address.has_value();
    }));
    EXPECT_EQ(peer->serviceState(office), "ready");
    EXPECT_GE(recorder().noticesOf(office, "State"), 1);
    EXPECT_TRUE(waitUntil([] { return service_get_favorite(office.c_str()); }));
}

TEST_F(AgentConnectTest, WrongPassphraseIsReportedAndTheConnectFails)
{
    log.answerInput = [](const InputRequest&) {
        agent_reply_input("Farm-Office", "Wrong-Key-1", false, nullptr);
    };
    // Answering the invalid-key report with Canceled ends the join: the service goes to failure
    // with that error instead of asking again.
    log.answerError = [](const std::string&, const std::string&) { agent_error_canceled(); };
    ASSERT_EQ(service_connect(office.c_str()), 0);
    ASSERT_TRUE(waitUntil([this] { return !log.errors.empty(); }, 5000));
    EXPECT_EQ(log.errors.front(), std::make_pair(office, std::string("invalid-key")));
    ASSERT_TRUE(
        waitUntil([] { return service_get_state(office.c_str()) == CONNMAN_STATE_FAILURE; }));
    EXPECT_STREQ(service_get_error(office.c_str()), "invalid-key");
    EXPECT_FALSE(service_is_connected(office.c_str()));
}

TEST_F(AgentConnectTest, RetryAfterAWrongPassphraseAsksAgainWithThePreviousOne)
{
    // First request: previous is "(none)", so Wrong-Key-1 is sent; the peer reports invalid-key,
    // Retry asks again with previous "Wrong-Key-1", and the right key joins, giving two requests.
    log.answerInput = [](const InputRequest& request) {
        agent_reply_input("Farm-Office",
            request.previousPassphrase == "(none)" ? "Wrong-Key-1" : officeKey, false, nullptr);
    };
    log.answerError = [](const std::string&, const std::string&) { agent_error_retry(); };
    ASSERT_EQ(service_connect(office.c_str()), 0);
    ASSERT_TRUE(waitUntil([] { return service_is_connected(office.c_str()); }, 5000));
    ASSERT_EQ(log.inputs.size(), 2u);
    EXPECT_EQ(log.inputs.back().previousPassphrase, "Wrong-Key-1");
}

// As connmand 1.41 does (see test_RealConnman): a cancelled request ends
// the join without a word on the bus, no Error and no State.
TEST_F(AgentConnectTest, CancelledInputEndsTheJoinWithoutAWord)
{
    log.answerInput = [](const InputRequest&) { agent_error_canceled(); };
    ASSERT_EQ(service_set_property_cb(office.c_str(), recordProperty, &recorder()), 0);
    ASSERT_EQ(service_connect(office.c_str()), 0);
    ASSERT_TRUE(waitUntil([this] { return log.inputs.size() == 1u; }, 5000));
    // Asked for after the answer: whatever the peer says about the join
    // arrives before this list.
    ASSERT_TRUE(refreshAndWait());
    // No State or Error notice may appear for the service; the peer only logs the refusal and
    // leaves the service idle.
    EXPECT_EQ(recorder().noticesOf(office, "State"), 0);
    EXPECT_EQ(recorder().noticesOf(office, "Error"), 0);
    EXPECT_EQ(peer->serviceState(office), "idle");
    EXPECT_NE(
        peer->output().find("agent refused for " + office + ": net.connman.Agent.Error.Canceled"),
        std::string::npos)
        << peer->output();
}

TEST_F(AgentConnectTest, HiddenNetworkAsksForNameAndPassphrase)
{
    log.answerInput
        = [](const InputRequest&) { agent_reply_input("Grain-Silo", siloKey, false, nullptr); };
    // No name is known for the hidden service before the join.
    EXPECT_EQ(service_get_name(silo.c_str()), nullptr);
    ASSERT_EQ(service_connect(silo.c_str()), 0);
    ASSERT_TRUE(waitUntil([] { return service_is_connected(silo.c_str()); }, 5000));
    ASSERT_EQ(log.inputs.size(), 1u);
    // A hidden service's request asks for the name as well as the passphrase, and the name sent
    // back becomes the service's name.
    EXPECT_TRUE(log.inputs.front().name);
    EXPECT_TRUE(log.inputs.front().passphrase);
    EXPECT_EQ(log.inputs.front().service, silo);
    ASSERT_TRUE(waitUntil([] { return service_get_name(silo.c_str()) != nullptr; }));
    EXPECT_STREQ(service_get_name(silo.c_str()), "Grain-Silo");
}
