/*
 * Defines the farm's service and technology paths and the fixture both real-daemon suites share.
 * SetUpTestSuite starts one RealConnman with the three networks; if start reports a reason, the
 * daemon is dropped and every SetUp skips with that reason. Each test gets a fresh BusClient and
 * DaemonView, and TearDown uses them to disconnect and remove any of the three WiFi services the
 * daemon still lists, then prints the daemon's output when the test failed.
 */
#include "FarmConnman.h"

#include <dbus/dbus.h>
#include <glib.h>

#include <iostream>

namespace wifi_test {

const char* const officeKey = "GreenTractor2026";
const char* const wifiTechnology = "/net/connman/technology/wifi";
const char* const ethernetTechnology = "/net/connman/technology/ethernet";
const std::string wired = "/net/connman/service/ethernet_02000000e001_cable";
const std::string office
    = "/net/connman/service/wifi_02000000a001_4661726d2d4f6666696365_managed_psk";
const std::string shed
    = "/net/connman/service/wifi_02000000a001_4d616368696e652d53686564_managed_none";
const std::string hayBarn = "/net/connman/service/wifi_02000000a001_4861792d4261726e_managed_none";

std::unique_ptr<RealConnman> FarmConnmanTest::daemon;
std::string FarmConnmanTest::skipReason;

void FarmConnmanTest::SetUpTestSuite()
{
    daemon = std::make_unique<RealConnman>(
        std::vector<std::string> { std::string("Farm-Office:psk:") + officeKey + ":-4500",
            "Machine-Shed:open::-6000", "Hay-Barn:open::-7000:fails" });
    // start returns "" on success, a human-readable reason otherwise.
    skipReason = daemon->start();
    if (!skipReason.empty())
        daemon.reset();
}

void FarmConnmanTest::TearDownTestSuite() { daemon.reset(); }

void FarmConnmanTest::SetUp()
{
    // GTEST_SKIP returns from SetUp, leaving stranger and view null; TearDown checks the daemon
    // first, so it never touches them then.
    if (daemon == nullptr)
        GTEST_SKIP() << "the real ConnMan daemon cannot run here: " << skipReason;
    stranger = std::make_unique<BusClient>();
    view = std::make_unique<DaemonView>(*stranger);
}

void FarmConnmanTest::TearDown()
{
    if (daemon == nullptr)
        return;
    for (const std::string& path : { office, shed, hayBarn }) {
        // Services without a Name entry are not listed by the daemon and need no cleanup.
        if (DaemonView::of(view->services(), path).count("Name") == 0)
            continue;
        // Both calls are made whatever the first returns, and their replies are discarded.
        for (const char* method : { "Disconnect", "Remove" }) {
            callAndWait(*stranger,
                dbus_message_new_method_call(
                    "net.connman", path.c_str(), "net.connman.Service", method));
        }
    }
    if (HasFailure()) {
        const std::string out = daemon->output();
        // Without the variable only the last 6000 characters are printed, e.g. a 10000-character
        // output is printed from position 4000.
        const size_t keep = g_getenv("DOROVOZEZ_CONNMAND_DEBUG") != nullptr ? out.size() : 6000;
        std::cout << "--- the daemon's side ---\n"
                  << out.substr(out.size() > keep ? out.size() - keep : 0) << "\n";
    }
    view.reset();
    stranger.reset();
}

} // namespace wifi_test
