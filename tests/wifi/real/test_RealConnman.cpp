// The ConnMan client and agent against the real ConnMan daemon (Debian's
// connmand), run by RealConnman in namespaces of its own with an ethernet
// interface and a WiFi interface behind a fake iwd. One daemon serves the
// whole suite; every test leaves it with nothing connected over WiFi.
#include "wifi/ConnmanAgent.h"
#include "wifi/ConnmanBus.h"
#include "wifi/ConnmanManager.h"
#include "wifi/ConnmanServices.h"
#include "wifi/ConnmanTechnologies.h"

#include "ClientRecorder.h"
#include "DaemonView.h"
#include "FarmConnman.h"
#include "RealConnman.h"
#include "WifiTestBus.h"
#include "harness/MainLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace dorovozez;
using namespace wifi_test;
using testing_harness::runMainLoopFor;

namespace {

std::vector<std::string> paths(GList* list)
{
    std::vector<std::string> result;
    for (GList* item = list; item != nullptr; item = item->next)
        result.emplace_back(static_cast<const char*>(item->data));
    g_list_free(list);
    return result;
}

std::vector<std::string> listed() { return paths(services_list()); }

std::vector<std::string> technologies()
{
    std::vector<std::string> result = paths(technologies_list());
    std::sort(result.begin(), result.end());
    return result;
}

bool contains(const std::vector<std::string>& list, const std::string& path)
{
    return std::find(list.begin(), list.end(), path) != list.end();
}

std::vector<std::string> pathsOf(const DaemonObjects& objects)
{
    std::vector<std::string> result;
    for (const auto& object : objects)
        result.push_back(object.first);
    return result;
}

std::string text(bool value) { return value ? "true" : "false"; }

void putString(Properties& into, const std::string& key, const char* value)
{
    if (value != nullptr)
        into[key] = value;
}

void putString(Properties& into, const std::string& key, const OptionalString& value)
{
    if (value)
        into[key] = *value;
}

template <typename Number>
void putNumber(Properties& into, const std::string& key, const std::optional<Number>& value)
{
    if (value)
        into[key] = std::to_string(*value);
}

// The properties of each kind as the client stores them: strings that may
// be absent, booleans and numbers that read as false or 0 when absent, and
// string lists that read as "" when absent or empty.
const std::vector<std::string> technologyStrings { "Name", "Type", "TetheringIdentifier",
    "TetheringPassphrase" };
const std::vector<std::string> technologyBooleans { "Powered", "Connected", "Tethering" };
const std::vector<std::string> serviceStrings { "Name", "Type", "Error", "IPv4.Method",
    "IPv4.Address", "IPv4.Netmask", "IPv4.Gateway", "IPv4.Configuration.Method",
    "IPv4.Configuration.Address", "IPv4.Configuration.Netmask", "IPv4.Configuration.Gateway",
    "IPv6.Method", "IPv6.Address", "IPv6.PrefixLength", "IPv6.Gateway", "IPv6.Privacy",
    "IPv6.Configuration.Method", "IPv6.Configuration.Address", "IPv6.Configuration.PrefixLength",
    "IPv6.Configuration.Gateway", "IPv6.Configuration.Privacy", "Proxy.Method", "Proxy.URL",
    "Proxy.Servers", "Proxy.Excludes", "Proxy.Configuration.Method", "Proxy.Configuration.URL",
    "Proxy.Configuration.Servers", "Proxy.Configuration.Excludes", "Provider.Host",
    "Provider.Domain", "Provider.Name", "Provider.Type", "Ethernet.Method", "Ethernet.Interface",
    "Ethernet.Address", "Ethernet.MTU", "Ethernet.Speed", "Ethernet.Duplex" };
const std::vector<std::string> serviceBooleans { "Favorite", "Immutable", "AutoConnect",
    "Roaming" };
const std::vector<std::string> serviceLists { "Security", "Nameservers",
    "Nameservers.Configuration", "Timeservers", "Timeservers.Configuration", "Domains",
    "Domains.Configuration" };

Properties daemonSide(const Properties& daemon, const std::vector<std::string>& strings,
    const std::vector<std::string>& booleans, const std::vector<std::string>& lists)
{
    Properties view;
    for (const std::string& key : strings)
        if (daemon.count(key))
            view[key] = daemon.at(key);
    for (const std::string& key : booleans)
        view[key] = daemon.count(key) ? daemon.at(key) : "false";
    for (const std::string& key : lists)
        view[key] = daemon.count(key) ? daemon.at(key) : "";
    return view;
}

Properties daemonTechnology(const Properties& daemon)
{
    return daemonSide(daemon, technologyStrings, technologyBooleans, {});
}

Properties clientTechnology(const std::string& path)
{
    const char* p = path.c_str();
    Properties view;
    putString(view, "Name", technology_get_name(p));
    putString(view, "Type", technology_get_type(p));
    putString(view, "TetheringIdentifier", technology_get_tethering_identifier(p));
    putString(view, "TetheringPassphrase", technology_get_tethering_passphrase(p));
    view["Powered"] = text(technology_get_powered(p));
    view["Connected"] = text(technology_get_connected(p));
    view["Tethering"] = text(technology_get_tethering(p));
    return view;
}

Properties daemonService(const Properties& daemon)
{
    Properties view = daemonSide(daemon, serviceStrings, serviceBooleans, serviceLists);
    view["State"] = std::to_string(
        connman_state_from_string(daemon.count("State") ? daemon.at("State").c_str() : nullptr));
    view["Strength"] = daemon.count("Strength") ? daemon.at("Strength") : "0";
    return view;
}

Properties clientService(const std::string& path)
{
    const char* p = path.c_str();
    Properties view;
    putString(view, "Name", service_get_name(p));
    putString(view, "Type", service_get_type(p));
    putString(view, "Error", service_get_error(p));
    view["State"] = std::to_string(service_get_state(p));
    view["Strength"] = std::to_string(service_get_strength(p));
    view["Favorite"] = text(service_get_favorite(p));
    view["Immutable"] = text(service_get_immutable(p));
    view["AutoConnect"] = text(service_get_autoconnect(p));
    view["Roaming"] = text(service_get_roaming(p));
    const std::vector<std::pair<std::string, const char*>> lists {
        { "Security", service_get_security(p) }, { "Nameservers", service_get_nameservers(p) },
        { "Nameservers.Configuration", service_get_nameservers_config(p) },
        { "Timeservers", service_get_timeservers(p) },
        { "Timeservers.Configuration", service_get_timeservers_config(p) },
        { "Domains", service_get_domains(p) },
        { "Domains.Configuration", service_get_domains_config(p) }
    };
    for (const auto& [key, value] : lists)
        view[key] = value != nullptr ? value : "";
    for (const auto& [prefix, ipv4] : { std::make_pair("IPv4.", service_get_ipv4(p)),
             std::make_pair("IPv4.Configuration.", service_get_ipv4_config(p)) }) {
        if (ipv4 == nullptr)
            continue;
        putString(view, std::string(prefix) + "Method", ipv4->method);
        putString(view, std::string(prefix) + "Address", ipv4->address);
        putString(view, std::string(prefix) + "Netmask", ipv4->netmask);
        putString(view, std::string(prefix) + "Gateway", ipv4->gateway);
    }
    for (const auto& [prefix, ipv6] : { std::make_pair("IPv6.", service_get_ipv6(p)),
             std::make_pair("IPv6.Configuration.", service_get_ipv6_config(p)) }) {
        if (ipv6 == nullptr)
            continue;
        putString(view, std::string(prefix) + "Method", ipv6->method);
        putString(view, std::string(prefix) + "Address", ipv6->address);
        putNumber(view, std::string(prefix) + "PrefixLength", ipv6->prefixLength);
        putString(view, std::string(prefix) + "Gateway", ipv6->gateway);
        putString(view, std::string(prefix) + "Privacy", ipv6->privacy);
    }
    for (const auto& [prefix, proxy] : { std::make_pair("Proxy.", service_get_proxy(p)),
             std::make_pair("Proxy.Configuration.", service_get_proxy_config(p)) }) {
        if (proxy == nullptr)
            continue;
        putString(view, std::string(prefix) + "Method", proxy->method);
        putString(view, std::string(prefix) + "URL", proxy->url);
        putString(view, std::string(prefix) + "Servers", proxy->servers);
        putString(view, std::string(prefix) + "Excludes", proxy->excludes);
    }
    if (const ProviderInfo* provider = service_get_provider(p)) {
        putString(view, "Provider.Host", provider->host);
        putString(view, "Provider.Domain", provider->domain);
        putString(view, "Provider.Name", provider->name);
        putString(view, "Provider.Type", provider->type);
    }
    if (const EthernetInfo* ethernet = service_get_ethernet(p)) {
        putString(view, "Ethernet.Method", ethernet->method);
        putString(view, "Ethernet.Interface", ethernet->interface);
        putString(view, "Ethernet.Address", ethernet->address);
        putNumber(view, "Ethernet.MTU", ethernet->mtu);
        putNumber(view, "Ethernet.Speed", ethernet->speed);
        putString(view, "Ethernet.Duplex", ethernet->duplex);
    }
    return view;
}

// Every difference between the two views, one a line; "" when they agree.
std::string differences(const Properties& client, const Properties& daemon)
{
    std::ostringstream out;
    for (const auto& [key, value] : daemon) {
        const auto found = client.find(key);
        if (found == client.end())
            out << "  " << key << ": daemon \"" << value << "\", client has none\n";
        else if (found->second != value)
            out << "  " << key << ": daemon \"" << value << "\", client \"" << found->second
                << "\"\n";
    }
    for (const auto& [key, value] : client)
        if (!daemon.count(key))
            out << "  " << key << ": client \"" << value << "\", daemon has none\n";
    return out.str();
}

std::string joined(const std::vector<std::string>& list)
{
    std::string result;
    for (const std::string& item : list)
        result += "\n  " + item;
    return result;
}

// What our agent's callbacks saw; the test decides how each is answered.
struct AgentLog {
    struct Input {
        std::string service;
        bool name;
        bool passphrase;
    };
    std::vector<Input> inputs;
    std::vector<std::pair<std::string, std::string>> errors;
    std::vector<std::string> passphrases; // given in this order, the last one repeatedly
    bool retryOnError = false;
};

void inputRequested(const char* service, bool name, bool, bool passphrase, const char*, bool,
    const char*, bool, void* data)
{
    AgentLog& log = *static_cast<AgentLog*>(data);
    log.inputs.push_back({ service, name, passphrase });
    const size_t index = std::min(log.inputs.size(), log.passphrases.size()) - 1;
    EXPECT_EQ(agent_reply_input(nullptr, log.passphrases.at(index).c_str(), false, nullptr), 0);
}

void errorReported(const char* service, const char* error, void* data)
{
    AgentLog& log = *static_cast<AgentLog*>(data);
    log.errors.emplace_back(service, error);
    EXPECT_EQ(log.retryOnError ? agent_error_retry() : agent_error_canceled(), 0);
}

class RealConnmanTest : public FarmConnmanTest {
protected:
    void SetUp() override
    {
        FarmConnmanTest::SetUp();
        if (IsSkipped())
            return;
        recorder() = ClientRecorder {};
        ASSERT_EQ(startClient(), 0);
        ASSERT_TRUE(waitUntil([] { return recorder().appeared == 1; }));
        ASSERT_TRUE(waitUntil([] { return contains(technologies(), ethernetTechnology); }));
    }

    void TearDown() override
    {
        if (daemon != nullptr)
            stopClient();
        FarmConnmanTest::TearDown();
    }

    // The WiFi technology comes from ConnMan's iwd backend; where that backend
    // does not take the fake iwd, the WiFi tests have nothing to test.
    static bool wifiUsable()
    {
        return waitUntil([] { return contains(technologies(), wifiTechnology); }, 10000);
    }

    bool powerWifi(bool on)
    {
        if (technology_set_powered(wifiTechnology, on) < 0)
            return false;
        return waitUntil(
            [this, on] {
                return technology_get_powered(wifiTechnology) == on
                    && DaemonView::of(view->technologies(), wifiTechnology)["Powered"] == text(on);
            },
            10000);
    }

    // Powers WiFi on and scans until ConnMan lists both networks.
    bool wifiWithNetworks()
    {
        if (!powerWifi(true))
            return false;
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (!refreshAndWait())
                continue;
            if (waitUntil(
                    [] { return contains(listed(), office) && contains(listed(), shed); }, 3000))
                return true;
        }
        return false;
    }

    // Refreshes and waits until the client's list and every service in it
    // agree with what the daemon says; the differences of the last attempt
    // otherwise. The refresh reads every service anew: connmand 1.41 turns
    // AutoConnect on when a network becomes a favourite without signalling
    // it, so no client that follows signals alone can know.
    std::string waitForServicesMirrored(int timeoutMs = 10000)
    {
        if (!refreshAndWait())
            return "the refresh brought no list";
        std::string difference;
        waitUntil(
            [&] {
                const DaemonObjects daemonServices = view->services();
                const std::vector<std::string> order = pathsOf(daemonServices);
                difference.clear();
                if (listed() != order) {
                    difference = "order: daemon" + joined(order) + "\nclient" + joined(listed());
                } else {
                    for (const auto& [path, properties] : daemonServices) {
                        const std::string d
                            = differences(clientService(path), daemonService(properties));
                        if (!d.empty())
                            difference += path + "\n" + d;
                    }
                }
                if (!difference.empty())
                    runMainLoopFor(200);
                return difference.empty();
            },
            timeoutMs);
        return difference;
    }

    bool waitForState(const std::string& path, ConnmanState state, int timeoutMs = 20000)
    {
        return waitUntil([&] { return service_get_state(path.c_str()) == state; }, timeoutMs);
    }
};

} // namespace

TEST_F(RealConnmanTest, ClientMirrorsTheDaemonsTechnologies)
{
    wifiUsable(); // lets the iwd backend bring its technology, where it can
    const DaemonObjects daemonTechnologies = view->technologies();
    std::vector<std::string> expected = pathsOf(daemonTechnologies);
    std::sort(expected.begin(), expected.end());
    ASSERT_TRUE(contains(expected, ethernetTechnology));
    ASSERT_TRUE(waitUntil([&] { return technologies() == expected; }))
        << "daemon" << joined(expected) << "\nclient" << joined(technologies());
    for (const auto& [path, properties] : daemonTechnologies)
        EXPECT_EQ(differences(clientTechnology(path), daemonTechnology(properties)), "") << path;
    EXPECT_STREQ(technology_get_type(ethernetTechnology), "ethernet");
    EXPECT_TRUE(contains(recorder().technologiesAdded, ethernetTechnology));
}

TEST_F(RealConnmanTest, ClientMirrorsTheDaemonsServicesInTheDaemonsOrder)
{
    if (!wifiUsable())
        GTEST_SKIP() << "connmand's iwd backend gave no WiFi technology";
    ASSERT_TRUE(wifiWithNetworks());
    // The wired service gets its address from the DHCP server behind eth0;
    // its state and address reach the client as signals.
    ASSERT_TRUE(waitUntil([] { return service_is_connected(wired.c_str()); }, 20000));
    ASSERT_TRUE(waitUntil([] {
        const Ipv4Settings* ipv4 = service_get_ipv4(wired.c_str());
        return ipv4 != nullptr && ipv4->address.has_value();
    }));
    EXPECT_EQ(waitForServicesMirrored(), "");

    // The daemon's own facts, as the client has them.
    const Ipv4Settings* ipv4 = service_get_ipv4(wired.c_str());
    EXPECT_EQ(ipv4->address->rfind("198.51.100.", 0), 0u) << *ipv4->address;
    EXPECT_EQ(ipv4->method, OptionalString("dhcp"));
    EXPECT_STREQ(service_get_name(office.c_str()), "Farm-Office");
    EXPECT_STREQ(service_get_security(office.c_str()), "psk");
    EXPECT_EQ(service_get_strength(office.c_str()), 55); // -45 dBm from iwd
    EXPECT_STREQ(service_get_security(shed.c_str()), "none");
    EXPECT_EQ(service_get_strength(shed.c_str()), 40);
    EXPECT_EQ(manager_get_state(), CONNMAN_STATE_READY);
    EXPECT_FALSE(manager_get_offline_mode());
}

TEST_F(RealConnmanTest, PoweringWifiFromTheClientTurnsTheDaemonsRadioOffAndOn)
{
    if (!wifiUsable())
        GTEST_SKIP() << "connmand's iwd backend gave no WiFi technology";
    ASSERT_TRUE(wifiWithNetworks());
    ClientRecorder notices;
    ASSERT_EQ(technology_set_property_cb(wifiTechnology, recordProperty, &notices), 0);

    ASSERT_TRUE(powerWifi(false));
    EXPECT_GE(notices.noticesOf(wifiTechnology, "Powered"), 1);
    EXPECT_EQ(differences(clientTechnology(wifiTechnology),
                  daemonTechnology(DaemonView::of(view->technologies(), wifiTechnology))),
        "");
    // Whatever the daemon keeps of the radio's networks, the client has too.
    // (connmand 1.41 never powers an iwd device off, so it keeps them.)
    EXPECT_EQ(waitForServicesMirrored(), "");

    ASSERT_TRUE(wifiWithNetworks());
    EXPECT_GE(notices.noticesOf(wifiTechnology, "Powered"), 2);
    EXPECT_EQ(waitForServicesMirrored(), "");
}

TEST_F(RealConnmanTest, OpenNetworkConnectsAndDisconnects)
{
    if (!wifiUsable())
        GTEST_SKIP() << "connmand's iwd backend gave no WiFi technology";
    ASSERT_TRUE(wifiWithNetworks());
    ClientRecorder notices;
    ASSERT_EQ(service_set_property_cb(shed.c_str(), recordProperty, &notices), 0);

    ASSERT_EQ(service_connect(shed.c_str()), 0);
    ASSERT_TRUE(waitUntil([] { return service_is_connected(shed.c_str()); }, 20000))
        << "state " << service_get_state(shed.c_str());
    EXPECT_GE(notices.noticesOf(shed, "State"), 1);
    // The address came from the DHCP server behind the WiFi interface.
    ASSERT_TRUE(waitUntil([] {
        const Ipv4Settings* ipv4 = service_get_ipv4(shed.c_str());
        return ipv4 != nullptr && ipv4->address.has_value();
    }));
    EXPECT_EQ(service_get_ipv4(shed.c_str())->address->rfind("203.0.113.", 0), 0u);
    EXPECT_TRUE(technology_get_connected(wifiTechnology));
    EXPECT_EQ(waitForServicesMirrored(), "");

    ASSERT_EQ(service_disconnect(shed.c_str()), 0);
    ASSERT_TRUE(waitForState(shed, CONNMAN_STATE_IDLE));
    EXPECT_FALSE(service_is_connected(shed.c_str()));
    EXPECT_EQ(DaemonView::of(view->services(), shed)["State"], "idle");
    EXPECT_EQ(waitForServicesMirrored(), "");
}

TEST_F(RealConnmanTest, SecuredNetworkAsksOurAgentAndConnectsWithItsPassphrase)
{
    if (!wifiUsable())
        GTEST_SKIP() << "connmand's iwd backend gave no WiFi technology";
    ASSERT_TRUE(wifiWithNetworks());
    AgentLog log;
    log.passphrases = { officeKey };
    ASSERT_EQ(agent_start(), 0);
    ASSERT_EQ(agent_set_input_cb(inputRequested, &log), 0);
    ASSERT_EQ(agent_set_error_cb(errorReported, &log), 0);

    ASSERT_EQ(service_connect(office.c_str()), 0);
    ASSERT_TRUE(waitUntil([] { return service_is_connected(office.c_str()); }, 20000))
        << "state " << service_get_state(office.c_str());
    ASSERT_EQ(log.inputs.size(), 1u);
    EXPECT_EQ(log.inputs[0].service, office);
    EXPECT_TRUE(log.inputs[0].passphrase);
    EXPECT_FALSE(log.inputs[0].name) << "the network's name is known";
    EXPECT_TRUE(log.errors.empty());
    EXPECT_FALSE(agent_has_pending_request());
    // connmand may announce Favorite after the state that made it one.
    EXPECT_TRUE(waitUntil([] { return service_get_favorite(office.c_str()); }, 5000));

    ASSERT_EQ(service_disconnect(office.c_str()), 0);
    ASSERT_TRUE(waitForState(office, CONNMAN_STATE_IDLE));
    // Forgetting drops the passphrase: the daemon forgets the network.
    ASSERT_EQ(service_remove(office.c_str()), 0);
    ASSERT_TRUE(waitUntil([] { return !service_get_favorite(office.c_str()); }, 10000));
    EXPECT_EQ(DaemonView::of(view->services(), office)["Favorite"], "false");
}

// connmand 1.41 reports the wrong passphrase and at once withdraws the
// report with Cancel (it disconnects the failed network), so an answer of
// ours to the report, retry included, comes too late: the operator's next
// connect is what asks again.
TEST_F(RealConnmanTest, WrongPassphraseIsReportedAsInvalidKeyAndTheNextConnectAsksAgain)
{
    if (!wifiUsable())
        GTEST_SKIP() << "connmand's iwd backend gave no WiFi technology";
    ASSERT_TRUE(wifiWithNetworks());
    AgentLog log;
    log.passphrases = { "NotTheKey-2026", officeKey };
    log.retryOnError = true;
    ASSERT_EQ(agent_start(), 0);
    ASSERT_EQ(agent_set_input_cb(inputRequested, &log), 0);
    ASSERT_EQ(agent_set_error_cb(errorReported, &log), 0);
    int cancels = 0;
    ASSERT_EQ(agent_set_cancel_cb([](void* count) { ++*static_cast<int*>(count); }, &cancels), 0);

    ASSERT_EQ(service_connect(office.c_str()), 0);
    ASSERT_TRUE(waitUntil([&] { return !log.errors.empty(); }, 20000));
    EXPECT_EQ(log.errors[0], std::make_pair(office, std::string("invalid-key")));
    ASSERT_TRUE(waitUntil([&] { return cancels >= 1; }, 5000));
    ASSERT_TRUE(waitForState(office, CONNMAN_STATE_IDLE));
    runMainLoopFor(1000); // a request of the daemon's own would have come by now
    EXPECT_EQ(log.inputs.size(), 1u);
    EXPECT_FALSE(service_is_connected(office.c_str()));
    EXPECT_FALSE(agent_has_pending_request());
    EXPECT_EQ(waitForServicesMirrored(), "");

    ASSERT_EQ(service_connect(office.c_str()), 0);
    ASSERT_TRUE(waitUntil([] { return service_is_connected(office.c_str()); }, 20000))
        << "state " << service_get_state(office.c_str());
    ASSERT_EQ(log.inputs.size(), 2u) << "the wrong passphrase was not kept";
    EXPECT_TRUE(log.inputs[1].passphrase);
    EXPECT_EQ(log.errors.size(), 1u);
    EXPECT_FALSE(agent_has_pending_request());
}

// An agent that cancels the request for a passphrase ends the join, and
// connmand says nothing about it on the bus: no Error, and the service,
// idle while it asked, stays idle without a State. Only the Connect gets an
// answer ("OperationAborted"), which the client does not wait for.
TEST_F(RealConnmanTest, CancelledInputEndsTheJoinWithoutAWord)
{
    if (!wifiUsable())
        GTEST_SKIP() << "connmand's iwd backend gave no WiFi technology";
    ASSERT_TRUE(wifiWithNetworks());
    int inputs = 0;
    ASSERT_EQ(agent_start(), 0);
    ASSERT_EQ(
        agent_set_input_cb(
            [](const char*, bool, bool, bool, const char*, bool, const char*, bool, void* count) {
                ++*static_cast<int*>(count);
                EXPECT_EQ(agent_error_canceled(), 0);
            },
            &inputs),
        0);
    ASSERT_EQ(service_set_property_cb(office.c_str(), recordProperty, &recorder()), 0);

    ASSERT_EQ(service_connect(office.c_str()), 0);
    ASSERT_TRUE(waitUntil([&] { return inputs == 1; }, 20000));
    // Asked for after the answer on the same connection: whatever connmand
    // says about the join arrives before this list.
    ASSERT_TRUE(refreshAndWait());
    EXPECT_EQ(recorder().noticesOf(office, "State"), 0);
    EXPECT_EQ(recorder().noticesOf(office, "Error"), 0);
    Properties daemonOffice = DaemonView::of(view->services(), office);
    EXPECT_EQ(daemonOffice["State"], "idle");
    EXPECT_EQ(daemonOffice["Error"], "");
    EXPECT_EQ(inputs, 1);
    EXPECT_FALSE(agent_has_pending_request());
}

// A service the new daemon finds is announced in ServicesChanged alone, not
// in its own PropertyChanged; the client takes ServicesChanged after a
// refresh with WiFi powered, as the WiFi page always makes it.
TEST_F(RealConnmanTest, DaemonRestartIsFollowed)
{
    if (!wifiUsable())
        GTEST_SKIP() << "connmand's iwd backend gave no WiFi technology";
    ASSERT_TRUE(powerWifi(true));
    ASSERT_TRUE(refreshAndWait());
    ASSERT_TRUE(waitUntil([] { return service_is_connected(wired.c_str()); }, 20000));
    const std::string before = connman_bus_owner() != nullptr ? connman_bus_owner() : "";
    ASSERT_FALSE(before.empty());
    ClientRecorder notices;
    ASSERT_EQ(service_set_property_cb(wired.c_str(), recordProperty, &notices), 0);
    const size_t added = recorder().technologiesAdded.size();
    const int changed = recorder().servicesChanged;

    ASSERT_TRUE(daemon->restart());
    ASSERT_TRUE(waitUntil([] { return recorder().vanished == 1 && recorder().appeared == 2; }));
    ASSERT_NE(connman_bus_owner(), nullptr);
    EXPECT_NE(connman_bus_owner(), before) << "a new connmand, a new unique name";

    // The new daemon's signals are taken: it announces its technologies, and
    // its ethernet service goes through DHCP to ready again. The old daemon
    // may or may not signal its service going down before it ends (it does
    // not on a loaded machine); the new one lists the service anew.
    ASSERT_TRUE(waitUntil([&] {
        return std::count(recorder().technologiesAdded.begin() + added,
                   recorder().technologiesAdded.end(), ethernetTechnology)
            >= 1;
    }));
    ASSERT_TRUE(waitUntil(
        [&] {
            return (notices.noticesOf(wired, "State") >= 1 || recorder().servicesChanged > changed)
                && service_is_connected(wired.c_str());
        },
        20000))
        << "daemon: " << DaemonView::of(view->services(), wired)["State"] << ", client "
        << service_get_state(wired.c_str()) << " after " << notices.noticesOf(wired, "State")
        << " State notices and " << recorder().servicesChanged << " ServicesChanged";
    EXPECT_EQ(waitForServicesMirrored(), "");
    std::vector<std::string> expected = pathsOf(view->technologies());
    std::sort(expected.begin(), expected.end());
    EXPECT_TRUE(waitUntil([&] { return technologies() == expected; }))
        << "daemon" << joined(expected) << "\nclient" << joined(technologies());
    for (const std::string& path : expected)
        EXPECT_EQ(differences(clientTechnology(path),
                      daemonTechnology(DaemonView::of(view->technologies(), path))),
            "")
            << path;
}
