// The real ConnMan daemon for the WiFi tests, on the test's private system
// bus and cut off from the host: connman-netns.sh runs it in PID, network,
// mount and UTS namespaces of its own, with an ethernet interface and a WiFi
// interface served by a fake iwd (both veth pairs to a DHCP server), and its
// state, resolv.conf and sysfs private to it. Everything it started ends
// when the helper ends, and the helper ends with the test process.
//
// Where the machine cannot run it (not root, tools missing, namespaces
// refused), start() gives the reason and nothing is left behind.
#pragma once

#include "harness/ChildProcess.h"

#include <memory>
#include <string>
#include <vector>

namespace wifi_test {

class RealConnman {
public:
    // A WiFi network of the fake iwd: "SSID:open|psk:PASSPHRASE:SIGNAL",
    // SIGNAL in 100 * dBm as iwd gives it.
    explicit RealConnman(std::vector<std::string> networks);
    ~RealConnman(); // stops everything and removes the work directory
    RealConnman(const RealConnman&) = delete;
    RealConnman& operator=(const RealConnman&) = delete;

    // Starts the daemon and waits until it owns "net.connman". "" when it
    // runs, else why it cannot run on this machine.
    std::string start();

    // Stops connmand and starts it again in the same namespaces, keeping its
    // state directory as a restart on the terminal would. Runs the main loop
    // while it waits, so the client under test sees the daemon go and come.
    bool restart();

    // Stops connmand alone, until startConnmand(): net.connman has no owner
    // in between. Both run the main loop while they wait.
    bool stopConnmand();
    bool startConnmand();

    // What connmand, the fake iwd, dnsmasq and the helper have printed.
    std::string output() const;

private:
    void stop();
    bool sendCommand(const std::string& command);

    std::vector<std::string> networks_;
    std::string workDir_;
    std::unique_ptr<testing_harness::ChildProcess> helper_;
    // What the helper has answered so far, by answer.
    bool waitForAnswer(const std::string& answer, int expected);
    int restarts_ = 0;
    int stops_ = 0;
    int starts_ = 0;
};

} // namespace wifi_test
