/*
 * Runs the connman-mirror program against a scripted peer that offers three WiFi services, and
 * checks the text it prints. Farm-Office must come before Machine-Shed, a hidden entry must be
 * marked, and the wifi technology and manager state lines must appear. Unplugging the peer must
 * print a technology-removed line, and SIGTERM must then end the program with status 0.
 */
#include "WifiTestBus.h"
#include "harness/ChildProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

using namespace wifi_test;

#ifndef DOROVOZEZ_CONNMAN_MIRROR
#error "DOROVOZEZ_CONNMAN_MIRROR must name the connman-mirror program"
#endif

TEST(ConnmanMirror, ListsThePeersNetworksInConnmansOrderAndFollowsChanges)
{
    ConnmanPeer peer(scenario({ serviceJson("Farm-Office", "psk", 78, "GreenTractor2026"),
        serviceJson("Machine-Shed", "none", 61),
        serviceJson("Grain-Silo", "psk", 44, "k", true) }));
    testing_harness::ChildProcess mirror({ DOROVOZEZ_CONNMAN_MIRROR });
    // Machine-Shed is awaited because it is the later of the two names, so by then the position
    // check below has both names to compare.
    ASSERT_TRUE(mirror.waitForOutput("Machine-Shed", 15000)) << mirror.output();
    const std::string out = mirror.output();
    const std::string::size_type office = out.find("Farm-Office");
    const std::string::size_type shed = out.find("Machine-Shed");
    ASSERT_NE(office, std::string::npos) << out;
    ASSERT_NE(shed, std::string::npos) << out;
    EXPECT_LT(office, shed);
    EXPECT_NE(out.find("(hidden)"), std::string::npos) << out;
    EXPECT_NE(out.find("technology /net/connman/technology/wifi: wifi powered"), std::string::npos);
    EXPECT_NE(out.find("manager: idle"), std::string::npos);

    peer.unplug();
    EXPECT_TRUE(mirror.waitForOutput("technology removed: /net/connman/technology/wifi", 15000))
        << mirror.output();
    mirror.sendSignal(SIGTERM);
    EXPECT_EQ(mirror.wait(5000), 0);
}
