// The farm both real-daemon suites run against: one connmand for the whole
// suite, with the secured Farm-Office, the open Machine-Shed and the open
// Hay-Barn, whose access point never lets anyone join, behind the fake iwd,
// and the paths ConnMan gives its services.
#pragma once

#include "DaemonView.h"
#include "RealConnman.h"
#include "WifiTestBus.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace wifi_test {

extern const char* const officeKey;
extern const char* const wifiTechnology;
extern const char* const ethernetTechnology;
// ConnMan names services after the interface's MAC address (set by the
// helper), the SSID in hex and the security.
extern const std::string wired;
extern const std::string office;
extern const std::string shed;
extern const std::string hayBarn;

// A test of either suite. The suite shares one daemon; each test gets a
// connection of its own to ask the daemon what it says, and leaves the
// daemon with nothing connected over WiFi and no network remembered.
class FarmConnmanTest : public testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    // Skips the test where the daemon cannot run; a derived SetUp checks
    // IsSkipped() after calling it.
    void SetUp() override;
    // After the client under test has stopped: both networks are forgotten
    // and, when the test failed, the daemon's side is printed (all of it
    // with DOROVOZEZ_CONNMAND_DEBUG set, else its end).
    void TearDown() override;

    static std::unique_ptr<RealConnman> daemon;
    static std::string skipReason;
    std::unique_ptr<BusClient> stranger;
    std::unique_ptr<DaemonView> view;
};

} // namespace wifi_test
