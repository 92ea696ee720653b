// The WiFi tab against the real ConnMan daemon: the operator's ways of
// joining and leaving a network, tapped on the tab under a private X server,
// with what connmand itself says as the reference. One daemon serves the
// whole suite; every test leaves it with nothing connected over WiFi.
#include "FarmConnman.h"
#include "WifiTabDriver.h"

#include "harness/MainLoop.h"
#include "harness/SandboxRoot.h"
#include "harness/XInput.h"
#include "wifi/CHomePage.h"
#include "wifi/CMessageBox.h"
#include "wifi/CNetworkConnectPage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace wifi_test;
using dorovozez::CHomePage;
using testing_harness::clickWidget;
using testing_harness::runMainLoopFor;
using testing_harness::runMainLoopUntil;

namespace {

class RealConnmanTab : public FarmConnmanTest {
protected:
    void SetUp() override
    {
        FarmConnmanTest::SetUp();
        if (IsSkipped())
            return;
        if (!waitUntil([this] {
                return DaemonView::of(view->technologies(), wifiTechnology).count("Name") != 0;
            }))
            GTEST_SKIP() << "connmand's iwd backend gave no WiFi technology";
        sandbox.installData();
        if (!startsBeforeConnman())
            driver = std::make_unique<WifiTabDriver>(sandbox);
    }

    // True for a test that builds the tab itself while connmand is away.
    virtual bool startsBeforeConnman() const { return false; }

    void TearDown() override
    {
        driver.reset();
        FarmConnmanTest::TearDown();
    }

    CHomePage& home() { return driver->controller().homePage(); }

    // The tab scans when it finds the adapter; a scan of the fake iwd may
    // still come back before both networks are in, as on a real field, so
    // the operator's scan button is tapped until they are.
    bool bothNetworksListed()
    {
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (driver->waitForRow("Farm-Office", "", 4000)
                && driver->waitForRow("Machine-Shed", "", 1000))
                return true;
            if (home().scanButton().get_sensitive())
                clickWidget(home().scanButton());
        }
        return false;
    }

    std::string daemonSays(const std::string& path, const std::string& property)
    {
        const Properties properties = DaemonView::of(view->services(), path);
        const auto found = properties.find(property);
        return found != properties.end() ? found->second : std::string();
    }

    bool waitForDaemon(const std::string& path, const std::string& property,
        const std::string& value, int timeoutMs = 20000)
    {
        return waitUntil([&] { return daemonSays(path, property) == value; }, timeoutMs);
    }

    bool daemonConnected(const std::string& path)
    {
        const std::string state = daemonSays(path, "State");
        return state == "ready" || state == "online";
    }

    // Connected in the daemon, green in the list and its address, the one
    // the daemon's DHCP gave, on the home page.
    void expectJoined(const std::string& ssid, const std::string& path)
    {
        ASSERT_TRUE(waitUntil([&] { return daemonConnected(path); }, 20000))
            << "daemon state " << daemonSays(path, "State");
        ASSERT_TRUE(driver->waitForRow(ssid, "green"));
        const std::string address = daemonSays(path, "IPv4.Address");
        ASSERT_FALSE(address.empty());
        EXPECT_TRUE(
            runMainLoopUntil([&] { return home().addressLabel().get_text() == address; }, 5000))
            << "shown: \"" << home().addressLabel().get_text() << "\", daemon: " << address;
        EXPECT_TRUE(home().removeButton().get_enabled());
        EXPECT_FALSE(home().spinner().get_visible());
    }

    // Taps the network and types its passphrase on the connect page.
    void joinWithPassphrase(const std::string& ssid, const std::string& passphrase)
    {
        driver->tapRow(ssid);
        ASSERT_TRUE(runMainLoopUntil([this] { return driver->currentPage() == 1; }, 3000))
            << "the connect page did not open";
        dorovozez::CNetworkConnectPage& page = driver->controller().connectPage();
        EXPECT_EQ(page.ssidLabel().get_text(), ssid);
        driver->typeInto(page.passphrase(), passphrase);
        clickWidget(page.okButton());
        EXPECT_EQ(driver->currentPage(), 0);
    }

    testing_harness::SandboxRoot sandbox;
    std::unique_ptr<WifiTabDriver> driver;
};

} // namespace

TEST_F(RealConnmanTab, OpenNetworkIsJoinedOnATapAndForgottenAfterTheOperatorConfirms)
{
    ASSERT_TRUE(bothNetworksListed());
    driver->tapRow("Machine-Shed");
    EXPECT_EQ(driver->currentPage(), 0) << "an open network needs no passphrase";
    expectJoined("Machine-Shed", shed);
    EXPECT_EQ(daemonSays(shed, "Favorite"), "true");
    driver->screenshot("real-open-joined");

    dorovozez::CMessageBox& box = driver->controller().confirmationBox();
    clickWidget(home().removeButton());
    ASSERT_TRUE(runMainLoopUntil([&box] { return box.is_mapped(); }, 3000));
    EXPECT_EQ(box.titleLabel().get_text(), "Disconnecting from network");
    clickWidget(box.okButton());
    ASSERT_TRUE(waitForDaemon(shed, "Favorite", "false"));
    EXPECT_TRUE(waitForDaemon(shed, "State", "idle"));
    EXPECT_TRUE(
        runMainLoopUntil([this] { return driver->row("Machine-Shed").color != "green"; }, 5000));
    EXPECT_FALSE(home().addressLabel().get_visible());
    EXPECT_FALSE(home().removeButton().get_enabled());
}

TEST_F(RealConnmanTab, SecuredNetworkIsJoinedWithThePassphraseAndLaterWithoutAsking)
{
    ASSERT_TRUE(bothNetworksListed());
    joinWithPassphrase("Farm-Office", officeKey);
    expectJoined("Farm-Office", office);
    EXPECT_EQ(daemonSays(office, "Favorite"), "true") << "connmand keeps the passphrase";
    driver->screenshot("real-secured-joined");

    // Left from elsewhere, the network stays remembered: the next tap joins
    // it without the connect page, with the passphrase connmand kept.
    callAndWait(*stranger,
        dbus_message_new_method_call(
            "net.connman", office.c_str(), "net.connman.Service", "Disconnect"));
    ASSERT_TRUE(waitForDaemon(office, "State", "idle"));
    ASSERT_TRUE(
        runMainLoopUntil([this] { return driver->row("Farm-Office").color != "green"; }, 5000));
    // connmand does not join by itself a network a client left, not even
    // after a scan; the connman peer stands on that.
    clickWidget(home().scanButton());
    EXPECT_FALSE(waitUntil([this] { return daemonConnected(office); }, 3000));
    driver->waitForQuietLog();
    driver->tapRow("Farm-Office");
    EXPECT_EQ(driver->currentPage(), 0) << "no connect page for a remembered network";
    expectJoined("Farm-Office", office);
}

// connmand reports the wrong passphrase and withdraws the report at once;
// the tab must still tell the operator and forget what was typed.
TEST_F(RealConnmanTab, WrongPassphraseShowsConnectingFailedAndTheRightOneJoinsAfterwards)
{
    ASSERT_TRUE(bothNetworksListed());
    joinWithPassphrase("Farm-Office", "NotTheKey-2026");
    dorovozez::CMessageBox& box = driver->controller().errorBox();
    ASSERT_TRUE(runMainLoopUntil([&box] { return box.is_mapped(); }, 20000));
    EXPECT_EQ(box.titleLabel().get_text(), "Connecting failed");
    EXPECT_EQ(box.textLabel().get_text(),
        "It is not possible to connect to:\n\nFarm-Office\n\nPlease check whether you have "
        "supplied the correct credentials.");
    driver->screenshotOf(box, "real-connecting-failed");
    EXPECT_TRUE(waitForDaemon(office, "Favorite", "false")) << "the wrong passphrase is kept";
    EXPECT_FALSE(daemonConnected(office));
    clickWidget(box.okButton());
    ASSERT_TRUE(runMainLoopUntil([&box] { return !box.is_mapped(); }, 3000));
    EXPECT_FALSE(home().spinner().get_visible());

    ASSERT_TRUE(waitForDaemon(office, "State", "idle"));
    driver->waitForQuietLog();
    joinWithPassphrase("Farm-Office", officeKey);
    expectJoined("Farm-Office", office);
    EXPECT_EQ(driver->log().find("NotTheKey-2026"), std::string::npos);
}

// connmand tells our agent Release when it stops; the restarted daemon asks
// the agent exported anew for the passphrase of a network it has not
// stored.
TEST_F(RealConnmanTab, SecuredNetworkIsJoinedByTouchAfterConnmanRestarted)
{
    ASSERT_TRUE(bothNetworksListed());
    ASSERT_NE(daemonSays(office, "Favorite"), "true") << "the passphrase must be asked for";
    const int registered = driver->countInLog("Agent registered with ConnMan");
    ASSERT_TRUE(daemon->restart());
    ASSERT_TRUE(runMainLoopUntil(
        [&] { return driver->countInLog("Agent registered with ConnMan") > registered; }, 20000));
    ASSERT_TRUE(bothNetworksListed());
    driver->waitForQuietLog();
    joinWithPassphrase("Farm-Office", officeKey);
    expectJoined("Farm-Office", office);
}

// A failed join of an open network ends the attempt: the next tap joins
// another network.
TEST_F(RealConnmanTab, FailedOpenJoinIsFollowedByASuccessfulTapOnAnotherNetwork)
{
    ASSERT_TRUE(bothNetworksListed());
    ASSERT_TRUE(driver->waitForRow("Hay-Barn"));
    driver->tapRow("Hay-Barn");
    EXPECT_EQ(driver->currentPage(), 0);
    // connmand reports the refused association as a wrong key.
    ASSERT_TRUE(driver->waitForLog("Error = invalid-key", 20000));
    EXPECT_FALSE(daemonConnected(hayBarn));
    driver->waitForQuietLog();
    EXPECT_FALSE(home().spinner().get_visible());

    driver->tapRow("Machine-Shed");
    expectJoined("Machine-Shed", shed);
}

class RealConnmanTabBeforeConnman : public RealConnmanTab {
protected:
    bool startsBeforeConnman() const override { return true; }

    // The next test finds connmand running, whatever became of this one.
    void TearDown() override
    {
        if (daemon != nullptr) {
            EXPECT_TRUE(daemon->startConnmand());
        }
        RealConnmanTab::TearDown();
    }
};

// The program starts while connmand is not running; once connmand is up, a
// secured network is joined by touch through our agent.
TEST_F(RealConnmanTabBeforeConnman, SecuredNetworkIsJoinedOnceConnmanIsUp)
{
    ASSERT_TRUE(daemon->stopConnmand());
    driver = std::make_unique<WifiTabDriver>(sandbox);
    driver->waitForQuietLog();
    EXPECT_EQ(driver->rows().size(), 0u);
    ASSERT_TRUE(daemon->startConnmand());
    ASSERT_TRUE(driver->waitForLog("Agent registered with ConnMan", 20000));
    ASSERT_TRUE(bothNetworksListed());
    driver->waitForQuietLog();
    joinWithPassphrase("Farm-Office", officeKey);
    expectJoined("Farm-Office", office);
}
