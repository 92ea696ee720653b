/*
 * Drives the ConnMan client (bus connection, manager, technologies and services registries)
 * against a scripted ConnmanPeer on a test bus, and checks what the client mirrors, the notices it
 * raises and the calls it sends. The fixture builds the peer from a scenario JSON, starts the
 * client, and waits until it has seen the peer, had the wifi technology reported twice and
 * finished one refresh, so most tests begin from a listed, settled registry. Results are read
 * through the client's global getters, the process-wide recorder() that its callbacks fill, and
 * the peer's log of calls it received. recorder() is reset in SetUp and the client is stopped in
 * TearDown before the peer goes, since both outlive a single test. Tests wait on conditions with
 * waitUntil, and marker() puts a check after everything the peer sent earlier.
 */
#include "wifi/ConnmanBus.h"
#include "wifi/ConnmanManager.h"
#include "wifi/ConnmanServices.h"
#include "wifi/ConnmanTechnologies.h"

#include "ClientRecorder.h"
#include "WifiTestBus.h"
#include "harness/MainLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace dorovozez;
using namespace wifi_test;
using testing_harness::runMainLoopFor;

namespace {

// Tests compare the client's paths with these, and re-adding "Farm-Office" with psk is asserted to
// give back the same path, so a path depends on name and security.
const std::string office = servicePath("Farm-Office", "psk");
const std::string shed = servicePath("Machine-Shed", "none");

// Copies the client's service paths in list order. g_list_free releases only the list cells, so
// the strings are copied first and are not freed here.
std::vector<std::string> listed()
{
    std::vector<std::string> paths;
    GList* list = services_list();
    for (GList* item = list; item != nullptr; item = item->next)
        paths.emplace_back(static_cast<const char*>(item->data));
    g_list_free(list);
    return paths;
}

// Same copy-then-free pattern as listed(), over the technology registry.
std::vector<std::string> technologies()
{
    std::vector<std::string> paths;
    GList* list = technologies_list();
    for (GList* item = list; item != nullptr; item = item->next)
        paths.emplace_back(static_cast<const char*>(item->data));
    g_list_free(list);
    return paths;
}

// Lets EXPECT_EQ compare a C string that may be null. A null becomes "(null)", so a missing name
// and an empty name "" stay distinguishable.
std::string orNull(const char* text) { return text != nullptr ? text : "(null)"; }

// Substring match per line, so a prefix such as "SetProperty <path> AutoConnect" matches whatever
// signature and value follow it.
bool contains(const std::vector<std::string>& lines, const std::string& text)
{
    return std::any_of(lines.begin(), lines.end(),
        [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

// Counts lines that contain the text, not occurrences: a line holding it twice counts once.
int countOf(const std::vector<std::string>& lines, const std::string& text)
{
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
        [&](const std::string& line) { return line.find(text) != std::string::npos; }));
}

// Base fixture for every test that needs the peer; parameterised suites derive from it and use
// startWith or startWithTwoNetworks themselves.
class ConnmanClientTest : public testing::Test {
protected:
    // recorder() is shared by the whole process, so counts from an earlier test would otherwise
    // carry into this one.
    void SetUp() override { recorder() = ClientRecorder {}; }

    void TearDown() override
    {
        // The client is stopped while the peer still exists; peer.reset() on a null pointer does
        // nothing, which covers tests that never create a peer.
        stopClient();
        peer.reset();
    }

    // The peer with the office (secured) and shed (open) networks, and the
    // client started and refreshed.
    void startWith(const std::string& scenarioJson, bool refresh = true)
    {
        // The peer must exist on the bus before startClient, whose result is asserted to be 0.
        peer = std::make_unique<ConnmanPeer>(scenarioJson);
        ASSERT_EQ(startClient(), 0);
        // appeared counts the client's reports that the peer's name has an owner; exactly one is
        // expected after a fresh start.
        ASSERT_TRUE(waitUntil([] { return recorder().appeared == 1; }));
        if (refresh) {
            // The wifi technology is reported twice at start, so waiting for two reports means the
            // technology list is complete before the refresh.
            ASSERT_TRUE(waitUntil([] { return recorder().technologiesAdded.size() >= 2; }));
            ASSERT_TRUE(refreshAndWait());
            // The scan's own ServicesChanged comes before its reply.
            ASSERT_TRUE(waitUntil([] { return recorder().scanFinished >= 1; }));
            // Runs the notice that ServicesChanged scheduled now, so it is not counted by the test
            // body later.
            runDueSources(); // its notice
        }
    }

    // Office is secured with a passphrase and strength 78; shed is open with strength 61 and no
    // passphrase. Several tests rely on these numbers.
    void startWithTwoNetworks()
    {
        startWith(scenario({ serviceJson("Farm-Office", "psk", 78, "GreenTractor2026"),
            serviceJson("Machine-Shed", "none", 61) }));
    }

    // Everything `send` makes the peer send reaches the client in one turn,
    // and the notices that turn scheduled run.
    void inOneTurn(const std::function<void()>& send)
    {
        dispatchBeforeTheNextTurn(send);
        // Run straight after the turn, so counts can be read without waiting and coalescing can be
        // measured exactly.
        runDueSources();
    }

    // Sends a harmless change from the peer and waits until the client has
    // it: everything the peer sent before has been handled by then.
    void marker(const std::string& path, int strength)
    {
        // Strength is used because the tests treat it as harmless; choosing a value not seen
        // before makes the wait succeed only when this change arrives.
        peer->setServiceProperties(path, { { "Strength", std::to_string(strength) } });
        ASSERT_TRUE(
            waitUntil([&] { return service_get_strength(path.c_str()) == strength; }, 15000))
            << "marker " << strength << " never arrived";
        // Lets the notice scheduled by the marker itself run, which is why tests with a property
        // callback expect exactly one extra Strength notice.
        runMainLoopFor(20);
    }

    // Null until a test creates it; tests replace it to simulate ConnMan stopping and a new owner
    // appearing.
    std::unique_ptr<ConnmanPeer> peer;
};

} // namespace

TEST_F(ConnmanClientTest, StartMirrorsManagerTechnologyAndServicesInConnmansOrder)
{
    startWithTwoNetworks();
    // The scenario's manager starts idle and online, and the initial fetch gives exactly one
    // notice for each property.
    EXPECT_EQ(manager_get_state(), CONNMAN_STATE_IDLE);
    EXPECT_FALSE(manager_get_offline_mode());
    // Manager notices are recorded under the empty path.
    EXPECT_EQ(recorder().noticesOf("", "State"), 1);
    EXPECT_EQ(recorder().noticesOf("", "OfflineMode"), 1);

    EXPECT_EQ(technologies(), std::vector<std::string> { wifiTechnologyPath });
    EXPECT_EQ(orNull(technology_get_type(wifiTechnologyPath)), "wifi");
    EXPECT_EQ(orNull(technology_get_name(wifiTechnologyPath)), "WiFi");
    EXPECT_TRUE(technology_get_powered(wifiTechnologyPath));
    // Fetched twice at start: once, and again after subscribing.
    EXPECT_EQ(recorder().technologiesAdded,
        (std::vector<std::string> { wifiTechnologyPath, wifiTechnologyPath }));

    EXPECT_EQ(listed(), (std::vector<std::string> { office, shed }));
    EXPECT_EQ(orNull(service_get_name(office.c_str())), "Farm-Office");
    EXPECT_EQ(orNull(service_get_type(office.c_str())), "wifi");
    EXPECT_EQ(orNull(service_get_security(office.c_str())), "psk");
    EXPECT_EQ(orNull(service_get_security(shed.c_str())), "none");
    EXPECT_EQ(service_get_strength(office.c_str()), 78);
    EXPECT_EQ(service_get_state(office.c_str()), CONNMAN_STATE_IDLE);
    EXPECT_FALSE(service_get_favorite(office.c_str()));
    // The office's IPv4.Configuration carries Method dhcp and its Ethernet dictionary an MTU of
    // 1500, while IPv4 and Nameservers come empty and leave nothing stored.
    ASSERT_NE(service_get_ipv4_config(office.c_str()), nullptr);
    EXPECT_EQ(service_get_ipv4_config(office.c_str())->method.value_or("?"), "dhcp");
    EXPECT_EQ(service_get_ipv4(office.c_str()), nullptr) << "an empty dictionary keeps no record";
    ASSERT_NE(service_get_ethernet(office.c_str()), nullptr);
    EXPECT_EQ(service_get_ethernet(office.c_str())->mtu.value_or(0), 1500);
    EXPECT_EQ(service_get_nameservers(office.c_str()), nullptr) << "an empty array stores nothing";
}

TEST_F(ConnmanClientTest, UnknownPathsGiveEmptyAnswersAndRefusals)
{
    startWithTwoNetworks();
    // Valid object-path syntax, but the peer never lists it.
    const char* unknown = "/net/connman/service/none_here";
    // Getters fall back to OFFLINE, null, 0 and false, while every action refuses with -EINVAL
    // instead of sending a call.
    EXPECT_EQ(service_get_state(unknown), CONNMAN_STATE_OFFLINE);
    EXPECT_EQ(service_get_name(unknown), nullptr);
    EXPECT_EQ(service_get_strength(unknown), 0);
    EXPECT_FALSE(service_is_connected(unknown));
    EXPECT_EQ(technology_get_type(unknown), nullptr);
    EXPECT_EQ(service_keep(unknown), -EINVAL);
    EXPECT_EQ(service_connect(unknown), -EINVAL);
    EXPECT_EQ(service_set_autoconnect(unknown, true), -EINVAL);
    EXPECT_EQ(technology_scan(unknown, recordScanFinished, &recorder()), -EINVAL);
    EXPECT_EQ(service_set_property_cb(unknown, recordProperty, &recorder()), -EINVAL);
}

// Plain TEST without the fixture, so no bus is opened; it relies on earlier tests having closed
// theirs. Without a bus, every start and refresh refuses with -EINVAL, the manager reads UNKNOWN
// with offline mode on, and opening needs both the appeared and vanished callbacks.
TEST(ConnmanClientWithoutBus, EveryStartNeedsTheBus)
{
    EXPECT_EQ(manager_start(recordProperty, nullptr), -EINVAL);
    EXPECT_EQ(services_start(), -EINVAL);
    EXPECT_EQ(technologies_start(), -EINVAL);
    EXPECT_EQ(manager_get_state(), CONNMAN_STATE_UNKNOWN);
    EXPECT_TRUE(manager_get_offline_mode());
    EXPECT_EQ(services_refresh(recordServicesChanged, recordScanFinished, nullptr), -EINVAL);
    EXPECT_EQ(connman_bus_open(nullptr, recordVanished, nullptr), -EINVAL);
    EXPECT_EQ(connman_bus_open(recordAppeared, nullptr, nullptr), -EINVAL);
}

// text is sent as the service State; state and connected are what the getters should then return.
struct StateCase {
    const char* text;
    ConnmanState state;
    bool connected;
};

// gtest prints parameters through this; quoting makes the "" case readable in failures.
void PrintTo(const StateCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class ServiceStateTest : public ConnmanClientTest,
                         public testing::WithParamInterface<StateCase> { };

TEST_P(ServiceStateTest, StateStringMapsThroughTheStateTable)
{
    startWithTwoNetworks();
    ASSERT_EQ(service_set_property_cb(office.c_str(), recordProperty, &recorder()), 0);
    // From a state that differs from every case, so each change is seen.
    peer->setServiceProperties(office, { { "State", "failure" } });
    // Waiting for the first notice keeps the two sets from arriving in one turn, where they would
    // be merged into one notice.
    ASSERT_TRUE(waitUntil([] { return recorder().noticesOf(office, "State") == 1; }));
    peer->setServiceProperties(office, { { "State", GetParam().text } });
    ASSERT_TRUE(waitUntil([] { return recorder().noticesOf(office, "State") == 2; }));
    EXPECT_EQ(service_get_state(office.c_str()), GetParam().state);
    EXPECT_EQ(service_is_connected(office.c_str()), GetParam().connected);
}

// Only offline, idle, ready and online map to their own states; association, configuration,
// disconnect, the wrongly cased "Ready" and the empty string all fall back to OFFLINE. Connected
// is true only for ready and online.
INSTANTIATE_TEST_SUITE_P(Strings, ServiceStateTest,
    testing::Values(StateCase { "offline", CONNMAN_STATE_OFFLINE, false },
        StateCase { "idle", CONNMAN_STATE_IDLE, false },
        StateCase { "ready", CONNMAN_STATE_READY, true },
        StateCase { "online", CONNMAN_STATE_ONLINE, true },
        StateCase { "association", CONNMAN_STATE_OFFLINE, false },
        StateCase { "configuration", CONNMAN_STATE_OFFLINE, false },
        StateCase { "disconnect", CONNMAN_STATE_OFFLINE, false },
        StateCase { "Ready", CONNMAN_STATE_OFFLINE, false },
        StateCase { "", CONNMAN_STATE_OFFLINE, false }));

TEST_F(ConnmanClientTest, ManagerReportsStateAndOfflineModeChanges)
{
    startWithTwoNetworks();
    // Start already produced one OfflineMode notice, so the change brings the count to 2; the peer
    // then moves State to offline, the second State notice.
    ASSERT_EQ(manager_set_offline_mode(true), 0);
    ASSERT_TRUE(waitUntil([] { return recorder().noticesOf("", "OfflineMode") == 2; }));
    EXPECT_TRUE(manager_get_offline_mode());
    ASSERT_TRUE(waitUntil([] { return manager_get_state() == CONNMAN_STATE_OFFLINE; }));
    EXPECT_EQ(recorder().noticesOf("", "State"), 2);
    // Logged as "SetProperty <path> <name> <signature> <value>", with the manager at path "/".
    EXPECT_TRUE(contains(peer->calls(), "SetProperty / OfflineMode b true"));
}

// changes are sent by the peer within one turn; the counts are the notices the test expects per
// property.
struct CoalescingCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> changes;
    int strengthNotices;
    int stateNotices;
};

void PrintTo(const CoalescingCase& c, std::ostream* os) { *os << c.name; }

class NoticeCoalescingTest : public ConnmanClientTest,
                             public testing::WithParamInterface<CoalescingCase> { };

// Every case ends with Strength 40, so the stored-value check holds for all of them.
TEST_P(NoticeCoalescingTest, ChangesBetweenTwoTurnsAreReportedOncePerProperty)
{
    startWithTwoNetworks();
    ASSERT_EQ(service_set_property_cb(office.c_str(), recordProperty, &recorder()), 0);
    inOneTurn([this] { peer->setServiceProperties(office, GetParam().changes); });
    EXPECT_EQ(recorder().noticesOf(office, "Strength"), GetParam().strengthNotices);
    EXPECT_EQ(recorder().noticesOf(office, "State"), GetParam().stateNotices);
    EXPECT_EQ(service_get_strength(office.c_str()), 40) << "the last value is kept";
}

// Two Strength changes give one notice; State and Strength give one each; a Name change next to
// Strength leaves State at zero.
INSTANTIATE_TEST_SUITE_P(Changes, NoticeCoalescingTest,
    testing::Values(
        CoalescingCase { "TwoStrengths", { { "Strength", "55" }, { "Strength", "40" } }, 1, 0 },
        CoalescingCase {
            "StateAndStrength", { { "State", "association" }, { "Strength", "40" } }, 1, 1 },
        CoalescingCase {
            "NameAndStrength", { { "Name", "Renamed" }, { "Strength", "40" } }, 1, 0 }),
    [](const testing::TestParamInfo<CoalescingCase>& info) {
        // gtest test names must be alphanumeric or underscore, which these names already are.
        return std::string(info.param.name);
    });

TEST_F(ConnmanClientTest, ServiceWithoutItsOwnCallbackRaisesNoNotice)
{
    startWithTwoNetworks();
    // No service_set_property_cb was set for office, so neither this change nor the marker should
    // raise a notice, yet both values are stored.
    peer->setServiceProperties(office, { { "State", "association" } });
    marker(office, 12);
    EXPECT_EQ(recorder().noticesOf(office, "State"), 0);
    EXPECT_EQ(recorder().noticesOf(office, "Strength"), 0);
    // "association" is stored as OFFLINE, per the state table.
    EXPECT_EQ(service_get_state(office.c_str()), CONNMAN_STATE_OFFLINE);
}

struct HiddenCase {
    const char* name;
    // Picks both the expected path and what the client should report as the name.
    bool hidden; // true: no Name at all; false: an empty Name
};

void PrintTo(const HiddenCase& c, std::ostream* os) { *os << c.name; }

class HiddenServiceTest : public ConnmanClientTest,
                          public testing::WithParamInterface<HiddenCase> { };

TEST_P(HiddenServiceTest, ServiceWithoutANameIsStillListed)
{
    // An absent name gives a path from hiddenServicePath; an empty name gives the same path
    // servicePath builds from "".
    const std::string path = GetParam().hidden ? hiddenServicePath("psk") : servicePath("", "psk");
    startWith(scenario({ serviceJson("Farm-Office", "psk", 78, "x"),
        serviceJson(GetParam().hidden ? "Grain-Silo" : "", "psk", 44, "SiloKey-4417",
            GetParam().hidden) }));
    const std::vector<std::string> paths = listed();
    EXPECT_NE(std::find(paths.begin(), paths.end(), path), paths.end());
    // orNull maps the absent name to "(null)", while the empty name stays "".
    EXPECT_EQ(orNull(service_get_name(path.c_str())), GetParam().hidden ? "(null)" : "");
    EXPECT_EQ(orNull(service_get_type(path.c_str())), "wifi");
    EXPECT_EQ(service_get_strength(path.c_str()), 44);
}

INSTANTIATE_TEST_SUITE_P(Names, HiddenServiceTest,
    testing::Values(HiddenCase { "NameAbsent", true }, HiddenCase { "NameEmpty", false }),
    [](const testing::TestParamInfo<HiddenCase>& info) { return std::string(info.param.name); });

TEST_F(ConnmanClientTest, SetIpv4WithTheStoredValuesSendsNothing)
{
    startWithTwoNetworks();
    // Dictionary keys appear in the log in alphabetical order: Address, Gateway, Method, Netmask.
    ASSERT_EQ(service_set_ipv4(office.c_str(), "manual", "10.1.2.3", "255.255.0.0", "10.1.0.1"), 0);
    // Waits for the value to be stored, since the next step checks that identical values are
    // recognised.
    ASSERT_TRUE(waitUntil([] {
        const Ipv4Settings* config = service_get_ipv4_config(office.c_str());
        return config != nullptr && config->address.value_or("") == "10.1.2.3";
    }));
    EXPECT_TRUE(contains(peer->calls(),
        "SetProperty " + office
            + " IPv4.Configuration a{sv} Address=s:10.1.2.3,Gateway=s:10.1.0.1,Method=s:manual,"
              "Netmask=s:255.255.0.0"));

    peer->clearCalls();
    // The same four values as stored: no SetProperty should go out.
    EXPECT_EQ(service_set_ipv4(office.c_str(), "manual", "10.1.2.3", "255.255.0.0", "10.1.0.1"), 0);
    // An empty nameserver text while none is stored also sends nothing.
    EXPECT_EQ(service_set_nameservers(office.c_str(), ""), 0);
    syncWithPeer(connman_bus_connection());
    EXPECT_EQ(peer->calls(), std::vector<std::string> {});

    // Changing only the address sends the whole configuration once.
    ASSERT_EQ(service_set_ipv4(office.c_str(), "manual", "10.1.2.4", "255.255.0.0", "10.1.0.1"), 0);
    syncWithPeer(connman_bus_connection());
    EXPECT_EQ(countOf(peer->calls(), "IPv4.Configuration"), 1);
}

TEST_F(ConnmanClientTest, SecondSetPropertyOfOnePropertyIsRefusedUntilTheReply)
{
    startWithTwoNetworks();
    EXPECT_EQ(service_set_autoconnect(office.c_str(), true), 0);
    // One SetProperty per service and property may be in flight; the second call returns -EINVAL
    // and sends nothing.
    EXPECT_EQ(service_set_autoconnect(office.c_str(), false), -EINVAL);
    EXPECT_EQ(service_set_nameservers(office.c_str(), "10.0.0.53"), 0) << "other properties go";
    EXPECT_EQ(service_set_autoconnect(shed.c_str(), true), 0) << "other services go";
    syncWithPeer(connman_bus_connection());
    const std::vector<std::string> calls = peer->calls();
    EXPECT_EQ(countOf(calls, "SetProperty " + office + " AutoConnect"), 1);
    EXPECT_TRUE(contains(calls, "SetProperty " + office + " AutoConnect b true"));
    // Once the reply is in, the property may be set again.
    EXPECT_TRUE(waitUntil([] { return service_set_autoconnect(office.c_str(), false) == 0; }));
}

// connmand turns AutoConnect on silently when it first joins a network and
// signals nothing when it is then set to the value it has: only the reply
// tells the client.
TEST_F(ConnmanClientTest, AcceptedSetPropertyIsStoredThoughConnmanSignalsNothing)
{
    startWithTwoNetworks();
    // Connecting the open shed makes the peer mark it favorite, which proves the join happened.
    ASSERT_EQ(service_connect(shed.c_str()), 0);
    ASSERT_TRUE(waitUntil([] { return service_get_favorite(shed.c_str()); }));
    EXPECT_FALSE(service_get_autoconnect(shed.c_str())) << "the peer signalled AutoConnect";

    // The stored value comes from the accepted reply, as no PropertyChanged for AutoConnect
    // arrives.
    ASSERT_EQ(service_set_autoconnect(shed.c_str(), true), 0);
    EXPECT_TRUE(waitUntil([] { return service_get_autoconnect(shed.c_str()); }));
}

struct SetterCase {
    const char* name;
    // Capture-less lambdas convert to this plain function pointer, so each case carries its own
    // setter.
    int (*set)(const char* path);
    // Expected suffix of the peer's log line, checked with contains().
    const char* logged; // after "SetProperty <path> "
};

void PrintTo(const SetterCase& c, std::ostream* os) { *os << c.name; }

class SetPropertyTest : public ConnmanClientTest,
                        public testing::WithParamInterface<SetterCase> { };

TEST_P(SetPropertyTest, SendsTheValueInItsVariantSignature)
{
    startWithTwoNetworks();
    // Technology setters ignore the path and use wifiTechnologyPath.
    ASSERT_EQ(GetParam().set(office.c_str()), 0);
    syncWithPeer(connman_bus_connection());
    const std::vector<std::string> calls = peer->calls();
    EXPECT_TRUE(contains(calls, std::string(GetParam().logged))) << testing::PrintToString(calls);
}

// Each case shows the signature sent: b for booleans, s for strings, as for ';'-separated text,
// a{sv} for configuration dictionaries with PrefixLength as byte y, an empty proxy URL still sent
// as "URL=s:", and the tethering passphrase logged as "<hidden>".
INSTANTIATE_TEST_SUITE_P(Setters, SetPropertyTest,
    testing::Values(
        SetterCase { "AutoConnect", [](const char* p) { return service_set_autoconnect(p, false); },
            "AutoConnect b false" },
        SetterCase { "Nameservers",
            [](const char* p) { return service_set_nameservers(p, "8.8.8.8;9.9.9.9"); },
            "Nameservers.Configuration as 8.8.8.8;9.9.9.9" },
        SetterCase { "Timeservers",
            [](const char* p) { return service_set_timeservers(p, "pool.ntp.org"); },
            "Timeservers.Configuration as pool.ntp.org" },
        SetterCase { "Domains", [](const char* p) { return service_set_domains(p, "farm.lan;x"); },
            "Domains.Configuration as farm.lan;x" },
        SetterCase { "IPv6",
            [](const char* p) {
                return service_set_ipv6(p, "manual", "fd00::5", 64, "fd00::1", "disabled");
            },
            "IPv6.Configuration a{sv} Address=s:fd00::5,Gateway=s:fd00::1,Method=s:manual,"
            "PrefixLength=y:64,Privacy=s:disabled" },
        SetterCase { "Proxy",
            [](const char* p) {
                return service_set_proxy(
                    p, "manual", "", "proxy.farm:3128;backup:8080", "localhost");
            },
            "Proxy.Configuration a{sv} Excludes=as:localhost,Method=s:manual,"
            "Servers=as:proxy.farm:3128;backup:8080,URL=s:" },
        SetterCase { "TechnologyTethering",
            [](const char*) { return technology_set_tethering(wifiTechnologyPath, true); },
            "Tethering b true" },
        SetterCase { "TetheringIdentifier",
            [](const char*) {
                return technology_set_tethering_identifier(wifiTechnologyPath, "Tractor-7");
            },
            "TetheringIdentifier s Tractor-7" },
        SetterCase { "TetheringPassphraseIsNotLogged",
            [](const char*) {
                return technology_set_tethering_passphrase(wifiTechnologyPath, "Hay-Bale-42");
            },
            "TetheringPassphrase s <hidden>" }),
    [](const testing::TestParamInfo<SetterCase>& info) { return std::string(info.param.name); });

TEST_F(ConnmanClientTest, SetPoweredSendsOnlyAChange)
{
    startWithTwoNetworks();
    // The technology is powered from the scenario, so a true request matches the stored value.
    peer->clearCalls();
    EXPECT_EQ(technology_set_powered(wifiTechnologyPath, true), 0);
    syncWithPeer(connman_bus_connection());
    EXPECT_FALSE(contains(peer->calls(), "Powered"));
    // false differs from the stored value and goes out once.
    EXPECT_EQ(technology_set_powered(wifiTechnologyPath, false), 0);
    syncWithPeer(connman_bus_connection());
    EXPECT_TRUE(
        contains(peer->calls(), "SetProperty /net/connman/technology/wifi Powered b false"));
}

TEST_F(ConnmanClientTest, RefusedSetPropertyIsPrintedAndReportedToTheErrorCallback)
{
    startWithTwoNetworks();
    ASSERT_EQ(service_set_error_cb(office.c_str(), recordSetPropertyError, &recorder()), 0);
    // Makes the peer answer every Service.SetProperty with an error.
    peer->setReplyMode("Service.SetProperty", "error");
    testing::internal::CaptureStdout();
    ASSERT_EQ(service_set_autoconnect(office.c_str(), true), 0);
    // The result is kept and the capture ended before any ASSERT, because a failing ASSERT would
    // return with stdout still captured.
    const bool reported = waitUntil([] { return !recorder().setPropertyErrors.empty(); });
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(reported);
    EXPECT_EQ(recorder().setPropertyErrors.front(),
        std::make_tuple(office, std::string("AutoConnect"), -1));
    EXPECT_NE(out.find("SetProperty Error: Refused by the scenario\n"), std::string::npos) << out;
    EXPECT_FALSE(service_get_autoconnect(office.c_str())) << "a refused value is not stored";
    // An error reply frees the one-in-flight slot just like a success.
    EXPECT_EQ(service_set_autoconnect(office.c_str(), true), 0) << "the slot is free again";
}

struct RefreshCase {
    const char* name;
    // present: the scenario has a wifi adapter; powered: it is switched on.
    bool present;
    bool powered;
};

void PrintTo(const RefreshCase& c, std::ostream* os) { *os << c.name; }

class RefreshWithoutWifiTest : public ConnmanClientTest,
                               public testing::WithParamInterface<RefreshCase> { };

TEST_P(RefreshWithoutWifiTest, SendsNoScanAndFinishesAtOnce)
{
    // Started without refresh, as the fixture's refresh waits for a scan that never comes here.
    startWith(scenario({ serviceJson("Farm-Office", "psk", 78, "x") }, GetParam().present,
                  GetParam().powered),
        false);
    // With no adapter no technology is ever reported, so the test just runs the loop for a while.
    if (GetParam().present)
        ASSERT_TRUE(waitUntil([] { return recorder().technologiesAdded.size() >= 2; }));
    else
        runMainLoopFor(200);
    peer->clearCalls();
    ASSERT_EQ(services_refresh(recordServicesChanged, recordScanFinished, &recorder()), 0);
    // With no powered wifi, services_refresh reports the scan finished inside the call itself.
    EXPECT_EQ(recorder().scanFinished, 1) << "before any reply";
    ASSERT_TRUE(waitUntil([] { return recorder().servicesChanged == 1; }));
    const std::vector<std::string> calls = peer->calls();
    EXPECT_FALSE(contains(calls, "Scan")) << testing::PrintToString(calls);
    // GetServices twice, as in the powered case below, even though no scan is sent.
    EXPECT_EQ(countOf(calls, "GetServices"), 2);
    EXPECT_EQ(listed(), std::vector<std::string> {}) << "no adapter, no services";
}

INSTANTIATE_TEST_SUITE_P(Adapter, RefreshWithoutWifiTest,
    testing::Values(
        RefreshCase { "Absent", false, false }, RefreshCase { "Unpowered", true, false }),
    [](const testing::TestParamInfo<RefreshCase>& info) { return std::string(info.param.name); });

TEST_F(ConnmanClientTest, RefreshWithPoweredWifiScansAndFetchesTwice)
{
    startWith(scenario({ serviceJson("Farm-Office", "psk", 78, "x") }), false);
    ASSERT_TRUE(waitUntil([] { return recorder().technologiesAdded.size() >= 2; }));
    peer->clearCalls();
    ASSERT_EQ(services_refresh(recordServicesChanged, recordScanFinished, &recorder()), 0);
    // With a powered adapter, finishing waits for the Scan reply, so nothing is reported inside
    // the call.
    EXPECT_EQ(recorder().scanFinished, 0);
    ASSERT_TRUE(waitUntil([] { return recorder().scanFinished == 1; }));
    ASSERT_TRUE(waitUntil([] { return recorder().servicesChanged >= 1; }));
    const std::vector<std::string> calls = peer->calls();
    EXPECT_EQ(countOf(calls, "Scan /net/connman/technology/wifi"), 1);
    EXPECT_EQ(countOf(calls, "GetServices"), 2);
    EXPECT_EQ(listed(), std::vector<std::string> { office });
}

TEST_F(ConnmanClientTest, ServicesChangedAddsAndRemovesInConnmansOrder)
{
    startWithTwoNetworks();
    // Returns the new service's path, built like office and shed.
    const std::string dairy = peer->addService("Dairy-Parlour", "psk", 90, "MilkRun-88");
    ASSERT_TRUE(waitUntil([] { return listed().size() == 3; }));
    // The new service comes first because the client keeps the order the peer lists.
    EXPECT_EQ(listed(), (std::vector<std::string> { dairy, office, shed }));
    EXPECT_EQ(orNull(service_get_name(dairy.c_str())), "Dairy-Parlour");
    const int changedBefore = recorder().servicesChanged;

    // office is not kept, so removal drops its record entirely.
    peer->removeService(shed);
    ASSERT_TRUE(waitUntil([] { return !recorder().servicesRemoved.empty(); }));
    EXPECT_EQ(recorder().servicesRemoved, std::vector<std::string> { shed });
    EXPECT_EQ(listed(), (std::vector<std::string> { dairy, office }));
    EXPECT_EQ(service_get_name(shed.c_str()), nullptr) << "a record that is not kept goes";
    // The removal raises exactly one ServicesChanged notice.
    EXPECT_TRUE(waitUntil([&] { return recorder().servicesChanged == changedBefore + 1; }));
}

TEST_F(ConnmanClientTest, TwoServicesChangedInOneTurnNotifyOnce)
{
    startWithTwoNetworks();
    const int before = recorder().servicesChanged;
    // Two ServicesChanged signals handled in one turn give one notice.
    inOneTurn([this] { peer->emitServicesChanged(2); });
    EXPECT_EQ(recorder().servicesChanged, before + 1);
}

TEST_F(ConnmanClientTest, ServicesChangedRemovingTheKeptServiceKeepsItsRecordUntilReleased)
{
    startWithTwoNetworks();
    // Keeps office's record alive after it leaves the list, until service_release_kept.
    ASSERT_EQ(service_keep(office.c_str()), 0);
    peer->removeService(office);
    ASSERT_TRUE(waitUntil([] { return !recorder().servicesRemoved.empty(); }));
    EXPECT_EQ(recorder().servicesRemoved, std::vector<std::string> { office });
    // Removed from the listing and reported even though the record survives.
    EXPECT_EQ(listed(), std::vector<std::string> { shed });
    EXPECT_EQ(orNull(service_get_name(office.c_str())), "Farm-Office") << "kept alive";
    EXPECT_EQ(service_get_strength(office.c_str()), 78);
    service_release_kept();
    EXPECT_EQ(service_get_name(office.c_str()), nullptr);
}

TEST_F(ConnmanClientTest, KeptServiceListedAgainReturnsToTheRegistry)
{
    startWithTwoNetworks();
    ASSERT_EQ(service_keep(office.c_str()), 0);
    peer->removeService(office);
    ASSERT_TRUE(waitUntil([] { return !recorder().servicesRemoved.empty(); }));
    // Same name and security, new strength 66, and the same path, as asserted below.
    const std::string again = peer->addService("Farm-Office", "psk", 66, "GreenTractor2026");
    ASSERT_EQ(again, office);
    ASSERT_TRUE(waitUntil([] { return listed().size() == 2; }));
    // The record is listed again, so releasing the keep must not drop it, and its strength
    // reflects the new listing.
    service_release_kept();
    EXPECT_EQ(orNull(service_get_name(office.c_str())), "Farm-Office") << "listed, so it stays";
    EXPECT_EQ(service_get_strength(office.c_str()), 66);
}

TEST_F(ConnmanClientTest, AdapterUnpluggedAndPluggedInReachesTheTechnologyCallbacks)
{
    startWithTwoNetworks();
    ASSERT_EQ(recorder().technologiesAdded.size(), 2u);
    // Removing the adapter drops the technology and, eventually, every service.
    peer->unplug();
    ASSERT_TRUE(waitUntil([] { return !recorder().technologiesRemoved.empty(); }));
    EXPECT_EQ(recorder().technologiesRemoved, std::vector<std::string> { wifiTechnologyPath });
    EXPECT_EQ(technologies(), std::vector<std::string> {});
    EXPECT_EQ(technology_get_type(wifiTechnologyPath), nullptr);
    ASSERT_TRUE(waitUntil([] { return listed().empty(); }));

    peer->plug();
    // TechnologyAdded, then the list fetched again: reported twice.
    ASSERT_TRUE(waitUntil([] { return recorder().technologiesAdded.size() == 4; }));
    EXPECT_EQ(technologies(), std::vector<std::string> { wifiTechnologyPath });
    EXPECT_TRUE(technology_get_powered(wifiTechnologyPath));
    ASSERT_TRUE(refreshAndWait());
    EXPECT_EQ(listed().size(), 2u);
}

TEST_F(ConnmanClientTest, TechnologyNoticesNeedItsOwnCallbackAndReachBothCallbacks)
{
    startWithTwoNetworks();
    ClientRecorder registryWide;
    ASSERT_EQ(technologies_set_property_cb(
                  [](const char* path, const char* property, void* data, const ConnmanTechnology*) {
                      recordProperty(path, property, data);
                  },
                  &registryWide),
        0);
    ASSERT_EQ(technology_set_tethering_identifier(wifiTechnologyPath, "Quiet"), 0);
    ASSERT_TRUE(waitUntil(
        [] { return orNull(technology_get_tethering_identifier(wifiTechnologyPath)) == "Quiet"; }));
    // Runs any notice that could have been scheduled, so the zero below is not just a notice still
    // pending.
    runDueSources();
    EXPECT_EQ(registryWide.noticesOf(wifiTechnologyPath, "TetheringIdentifier"), 0);

    // After a per-technology callback is set, the Powered change reaches both the technology's and
    // the registry-wide callback.
    ASSERT_EQ(technology_set_property_cb(wifiTechnologyPath, recordProperty, &recorder()), 0);
    ASSERT_EQ(technology_set_powered(wifiTechnologyPath, false), 0);
    ASSERT_TRUE(waitUntil([] { return recorder().noticesOf(wifiTechnologyPath, "Powered") == 1; }));
    EXPECT_EQ(registryWide.noticesOf(wifiTechnologyPath, "Powered"), 1);
    EXPECT_FALSE(technology_get_powered(wifiTechnologyPath));
}

TEST_F(ConnmanClientTest, SignalsFromOtherConnectionsAreIgnored)
{
    startWithTwoNetworks();
    ASSERT_EQ(service_set_property_cb(office.c_str(), recordProperty, &recorder()), 0);
    // A second connection on the same bus, not the name owner the client follows.
    BusClient stranger;
    const char* ourName = dbus_bus_get_unique_name(connman_bus_connection());
    // The pair is sent broadcast, then addressed to the client's unique name, so neither route
    // gets past the sender check.
    for (bool unicast : { false, true }) {
        // A ServicesChanged that would empty the list and drop the office.
        DBusMessage* changed
            = dbus_message_new_signal("/", "net.connman.Manager", "ServicesChanged");
        DBusMessageIter iter;
        DBusMessageIter array;
        dbus_message_iter_init_append(changed, &iter);
        // The added/changed array is empty; the removed array of object paths follows it.
        dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "(oa{sv})", &array);
        dbus_message_iter_close_container(&iter, &array);
        const char* gone = office.c_str();
        const char** removed = &gone;
        // For arrays, libdbus takes a pointer to the element array plus the count, here one path.
        dbus_message_append_args(
            changed, DBUS_TYPE_ARRAY, DBUS_TYPE_OBJECT_PATH, &removed, 1, DBUS_TYPE_INVALID);
        // A Strength change of the office.
        DBusMessage* strength
            = dbus_message_new_signal(office.c_str(), "net.connman.Service", "PropertyChanged");
        dbus_message_iter_init_append(strength, &iter);
        const char* name = "Strength";
        dbus_message_iter_append_basic(&iter, DBUS_TYPE_STRING, &name);
        DBusMessageIter variant;
        // The value is a variant holding a byte, the type Strength uses.
        dbus_message_iter_open_container(&iter, DBUS_TYPE_VARIANT, "y", &variant);
        const unsigned char value = 3;
        dbus_message_iter_append_basic(&variant, DBUS_TYPE_BYTE, &value);
        dbus_message_iter_close_container(&iter, &variant);
        if (unicast) {
            dbus_message_set_destination(changed, ourName);
            dbus_message_set_destination(strength, ourName);
        }
        stranger.send(changed);
        stranger.send(strength);
    }
    // Gives the stranger's signals time to arrive before the marker.
    runMainLoopFor(100);
    marker(office, 77);
    EXPECT_EQ(listed(), (std::vector<std::string> { office, shed }));
    EXPECT_TRUE(recorder().servicesRemoved.empty());
    // The one notice is the marker's; the stranger's Strength 3 never counted.
    EXPECT_EQ(recorder().noticesOf(office, "Strength"), 1) << "only the genuine change";
}

TEST_F(ConnmanClientTest, ConnmanVanishingAndReturningIsReportedAndFollowed)
{
    startWithTwoNetworks();
    EXPECT_EQ(recorder().appeared, 1);
    // The bus owner is the peer's unique name while it runs, and null after it stops.
    EXPECT_STREQ(connman_bus_owner(), peer->uniqueName().c_str());

    peer->stop();
    ASSERT_TRUE(waitUntil([] { return recorder().vanished == 1; }));
    EXPECT_EQ(connman_bus_owner(), nullptr);

    // A new peer with office at strength 50, to prove data comes from the new owner.
    peer = std::make_unique<ConnmanPeer>(scenario({ serviceJson("Farm-Office", "psk", 50, "x") }));
    ASSERT_TRUE(waitUntil([] { return recorder().appeared == 2; }));
    EXPECT_STREQ(connman_bus_owner(), peer->uniqueName().c_str());
    // Signals of the new owner are taken.
    ASSERT_TRUE(refreshAndWait());
    EXPECT_EQ(service_get_strength(office.c_str()), 50);
    // A marker arriving shows PropertyChanged from the new owner is accepted.
    marker(office, 21);

    // A restart counts as one vanish plus one appearance.
    peer->restart();
    ASSERT_TRUE(waitUntil([] { return recorder().appeared == 3; }, 5000));
    EXPECT_EQ(recorder().vanished, 2);
    ASSERT_TRUE(refreshAndWait());
    marker(office, 33);
}

TEST_F(ConnmanClientTest, SessionNameTakenGivesAlreadyAndKeepsNothing)
{
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* holder = dbus_connection_open_private(sessionBusAddress().c_str(), &error);
    ASSERT_NE(holder, nullptr);
    ASSERT_TRUE(dbus_bus_register(holder, &error));
    // DO_NOT_QUEUE makes the request fail instead of waiting, so holder is the primary owner of
    // the name the client expects to take.
    ASSERT_EQ(
        dbus_bus_request_name(holder, "net.connman.ConnmanUI", DBUS_NAME_FLAG_DO_NOT_QUEUE, &error),
        DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER);

    testing::internal::CaptureStdout();
    // Expected to fail with -EALREADY, print the message and keep no connection, so manager_start
    // then refuses.
    const int result = connman_bus_open(recordAppeared, recordVanished, &recorder());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, -EALREADY);
    EXPECT_EQ(out, "Error: Name already in use\n");
    EXPECT_EQ(connman_bus_connection(), nullptr);
    EXPECT_EQ(manager_start(recordProperty, nullptr), -EINVAL);

    dbus_connection_close(holder);
    dbus_connection_unref(holder);
    // Once the name is free the bus opens, and closing gives the name back.
    ASSERT_TRUE(waitUntil([] {
        const int opened = connman_bus_open(recordAppeared, recordVanished, &recorder());
        return opened == 0;
    }));
    connman_bus_close();
    // Opening again straight after close succeeds, so close gives the name back.
    EXPECT_EQ(connman_bus_open(recordAppeared, recordVanished, &recorder()), 0);
    connman_bus_close();
}

// --- what arrives malformed changes nothing and breaks nothing ---

struct MalformedCase {
    const char* kind;
    // When false, the signal targets "/" instead of a service path.
    bool onService; // the signal names the office's path
};

void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.kind; }

class MalformedSignalTest : public ConnmanClientTest,
                            public testing::WithParamInterface<MalformedCase> { };

TEST_P(MalformedSignalTest, ChangesNothing)
{
    startWithTwoNetworks();
    ASSERT_EQ(service_set_property_cb(office.c_str(), recordProperty, &recorder()), 0);
    // Snapshot before the malformed signal, compared once the marker shows it was handled.
    const std::vector<std::string> before = listed();
    const std::string nameBefore = orNull(service_get_name(office.c_str()));
    const int addedBefore = static_cast<int>(recorder().technologiesAdded.size());

    peer->emitMalformed(GetParam().kind, GetParam().onService ? office : "/");
    marker(office, 66);

    EXPECT_EQ(listed(), before);
    EXPECT_EQ(orNull(service_get_name(office.c_str())), nameBefore);
    EXPECT_EQ(service_get_nameservers(office.c_str()), nullptr);
    EXPECT_EQ(service_get_ipv4(office.c_str()), nullptr);
    // One Strength notice: the marker's, none from the malformed signal.
    EXPECT_EQ(recorder().noticesOf(office, "Strength"), 1) << "only the marker";
    EXPECT_EQ(recorder().noticesOf(office, "Nameservers"), 0);
    EXPECT_EQ(recorder().noticesOf(office, "IPv4"), 0);
    EXPECT_TRUE(recorder().servicesRemoved.empty());
    EXPECT_TRUE(recorder().technologiesRemoved.empty());
    EXPECT_EQ(static_cast<int>(recorder().technologiesAdded.size()), addedBefore);
    EXPECT_EQ(technologies(), std::vector<std::string> { wifiTechnologyPath });
    EXPECT_EQ(manager_get_state(), CONNMAN_STATE_IDLE);
}

INSTANTIATE_TEST_SUITE_P(Kinds, MalformedSignalTest,
    testing::Values(MalformedCase { "property-changed-wrong-type", true },
        MalformedCase { "property-changed-bare-value", true },
        MalformedCase { "property-changed-empty-name", true },
        MalformedCase { "property-changed-no-arguments", true },
        MalformedCase { "property-changed-huge-wrong-array", true },
        MalformedCase { "ipv4-wrong-types", true },
        MalformedCase { "services-changed-wrong-type", true },
        MalformedCase { "services-changed-entry-wrong-type", true },
        MalformedCase { "services-changed-huge-removed", false },
        MalformedCase { "technology-added-wrong-type", false },
        MalformedCase { "technology-removed-wrong-type", false },
        MalformedCase { "technology-removed-unknown", false },
        MalformedCase { "manager-state-wrong-type", false }),
    [](const testing::TestParamInfo<MalformedCase>& info) {
        // gtest names allow only letters, digits and underscores, so dashes become underscores.
        std::string name = info.param.kind;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

TEST_F(ConnmanClientTest, HugeStringArrayIsStoredWhole)
{
    startWithTwoNetworks();
    // A well-formed array despite the emit helper's name: fifty thousand strings, all stored.
    peer->emitMalformed("property-changed-huge-array", office);
    // Fifty thousand strings take the peer a while to build and send.
    ASSERT_TRUE(
        waitUntil([] { return service_get_nameservers(office.c_str()) != nullptr; }, 15000));
    const std::string joined = service_get_nameservers(office.c_str());
    // Stored as one text joined with ';', so 50000 entries give 49999 separators.
    EXPECT_EQ(std::count(joined.begin(), joined.end(), ';'), 49999);
    EXPECT_EQ(joined.substr(0, 17), "10.0.0.0;10.0.0.1");
}

struct MalformedReplyCase {
    const char* method;
};

void PrintTo(const MalformedReplyCase& c, std::ostream* os) { *os << c.method; }

class MalformedReplyTest : public ConnmanClientTest,
                           public testing::WithParamInterface<MalformedReplyCase> { };

TEST_P(MalformedReplyTest, ReplyOfTheWrongTypeIsIgnored)
{
    // Not startWith, because its waits depend on replies this test spoils.
    peer = std::make_unique<ConnmanPeer>(scenario({ serviceJson("Farm-Office", "psk", 78, "x") }));
    // Only the named method's reply has the wrong type; the others stay normal.
    peer->setReplyMode(GetParam().method, "wrong-type");
    ASSERT_EQ(startClient(), 0);
    ASSERT_EQ(services_refresh(recordServicesChanged, recordScanFinished, &recorder()), 0);
    syncWithPeer(connman_bus_connection());
    // Gives the spoiled reply time to be handled before checking that it left no trace.
    runMainLoopFor(300);
    const std::string method = GetParam().method;
    if (method == "GetProperties") {
        EXPECT_EQ(manager_get_state(), CONNMAN_STATE_UNKNOWN);
        EXPECT_EQ(recorder().noticesOf("", "State"), 0);
    }
    if (method == "GetTechnologies") {
        EXPECT_EQ(technologies(), std::vector<std::string> {});
        EXPECT_TRUE(recorder().technologiesAdded.empty());
    }
    if (method == "GetServices") {
        EXPECT_EQ(listed(), std::vector<std::string> {});
        EXPECT_EQ(recorder().servicesChanged, 0);
    }
    // The rest still works; technologies come back with the next
    // TechnologyAdded.
    peer->setReplyMode(GetParam().method, "normal");
    // The technology list is not fetched again on its own, so an unplug and plug make the peer
    // send TechnologyAdded.
    if (method == "GetTechnologies") {
        peer->unplug();
        peer->plug();
    }
    // At least one report is enough, as the spoiled GetTechnologies case gets only the one from
    // TechnologyAdded.
    ASSERT_TRUE(waitUntil([] { return recorder().technologiesAdded.size() >= 1; }));
    ASSERT_TRUE(refreshAndWait());
    EXPECT_EQ(listed(), std::vector<std::string> { office });
}

INSTANTIATE_TEST_SUITE_P(Methods, MalformedReplyTest,
    testing::Values(MalformedReplyCase { "GetProperties" },
        MalformedReplyCase { "GetTechnologies" }, MalformedReplyCase { "GetServices" }),
    [](const testing::TestParamInfo<MalformedReplyCase>& info) {
        return std::string(info.param.method);
    });

TEST_F(ConnmanClientTest, StartAndStopLeaveNothingBehind)
{
    for (int round = 0; round < 3; ++round) {
        // The peer is created once and reused across rounds; only the client is restarted.
        if (peer == nullptr)
            peer = std::make_unique<ConnmanPeer>(
                scenario({ serviceJson("Farm-Office", "psk", 78, "x") }));
        // Fresh counts each round, as the fixture's SetUp runs only once.
        recorder() = ClientRecorder {};
        ASSERT_EQ(startClient(), 0);
        ASSERT_TRUE(waitUntil([] { return recorder().technologiesAdded.size() >= 2; }));
        ASSERT_TRUE(refreshAndWait());
        ASSERT_EQ(service_set_property_cb(office.c_str(), recordProperty, &recorder()), 0);
        // A notice scheduled, a SetProperty in flight: stop cancels both.
        dispatchBeforeTheNextTurn([this] {
            peer->setServiceProperties(office, { { "Strength", "11" } });
        });
        // The return value is ignored; the call only puts a SetProperty in flight before the stop.
        service_set_autoconnect(office.c_str(), true);
        stopClient();
        runMainLoopFor(100);
        // Had the stop not cancelled the scheduled notice, a Strength notice would show up here.
        EXPECT_EQ(recorder().noticesOf(office, "Strength"), 0) << "round " << round;
        EXPECT_EQ(listed(), std::vector<std::string> {});
    }
}
