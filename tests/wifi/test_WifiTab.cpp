// The WiFi tab end to end: the controller, its pages and the on-screen
// keyboard under a private X server, the ConnMan client and agent against
// the ConnMan peer on private buses, driven by real taps.
#include "WifiTabDriver.h"
#include "WifiTestBus.h"

#include "harness/MainLoop.h"
#include "harness/SandboxRoot.h"
#include "harness/XInput.h"
#include "wifi/CHomePage.h"
#include "wifi/CMessageBox.h"
#include "wifi/CNetworkAddPage.h"
#include "wifi/CNetworkConnectPage.h"
#include "wifi/ConnmanBus.h"
#include "wifi/ConnmanServices.h"

#include <gtest/gtest.h>
#include <qeltoolkit/QelKeyboardMM.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace wifi_test;
using dorovozez::CHomePage;
using testing_harness::clickWidget;
using testing_harness::runMainLoopFor;
using testing_harness::runMainLoopUntil;

namespace wifi_test {
std::ostream& operator<<(std::ostream& out, const ListRow& row)
{
    return out << "{" << row.ssid << ", " << row.color << "}";
}
} // namespace wifi_test

namespace {

const char* const officeKey = "GreenTractor2026";
const std::string office = servicePath("Farm-Office", "psk");
const std::string shed = servicePath("Machine-Shed", "none");
const std::string silo = hiddenServicePath("psk");

// The sandbox demo's networks, at the tests' pace.
std::string farmScenario(const std::string& timing = "{\"scan\": 50, \"step\": 30}")
{
    return "{\"technology\": {\"present\": true, \"powered\": true}, \"online\": false,"
           " \"timing_ms\": "
        + timing
        + ", \"services\": ["
          "{\"ssid\": \"Farm-Office\", \"security\": \"psk\", \"strength\": 78,"
          " \"passphrase\": \"GreenTractor2026\"},"
          "{\"ssid\": \"Machine-Shed\", \"security\": \"none\", \"strength\": 61},"
          "{\"ssid\": \"Grain-Silo\", \"hidden\": true, \"security\": \"psk\", \"strength\": 44,"
          " \"passphrase\": \"SiloKey-4417\"},"
          "{\"ssid\": \"Dairy-Parlour\", \"security\": \"psk\", \"strength\": 35,"
          " \"passphrase\": \"MilkRun-88\"},"
          "{\"ssid\": \"Neighbour-Guest\", \"security\": \"wep\", \"strength\": 19,"
          " \"passphrase\": \"0123456789\"},"
          "{\"ssid\": \"Field-Sensor-7\", \"security\": \"psk\", \"strength\": 8,"
          " \"passphrase\": \"sensor-net-7\"}]}";
}

bool contains(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The controller's short waits, so that no test waits on the terminal's.
// The watchdog keeps its length: a connect on a busy machine must not run
// into it by accident.
dorovozez::WifiIntervals shortIntervals()
{
    dorovozez::WifiIntervals intervals;
    intervals.returnHomeMs = 50;
    intervals.adapterScanMs = 100;
    intervals.noDongleMs = 150;
    return intervals;
}

gint64 millisecondsSince(gint64 start) { return (g_get_monotonic_time() - start) / 1000; }

// Each list rebuild logs one line per row; the last network of the farm
// scenario marks one rebuild.
const char* const rebuildLine = ">>> ssid: Field-Sensor-7 ";

class WifiTab : public testing::Test {
protected:
    void start(
        const std::string& scenarioJson, const dorovozez::WifiIntervals& waits = shortIntervals())
    {
        intervals = waits;
        sandbox.installData();
        peer = std::make_unique<ConnmanPeer>(scenarioJson);
        driver = std::make_unique<WifiTabDriver>(sandbox, intervals);
        // Start-up's scans rebuild the list several times; a tap in the
        // middle of a rebuild is lost, for the operator as for the test.
        driver->waitForQuietLog();
    }

    // The program starts while ConnMan is not running yet; ConnMan comes
    // up afterwards.
    void startBeforeConnman(const std::string& scenarioJson)
    {
        intervals = shortIntervals();
        sandbox.installData();
        driver = std::make_unique<WifiTabDriver>(sandbox, intervals);
        driver->waitForQuietLog();
        peer = std::make_unique<ConnmanPeer>(scenarioJson);
        ASSERT_TRUE(runMainLoopUntil([this] { return peer->agent() != ""; }, 5000))
            << "no agent registered with the ConnMan that came later";
        driver->waitForQuietLog();
    }

    void TearDown() override
    {
        driver.reset();
        peer.reset();
    }

    int callsOf(const std::string& call)
    {
        const std::vector<std::string> all = peer->calls();
        return static_cast<int>(std::count(all.begin(), all.end(), call));
    }

    CHomePage& home() { return driver->controller().homePage(); }

    // Lets the controller's wait after a return to the list run out, so the
    // next tap counts. The return must have happened already.
    void passReturnHomeDelay()
    {
        runMainLoopFor(static_cast<int>(intervals.returnHomeMs));
        runDueSources();
    }

    // Everything the tab sent so far has reached the peer.
    void syncTabWithPeer() { syncWithPeer(dorovozez::connman_bus_connection()); }

    // Opens Farm-Office's connect page and types the passphrase there.
    void typeOfficePassphrase(const std::string& passphrase)
    {
        ASSERT_TRUE(driver->waitForRow("Farm-Office"));
        driver->tapRow("Farm-Office");
        ASSERT_TRUE(runMainLoopUntil([this] { return driver->currentPage() == 1; }, 3000))
            << "the connect page did not open";
        driver->typeInto(driver->controller().connectPage().passphrase(), passphrase);
    }

    // Joins Farm-Office through the connect page with its passphrase.
    void joinOffice(const std::string& passphrase)
    {
        typeOfficePassphrase(passphrase);
        clickWidget(driver->controller().connectPage().okButton());
    }

    testing_harness::SandboxRoot sandbox;
    dorovozez::WifiIntervals intervals;
    std::unique_ptr<ConnmanPeer> peer;
    std::unique_ptr<WifiTabDriver> driver;
};

} // namespace

TEST_F(WifiTab, SecuredNetworkIsJoinedWithThePassphraseTypedOnTheKeyboard)
{
    start(farmScenario());
    ASSERT_TRUE(driver->waitForRow("Farm-Office"));
    driver->screenshot("list");
    driver->tapRow("Farm-Office");
    ASSERT_TRUE(runMainLoopUntil([this] { return driver->currentPage() == 1; }, 3000));
    dorovozez::CNetworkConnectPage& page = driver->controller().connectPage();
    EXPECT_EQ(page.ssidLabel().get_text(), "Farm-Office");
    EXPECT_FALSE(page.okButton().get_enabled());

    clickWidget(page.passphrase());
    driver->typeOnKeyboard(officeKey);
    QelK::QelKeyboardMM* keyboard = QelK::QelKeyboardMM::instance(nullptr, false);
    ASSERT_NE(keyboard, nullptr);
    EXPECT_EQ(keyboard->get_display().get_text(), std::string(16, '*'));
    driver->screenshotOf(*keyboard, "connect-page-keyboard");
    driver->screenshot("connect-page");
    clickWidget(keyboard->get_special_key(QelK::QelKeyboardMM::KeyOk));
    ASSERT_TRUE(runMainLoopUntil([keyboard] { return !keyboard->is_mapped(); }, 3000));
    EXPECT_TRUE(page.okButton().get_enabled());
    clickWidget(page.okButton());

    EXPECT_EQ(driver->currentPage(), 0);
    ASSERT_TRUE(driver->waitForRow("Farm-Office", "green"));
    ASSERT_TRUE(runMainLoopUntil([this] { return home().addressLabel().get_text() != ""; }, 5000));
    EXPECT_EQ(home().addressLabel().get_text(), "192.168.40.23");
    EXPECT_TRUE(home().addressLabel().get_visible());
    EXPECT_TRUE(home().removeButton().get_enabled());
    EXPECT_TRUE(runMainLoopUntil(
        [this] { return home().getStatusIconState() == CHomePage::StatusSignal0 + 4; }, 5000))
        << "strength 78";
    driver->screenshot("connected");

    const std::vector<std::string> calls = peer->calls();
    EXPECT_TRUE(contains(calls, "Connect " + office));
    EXPECT_TRUE(contains(calls, "SetProperty " + office + " AutoConnect b true"));
    EXPECT_NE(peer->output().find("agent answered for " + office + " (Name, Passphrase)"),
        std::string::npos)
        << peer->output();
    const std::string log = driver->log();
    EXPECT_NE(log.find("Connecting to: Farm-Office"), std::string::npos) << log;
    EXPECT_NE(log.find("Service Connected"), std::string::npos) << log;
    EXPECT_EQ(log.find(officeKey), std::string::npos) << "the passphrase reached the log";
}

// ConnMan remembers a network the operator joined and turns its AutoConnect
// on without a word: left from elsewhere and tapped again, it is joined
// without the connect page.
TEST_F(WifiTab, NetworkJoinedOnceIsJoinedAgainWithoutAskingForThePassphrase)
{
    start(farmScenario());
    joinOffice(officeKey);
    ASSERT_TRUE(driver->waitForRow("Farm-Office", "green"));
    driver->waitForQuietLog();
    EXPECT_TRUE(dorovozez::service_get_autoconnect(office.c_str()))
        << "the tab does not know the network is remembered";
    callAndWait(peer->control(),
        dbus_message_new_method_call(
            "net.connman", office.c_str(), "net.connman.Service", "Disconnect"));
    ASSERT_TRUE(
        runMainLoopUntil([this] { return driver->row("Farm-Office").color != "green"; }, 5000));
    driver->waitForQuietLog();
    peer->clearCalls();

    driver->tapRow("Farm-Office");
    EXPECT_EQ(driver->currentPage(), 0) << "no connect page for a remembered network";
    EXPECT_TRUE(driver->waitForRow("Farm-Office", "green"));
    EXPECT_TRUE(contains(peer->calls(), "Connect " + office));
}

// A stopping ConnMan releases its agent, and the restarted one has
// forgotten it: without exporting ours again and registering it with the
// new daemon, a secured network could never be joined until the program
// restarts.
TEST_F(WifiTab, SecuredNetworkIsJoinedAfterConnmanRestarted)
{
    start(farmScenario());
    ASSERT_TRUE(driver->waitForRow("Farm-Office"));
    const std::string before = peer->agent();
    ASSERT_NE(before, "");
    peer->restart();
    ASSERT_TRUE(driver->waitForLog("ConnMan is back: refreshing the list"));
    ASSERT_TRUE(runMainLoopUntil([this] { return peer->agent() != ""; }, 5000));
    EXPECT_NE(peer->output().find("agent Release"), std::string::npos)
        << "the peer released the agent on its way out";
    ASSERT_TRUE(driver->waitForRow("Farm-Office"));

    driver->tapRow("Farm-Office");
    ASSERT_TRUE(runMainLoopUntil([this] { return driver->currentPage() == 1; }, 3000));
    dorovozez::CNetworkConnectPage& page = driver->controller().connectPage();
    clickWidget(page.passphrase());
    driver->typeOnKeyboard(officeKey);
    QelK::QelKeyboardMM* keyboard = QelK::QelKeyboardMM::instance(nullptr, false);
    ASSERT_NE(keyboard, nullptr);
    clickWidget(keyboard->get_special_key(QelK::QelKeyboardMM::KeyOk));
    ASSERT_TRUE(runMainLoopUntil([keyboard] { return !keyboard->is_mapped(); }, 3000));
    clickWidget(page.okButton());
    EXPECT_TRUE(driver->waitForRow("Farm-Office", "green"));
}

namespace {

struct Strength {
    const char* ssid;
    const char* security;
    int strength;
    const char* image;
};

bool samePixels(const Glib::RefPtr<Gdk::Pixbuf>& shown, const std::string& file)
{
    if (!shown)
        return false;
    const Glib::RefPtr<Gdk::Pixbuf> expected = Gdk::Pixbuf::create_from_file(file);
    if (shown->get_width() != expected->get_width() || shown->get_height() != expected->get_height()
        || shown->get_rowstride() != expected->get_rowstride()
        || shown->get_n_channels() != expected->get_n_channels())
        return false;
    return std::equal(shown->get_pixels(),
        shown->get_pixels() + shown->get_rowstride() * shown->get_height(), expected->get_pixels());
}

} // namespace

TEST_F(WifiTab, ListKeepsConnmansOrderLeavesHiddenNetworksOutAndShowsStrengthAndSecurity)
{
    // ConnMan lists the peer's networks strongest first.
    const std::vector<Strength> shown = {
        { "Top", "psk", 100, "signal_strength_4_36x36.xpm" },
        { "Strong", "psk", 76, "signal_strength_4_36x36.xpm" },
        { "Open-75", "none", 75, "signal_strength_3_36x36.xpm" },
        { "Good", "wep", 51, "signal_strength_3_36x36.xpm" },
        { "Half", "psk", 50, "signal_strength_2_36x36.xpm" },
        { "Fair", "psk", 26, "signal_strength_2_36x36.xpm" },
        { "Weak", "psk", 25, "signal_strength_1_36x36.xpm" },
        { "Faint", "none", 1, "signal_strength_1_36x36.xpm" },
        { "Silent", "psk", 0, "signal_strength_0_36x36.xpm" },
    };
    std::vector<std::string> services;
    for (const Strength& s : shown)
        services.push_back(serviceJson(s.ssid, s.security, s.strength, "key-12345"));
    services.push_back(serviceJson("Ghost", "psk", 30, "key-12345", true));
    start(scenario(services));

    ASSERT_TRUE(driver->waitForRow("Silent"));
    const std::vector<ListRow> rows = driver->rows();
    ASSERT_EQ(rows.size(), shown.size()) << "the hidden network has no row";
    const dorovozez::CWiFiListModel& columns = driver->controller().listColumns();
    const auto children = driver->controller().listStore()->children();
    auto it = children.begin();
    for (size_t i = 0; i < shown.size(); ++i, ++it) {
        SCOPED_TRACE(shown[i].ssid);
        EXPECT_EQ(rows[i].ssid, shown[i].ssid);
        EXPECT_EQ(rows[i].path, servicePath(shown[i].ssid, shown[i].security));
        EXPECT_EQ(rows[i].color, i % 2 == 0 ? "black" : "grey") << "rows alternate";
        const Glib::RefPtr<Gdk::Pixbuf> signal = (*it)[columns.signal];
        EXPECT_TRUE(samePixels(signal, sandbox.path("/usr/share/zozevi/pixmaps/") + shown[i].image))
            << "expected " << shown[i].image;
        const Glib::RefPtr<Gdk::Pixbuf> lock = (*it)[columns.encryption];
        if (std::string(shown[i].security) == "none")
            EXPECT_FALSE(lock) << "an open network shows no lock";
        else
            EXPECT_TRUE(samePixels(lock, sandbox.path("/usr/share/zozevi/pixmaps/lock_36x36.xpm")));
    }
    EXPECT_NE(driver->log().find(">>> ssid: Weak strength: 25"), std::string::npos);
}

TEST_F(WifiTab, OpenNetworkIsJoinedOnATapEvenWhenItIsTheConnectedOne)
{
    start(farmScenario());
    ASSERT_TRUE(driver->waitForRow("Machine-Shed"));
    driver->tapRow("Machine-Shed");
    EXPECT_EQ(driver->currentPage(), 0) << "an open network needs no passphrase";
    ASSERT_TRUE(driver->waitForRow("Machine-Shed", "green"));
    ASSERT_TRUE(runMainLoopUntil([this] { return home().addressLabel().get_text() != ""; }, 5000));
    EXPECT_TRUE(runMainLoopUntil(
        [this] { return home().getStatusIconState() == CHomePage::StatusSignal0 + 3; }, 5000))
        << "strength 61";
    EXPECT_NE(driver->log().find("Connecting to open network: Machine-Shed"), std::string::npos);

    peer->clearCalls();
    driver->tapRow("Machine-Shed");
    ASSERT_TRUE(
        runMainLoopUntil([this] { return contains(peer->calls(), "Connect " + shed); }, 5000))
        << "the connected open network is connected again";
    EXPECT_FALSE(home().spinner().get_visible());

    // Nothing is left waiting for that connect: the list still answers.
    runMainLoopFor(400);
    driver->tapRow("Dairy-Parlour");
    EXPECT_TRUE(runMainLoopUntil([this] { return driver->currentPage() == 1; }, 3000));
}

TEST_F(WifiTab, TappingTheConnectedSecuredNetworkDoesNothingAndLeavesTheListWorking)
{
    start(farmScenario());
    joinOffice(officeKey);
    ASSERT_TRUE(driver->waitForRow("Farm-Office", "green"));
    peer->clearCalls();
    driver->tapRow("Farm-Office");
    syncTabWithPeer();
    EXPECT_EQ(driver->currentPage(), 0);
    EXPECT_FALSE(contains(peer->calls(), "Connect " + office));

    // A list update unselects the row; the next tap must still be heard.
    const int rebuilds = driver->countInLog(rebuildLine);
    peer->emitServicesChanged(1);
    ASSERT_TRUE(runMainLoopUntil([&] { return driver->countInLog(rebuildLine) > rebuilds; }, 5000));
    driver->tapRow("Dairy-Parlour");
    EXPECT_TRUE(runMainLoopUntil([this] { return driver->currentPage() == 1; }, 3000));
}

TEST_F(WifiTab, RememberedNetworkIsJoinedWithoutAskingForItsPassphrase)
{
    start("{\"technology\": {\"present\": true, \"powered\": true}, \"online\": false,"
          " \"timing_ms\": {\"scan\": 50, \"step\": 30}, \"services\": ["
          "{\"ssid\": \"Farm-Office\", \"security\": \"psk\", \"strength\": 78,"
          " \"passphrase\": \"GreenTractor2026\", \"favorite\": true, \"autoconnect\": true},"
          "{\"ssid\": \"Dairy-Parlour\", \"security\": \"psk\", \"strength\": 35,"
          " \"passphrase\": \"MilkRun-88\", \"favorite\": true, \"autoconnect\": true}]}");
    ASSERT_TRUE(driver->waitForRow("Farm-Office", "green"));
    driver->waitForQuietLog();
    peer->clearCalls();

    driver->tapRow("Dairy-Parlour");
    EXPECT_EQ(driver->currentPage(), 0) << "no connect page for a remembered network";
    ASSERT_TRUE(driver->waitForRow("Dairy-Parlour", "green"));
    const std::vector<std::string> calls = peer->calls();
    EXPECT_TRUE(contains(calls, "Disconnect " + office)) << "the other network is left first";
    EXPECT_TRUE(contains(calls, "Connect " + servicePath("Dairy-Parlour", "psk")));
    EXPECT_EQ(peer->output().find("agent RequestInput"), std::string::npos)
        << "ConnMan had the passphrase already";
}

TEST_F(WifiTab, WrongPassphraseShowsConnectingFailedAndTheNetworkIsForgotten)
{
    start(farmScenario());
    joinOffice("WrongKey-1");
    dorovozez::CMessageBox& box = driver->controller().errorBox();
    ASSERT_TRUE(runMainLoopUntil([&box] { return box.is_mapped(); }, 5000));
    EXPECT_EQ(box.titleLabel().get_text(), "Connecting failed");
    EXPECT_EQ(box.textLabel().get_text(),
        "It is not possible to connect to:\n\nFarm-Office\n\nPlease check whether you have "
        "supplied the correct credentials.");
    EXPECT_EQ(box.getColourScheme(), dorovozez::CMessageBox::Alert);
    EXPECT_FALSE(box.cancelButton().get_visible()) << "an error box has OK only";
    driver->screenshotOf(box, "message-box");
    ASSERT_TRUE(
        runMainLoopUntil([this] { return contains(peer->calls(), "Remove " + office); }, 5000));
    EXPECT_TRUE(contains(peer->calls(), "SetProperty " + office + " AutoConnect b false"));

    clickWidget(box.okButton());
    EXPECT_TRUE(runMainLoopUntil([&box] { return !box.is_mapped(); }, 3000));
    EXPECT_FALSE(home().spinner().get_visible());

    // Forgotten, not broken: the right passphrase joins it now.
    passReturnHomeDelay();
    joinOffice(officeKey);
    EXPECT_TRUE(driver->waitForRow("Farm-Office", "green"));
    EXPECT_EQ(driver->log().find("WrongKey-1"), std::string::npos);
}

TEST_F(WifiTab, WatchdogGivesUpAConnectThatTakesTooLong)
{
    // Each connect step takes a minute here; the watchdog gives up long
    // before.
    dorovozez::WifiIntervals waits = shortIntervals();
    waits.connectWatchdogMs = 300;
    start(farmScenario("{\"scan\": 50, \"step\": 60000}"), waits);
    typeOfficePassphrase(officeKey);
    const gint64 pressed = g_get_monotonic_time();
    clickWidget(driver->controller().connectPage().okButton());
    dorovozez::CMessageBox& box = driver->controller().errorBox();
    ASSERT_TRUE(runMainLoopUntil([&box] { return box.is_mapped(); }, 10000));
    EXPECT_GE(millisecondsSince(pressed), waits.connectWatchdogMs) << "not before its time";
    EXPECT_EQ(box.titleLabel().get_text(), "Connecting Failed");
    EXPECT_EQ(box.textLabel().get_text(), "Unknown error, please try to connect again.");
    EXPECT_FALSE(home().spinner().get_visible());
    const std::string log = driver->log();
    const auto connecting = log.find("Connecting to: Farm-Office");
    ASSERT_NE(connecting, std::string::npos) << log;
    EXPECT_NE(log.find("Cancelling connect (timeout)", connecting), std::string::npos) << log;
    EXPECT_NE(driver->row("Farm-Office").color, "green");
}

TEST_F(WifiTab, WatchdogStaysQuietWhenTheConnectSucceeds)
{
    dorovozez::WifiIntervals waits = shortIntervals();
    waits.connectWatchdogMs = 1000;
    start(farmScenario(), waits);
    joinOffice(officeKey);
    const gint64 afterOk = g_get_monotonic_time();
    ASSERT_TRUE(driver->waitForRow("Farm-Office", "green"));
    ASSERT_EQ(driver->countInLog("Cancelling connect"), 0)
        << "the connect took longer than the watchdog on this machine";
    // The watchdog's time runs out, and whatever is due then runs.
    runMainLoopUntil([&] { return millisecondsSince(afterOk) > waits.connectWatchdogMs; },
        static_cast<int>(waits.connectWatchdogMs) + 1000);
    runDueSources();
    EXPECT_FALSE(driver->controller().errorBox().is_mapped());
    EXPECT_EQ(driver->log().find("Cancelling connect"), std::string::npos);
    EXPECT_EQ(driver->row("Farm-Office").color, "green");
}

TEST_F(WifiTab, ForgettingAsksFirstThenMakesConnmanForgetTheNetwork)
{
    start(farmScenario());
    ASSERT_TRUE(driver->waitForRow("Machine-Shed"));
    driver->tapRow("Machine-Shed");
    ASSERT_TRUE(driver->waitForRow("Machine-Shed", "green"));
    ASSERT_TRUE(runMainLoopUntil([this] { return home().removeButton().get_enabled(); }, 5000));

    dorovozez::CMessageBox& box = driver->controller().confirmationBox();
    clickWidget(home().removeButton());
    ASSERT_TRUE(runMainLoopUntil([&box] { return box.is_mapped(); }, 3000));
    EXPECT_EQ(box.titleLabel().get_text(), "Disconnecting from network");
    EXPECT_EQ(box.textLabel().get_text(), "Are you sure you want to disconnect?");
    EXPECT_TRUE(box.cancelButton().get_visible());
    driver->screenshotOf(box, "confirmation-box");
    clickWidget(box.cancelButton());
    ASSERT_TRUE(runMainLoopUntil([&box] { return !box.is_mapped(); }, 3000));
    passReturnHomeDelay();
    syncTabWithPeer();
    EXPECT_FALSE(contains(peer->calls(), "Remove " + shed));
    EXPECT_EQ(driver->row("Machine-Shed").color, "green");

    clickWidget(home().removeButton());
    ASSERT_TRUE(runMainLoopUntil([&box] { return box.is_mapped(); }, 3000));
    clickWidget(box.okButton());
    ASSERT_TRUE(
        runMainLoopUntil([this] { return contains(peer->calls(), "Remove " + shed); }, 5000));
    const std::vector<std::string> calls = peer->calls();
    EXPECT_TRUE(contains(calls, "Disconnect " + shed));
    EXPECT_TRUE(contains(calls, "SetProperty " + shed + " AutoConnect b false"));
    EXPECT_TRUE(
        runMainLoopUntil([this] { return driver->row("Machine-Shed").color != "green"; }, 5000));
    EXPECT_FALSE(home().addressLabel().get_visible());
    EXPECT_FALSE(home().removeButton().get_enabled());
    EXPECT_EQ(home().getStatusIconState(), CHomePage::StatusNoNetwork);
}

TEST_F(WifiTab, HiddenNetworkIsAddedWithTheTypedNameAndKey)
{
    start(farmScenario());
    ASSERT_TRUE(driver->waitForRow("Farm-Office"));
    EXPECT_TRUE(driver->row("Grain-Silo").ssid.empty());
    clickWidget(home().addButton());
    ASSERT_EQ(driver->currentPage(), 2);
    dorovozez::CNetworkAddPage& page = driver->controller().addPage();
    driver->typeInto(page.ssid(), "Grain-Silo");
    page.securityChoice().set_active_text("psk");
    driver->typeInto(page.key(), "SiloKey-4417");
    driver->screenshot("add-page");
    ASSERT_TRUE(page.okButton().get_enabled());
    clickWidget(page.okButton());
    EXPECT_EQ(driver->currentPage(), 0);

    ASSERT_TRUE(driver->waitForRow("Grain-Silo", "green"));
    EXPECT_TRUE(contains(peer->calls(), "Connect " + silo));
    EXPECT_NE(peer->output().find("agent answered for " + silo + " (Name, Passphrase)"),
        std::string::npos);
    EXPECT_EQ(driver->log().find("SiloKey-4417"), std::string::npos);

    // The next network is answered from the connect page, not the add page.
    passReturnHomeDelay();
    joinOffice(officeKey);
    EXPECT_TRUE(driver->waitForRow("Farm-Office", "green"));
}

TEST_F(WifiTab, TwoServicesChangedInOneTurnRebuildTheListOnce)
{
    start(farmScenario());
    ASSERT_TRUE(driver->waitForRow("Field-Sensor-7"));
    // Start-up's scans are over, so no refresh is waiting for its first
    // reply (which would hold the notice back).
    driver->waitForQuietLog();
    const int before = driver->countInLog(rebuildLine);
    // Both signals are dispatched before the main loop turns again; sent
    // while it runs, the first may arrive and be handled on its own.
    dispatchBeforeTheNextTurn([this] { peer->emitServicesChanged(2); });
    EXPECT_EQ(driver->countInLog(rebuildLine), before) << "nothing is rebuilt inside the dispatch";
    runDueSources();
    EXPECT_EQ(driver->countInLog(rebuildLine), before + 1) << "one rebuild after both";
    std::vector<std::string> shown;
    for (const ListRow& row : driver->rows())
        shown.push_back(row.ssid);
    EXPECT_EQ(shown,
        (std::vector<std::string> {
            "Farm-Office", "Machine-Shed", "Dairy-Parlour", "Neighbour-Guest", "Field-Sensor-7" }));
}

TEST_F(WifiTab, StartUpFindsTheAdapterTwiceAndScans)
{
    start(farmScenario());
    ASSERT_TRUE(driver->waitForRow("Farm-Office"));
    driver->waitForQuietLog();
    EXPECT_EQ(driver->countInLog("WiFi Added"), 2);
    EXPECT_GE(driver->countInLog("Scan network"), 2);
    EXPECT_NE(driver->log().find("Connman state: Idle"), std::string::npos);
    EXPECT_TRUE(home().scanButton().get_enabled());
    EXPECT_TRUE(home().addButton().get_enabled());
    EXPECT_FALSE(home().removeButton().get_enabled());
    EXPECT_EQ(home().getStatusIconState(), CHomePage::StatusNoNetwork);
}

TEST_F(WifiTab, AdapterThatIsOffIsPoweredOn)
{
    start(scenario({ serviceJson("Farm-Office", "psk", 78, officeKey) }, true, false));
    ASSERT_TRUE(driver->waitForRow("Farm-Office"));
    EXPECT_TRUE(contains(peer->calls(), "SetProperty /net/connman/technology/wifi Powered b true"));
}

TEST_F(WifiTab, UnpluggedAdapterShowsTheNoDongleRowAfterItsDelayAndPluggingInScansAgain)
{
    start(farmScenario());
    ASSERT_TRUE(driver->waitForRow("Farm-Office"));
    driver->waitForQuietLog();

    const gint64 unplugged = g_get_monotonic_time();
    peer->unplug();
    ASSERT_TRUE(driver->waitForLog("WiFi Removed"));
    ASSERT_TRUE(driver->waitForRow("No Wi-Fi dongle detected"));
    EXPECT_GE(millisecondsSince(unplugged), intervals.noDongleMs) << "not before its time";
    EXPECT_EQ(driver->rows().size(), 1u);
    EXPECT_FALSE(home().scanButton().get_enabled());
    EXPECT_FALSE(home().addButton().get_enabled());
    EXPECT_FALSE(home().removeButton().get_enabled());
    EXPECT_EQ(home().getStatusIconState(), CHomePage::StatusNone);
    EXPECT_EQ(home().getTreeView().get_selection()->get_mode(), Gtk::SELECTION_NONE);
    driver->screenshot("no-dongle");

    peer->clearCalls();
    const int added = driver->countInLog("WiFi Added");
    const gint64 plugged = g_get_monotonic_time();
    peer->plug();
    ASSERT_TRUE(runMainLoopUntil([&] { return driver->countInLog("WiFi Added") > added; }, 5000));
    ASSERT_TRUE(runMainLoopUntil(
        [this] { return contains(peer->calls(), "Scan /net/connman/technology/wifi"); }, 5000));
    EXPECT_GE(millisecondsSince(plugged), intervals.adapterScanMs) << "the scan waits";
    EXPECT_TRUE(driver->waitForRow("Farm-Office"));
    EXPECT_TRUE(home().scanButton().get_enabled());
    EXPECT_EQ(home().getTreeView().get_selection()->get_mode(), Gtk::SELECTION_SINGLE);
}

TEST_F(WifiTab, CloseRequestHidesTheOpenBoxAndTheKeyboard)
{
    start(farmScenario());
    ASSERT_TRUE(driver->waitForRow("Machine-Shed"));
    driver->tapRow("Machine-Shed");
    ASSERT_TRUE(driver->waitForRow("Machine-Shed", "green"));
    ASSERT_TRUE(runMainLoopUntil([this] { return home().removeButton().get_enabled(); }, 5000));
    dorovozez::CMessageBox& box = driver->controller().confirmationBox();
    clickWidget(home().removeButton());
    ASSERT_TRUE(runMainLoopUntil([&box] { return box.is_mapped(); }, 3000));

    int status = -1;
    runToolWhileLooping({ DOROVOZEZ_VQELIPC_SEND, "0" }, &status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(runMainLoopUntil([&box] { return !box.is_mapped(); }, 3000));
    EXPECT_FALSE(contains(peer->calls(), "Remove " + shed)) << "closing is no consent";

    // The page does not stay waiting for the box.
    passReturnHomeDelay();
    driver->tapRow("Dairy-Parlour");
    ASSERT_TRUE(runMainLoopUntil([this] { return driver->currentPage() == 1; }, 3000));
    clickWidget(driver->controller().connectPage().passphrase());
    QelK::QelKeyboardMM* keyboard = QelK::QelKeyboardMM::instance(nullptr, false);
    ASSERT_NE(keyboard, nullptr);
    ASSERT_TRUE(runMainLoopUntil([keyboard] { return keyboard->is_mapped(); }, 3000));
    driver->typeOnKeyboard("abc");
    runToolWhileLooping({ DOROVOZEZ_VQELIPC_SEND, "1" }, &status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(runMainLoopUntil([keyboard] { return !keyboard->is_mapped(); }, 3000));
    EXPECT_EQ(driver->controller().connectPage().passphrase().get_text(), "")
        << "what was typed before the close is not taken";
    EXPECT_FALSE(driver->controller().connectPage().okButton().get_enabled());
}

// ConnMan started after the program: the agent is registered with it when
// it appears, so a secured network is joined with the typed passphrase.
TEST_F(WifiTab, SecuredNetworkIsJoinedWhenConnmanStartsAfterTheProgram)
{
    startBeforeConnman(farmScenario());
    joinOffice(officeKey);
    EXPECT_TRUE(driver->waitForRow("Farm-Office", "green"));
    EXPECT_NE(peer->output().find("agent answered for " + office + " (Name, Passphrase)"),
        std::string::npos)
        << peer->output();
}

// Another program holding our name on the session bus keeps WiFi from
// starting only until it lets the name go: then the list fills and the
// agent answers for a secured join.
TEST_F(WifiTab, WifiStartsOnceAnotherProgramLetsOurSessionNameGo)
{
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* holder = dbus_connection_open_private(sessionBusAddress().c_str(), &error);
    ASSERT_NE(holder, nullptr) << error.message;
    ASSERT_TRUE(dbus_bus_register(holder, &error)) << error.message;
    ASSERT_EQ(
        dbus_bus_request_name(holder, "net.connman.ConnmanUI", DBUS_NAME_FLAG_DO_NOT_QUEUE, &error),
        DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER);

    testing::internal::CaptureStdout();
    start(farmScenario());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Error: Name already in use\n"), std::string::npos) << out;
    EXPECT_TRUE(driver->rows().empty());
    EXPECT_EQ(peer->agent(), "");
    EXPECT_EQ(dorovozez::connman_bus_connection(), nullptr);

    dbus_connection_close(holder);
    dbus_connection_unref(holder);
    ASSERT_TRUE(runMainLoopUntil([this] { return peer->agent() != ""; }, 5000))
        << "no agent registered once the name was free";
    ASSERT_TRUE(driver->waitForRow("Farm-Office"));
    driver->waitForQuietLog();
    joinOffice(officeKey);
    EXPECT_TRUE(driver->waitForRow("Farm-Office", "green"));
    EXPECT_NE(peer->output().find("agent answered for " + office + " (Name, Passphrase)"),
        std::string::npos)
        << peer->output();
}

namespace {

// The farm with one more open network, whose joins fail as `failing` says
// ("join_fails", "join_failures", "autoconnect" of the peer's scenario).
std::string farmWithHayBarn(
    const std::string& failing, const std::string& timing = "{\"scan\": 50, \"step\": 30}")
{
    std::string json = farmScenario(timing);
    json.insert(json.rfind(']'),
        ", {\"ssid\": \"Hay-Barn\", \"security\": \"none\", \"strength\": 70, " + failing + "}");
    return json;
}

const std::string hayBarn = servicePath("Hay-Barn", "none");

} // namespace

class FailedOpenJoin : public WifiTab, public testing::WithParamInterface<const char*> { };

// A failed join of an open network ends the attempt: the network that
// failed is let go (not the one connected before), and the list answers
// the next tap.
TEST_P(FailedOpenJoin, LetsTheFailedNetworkGoAndTheNextTapIsHeard)
{
    start(farmWithHayBarn(std::string("\"join_fails\": \"") + GetParam() + "\""));
    joinOffice(officeKey);
    ASSERT_TRUE(driver->waitForRow("Farm-Office", "green"));
    driver->waitForQuietLog();
    peer->clearCalls();

    driver->tapRow("Hay-Barn");
    ASSERT_TRUE(
        runMainLoopUntil([this] { return peer->serviceState(hayBarn) == "failure"; }, 5000));
    ASSERT_TRUE(driver->waitForLog("Error = "));
    ASSERT_TRUE(
        runMainLoopUntil([this] { return contains(peer->calls(), "Disconnect " + hayBarn); }, 5000))
        << "the failed network is let go";
    EXPECT_FALSE(contains(peer->calls(), "Disconnect " + office))
        << "the network connected before is not the one that failed";

    driver->tapRow("Dairy-Parlour");
    EXPECT_TRUE(runMainLoopUntil([this] { return driver->currentPage() == 1; }, 3000))
        << "the tap after the failure was ignored";
}

INSTANTIATE_TEST_SUITE_P(Stages, FailedOpenJoin, testing::Values("association", "dhcp"),
    [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// A remembered network whose automatic join fails is joined again at a
// later list update instead of blocking auto-join for good.
TEST_F(WifiTab, FailedAutomaticJoinIsTriedAgain)
{
    // AutoConnect without Favorite: the peer leaves the join to the tab.
    start(farmWithHayBarn("\"autoconnect\": true, \"join_fails\": \"dhcp\", \"join_failures\": 1"));
    ASSERT_TRUE(driver->waitForRow("Hay-Barn", "green"));
    EXPECT_GE(callsOf("Connect " + hayBarn), 2) << "joined again after the failure";
    const std::string log = driver->log();
    const auto failed = log.find("Error = dhcp-failed");
    ASSERT_NE(failed, std::string::npos) << log;
    EXPECT_NE(log.find("Service Connected", failed), std::string::npos) << log;
}

// ConnMan's report of an error in a join the operator did not start ends
// that join too.
TEST_F(WifiTab, ReportedErrorOfAnAutomaticJoinEndsIt)
{
    // Each step of a join takes a minute: the automatic join stays under way.
    start(farmWithHayBarn("\"autoconnect\": true", "{\"scan\": 50, \"step\": 60000}"));
    ASSERT_TRUE(runMainLoopUntil([this] { return callsOf("Connect " + hayBarn) >= 1; }, 5000));
    EXPECT_EQ(
        peer->agentReportError(hayBarn, "connect-failed"), "net.connman.Agent.Error.Canceled");
    peer->emitServicesChanged(1);
    EXPECT_TRUE(runMainLoopUntil([this] { return callsOf("Connect " + hayBarn) >= 2; }, 5000))
        << "automatic joins stay blocked after the report";
}

// A network with AutoConnect but no stored passphrase cannot be joined
// without the operator: the tab cancels ConnMan's request for it, ConnMan
// goes back to idle without an Error, and that join is over, so automatic
// joins go on.
TEST_F(WifiTab, CancelledInputOfAnAutomaticJoinEndsIt)
{
    // AutoConnect without Favorite: the peer keeps no passphrase and leaves
    // the joins to the tab, which tries the stronger Farm-Office first.
    start(scenario({ "{\"ssid\": \"Farm-Office\", \"security\": \"psk\", \"strength\": 78,"
                     " \"passphrase\": \"GreenTractor2026\", \"autoconnect\": true}",
        "{\"ssid\": \"Hay-Barn\", \"security\": \"none\", \"strength\": 70,"
        " \"autoconnect\": true}" }));
    const std::string refused
        = "agent refused for " + office + ": net.connman.Agent.Error.Canceled";
    ASSERT_TRUE(
        runMainLoopUntil([&] { return peer->output().find(refused) != std::string::npos; }, 5000))
        << peer->output();
    EXPECT_TRUE(
        driver->waitForLog("Agent input request for: " + office + " cancelled: automatic join"));
    driver->waitForQuietLog();
    EXPECT_EQ(peer->serviceState(office), "idle");
    EXPECT_FALSE(home().spinner().get_visible()) << "the join is over";
    EXPECT_FALSE(contains(peer->calls(), "Connect " + hayBarn));

    // Farm-Office is no longer joined by itself; the next list update
    // joins the other remembered network.
    peer->setServiceProperties(office, { { "AutoConnect", "false" } });
    peer->emitServicesChanged(1);
    EXPECT_TRUE(driver->waitForRow("Hay-Barn", "green"))
        << "automatic joins stay blocked after the cancelled one";
}

// The passphrase typed for one network is never handed to ConnMan for
// another one.
TEST_F(WifiTab, InputRequestForAnotherNetworkThanTheOneBeingJoinedIsCancelled)
{
    // The join of Farm-Office stays under way after its passphrase is given.
    start(farmScenario("{\"scan\": 50, \"step\": 60000}"));
    joinOffice(officeKey);
    ASSERT_TRUE(runMainLoopUntil(
        [this] { return peer->output().find("agent answered for " + office) != std::string::npos; },
        5000));

    const AgentAnswer answer
        = peer->agentRequestInput(servicePath("Dairy-Parlour", "psk"), { "Passphrase" });
    EXPECT_EQ(answer.error, "net.connman.Agent.Error.Canceled");
    EXPECT_TRUE(answer.inputs.empty());
    EXPECT_NE(driver->log().find("cancelled: not the network being joined"), std::string::npos);
}

// A network that goes out of range while the operator joins another one
// changes nothing of that join: no automatic join of a third network
// takes over.
TEST_F(WifiTab, AnotherNetworkLeavingDuringAJoinLeavesTheJoinAlone)
{
    const std::string sensor = servicePath("Field-Sensor-7", "psk");
    const std::string dairy = servicePath("Dairy-Parlour", "psk");
    start(scenario({ serviceJson("Farm-Office", "psk", 78, officeKey),
        serviceJson("Dairy-Parlour", "psk", 35, "MilkRun-88"),
        "{\"ssid\": \"Field-Sensor-7\", \"security\": \"psk\", \"strength\": 8,"
        " \"passphrase\": \"sensor-net-7\", \"favorite\": true, \"autoconnect\": true}" }));
    ASSERT_TRUE(driver->waitForRow("Field-Sensor-7", "green")) << "remembered, joined at start";
    driver->waitForQuietLog();
    peer->leaveDuringNextJoin(dairy);
    peer->clearCalls();

    joinOffice(officeKey);
    ASSERT_TRUE(driver->waitForRow("Farm-Office", "green"));
    EXPECT_TRUE(driver->waitForLog("Service removed: " + dairy));
    driver->waitForQuietLog();
    EXPECT_EQ(driver->row("Farm-Office").color, "green");
    EXPECT_FALSE(contains(peer->calls(), "Connect " + sensor))
        << "an automatic join took over the operator's";
}

// ConnMan restarting removes the adapter and adds it again at once: the
// list of the adapter that is back stays, no no-dongle row replaces it.
TEST_F(WifiTab, AdapterBackBeforeTheNoDongleDelayKeepsTheList)
{
    dorovozez::WifiIntervals waits = shortIntervals();
    waits.noDongleMs = 2000;
    start(farmScenario(), waits);
    ASSERT_TRUE(driver->waitForRow("Farm-Office"));
    const gint64 unplugged = g_get_monotonic_time();
    peer->unplug();
    ASSERT_TRUE(driver->waitForLog("WiFi Removed"));
    // The delay started before the removal was logged.
    const gint64 removed = g_get_monotonic_time();
    const int added = driver->countInLog("WiFi Added");
    peer->plug();
    ASSERT_TRUE(runMainLoopUntil([&] { return driver->countInLog("WiFi Added") > added; }, 5000));
    ASSERT_LT(millisecondsSince(unplugged), waits.noDongleMs) << "too slow a machine for this test";
    ASSERT_TRUE(driver->waitForRow("Farm-Office"));
    // The no-dongle delay runs out, and whatever is due then runs.
    runMainLoopUntil([&] { return millisecondsSince(removed) > waits.noDongleMs; },
        static_cast<int>(waits.noDongleMs) + 1000);
    runDueSources();
    EXPECT_EQ(driver->row("No Wi-Fi dongle detected").ssid, "");
    EXPECT_EQ(driver->row("Farm-Office").ssid, "Farm-Office");
    EXPECT_TRUE(home().scanButton().get_enabled());
}
