// Drives the WiFi tab the way the operator does: real taps on the list,
// the buttons and the on-screen keyboard of a WifiConfigGUI shown in a
// window on the test's X server, with its log read back from the sandbox.
#pragma once

#include "wifi/WifiConfigGUI.h"

#include <gtkmm/window.h>
#include <qeltoolkit/QelGeneralMM.h>

#include <memory>
#include <string>
#include <vector>

namespace testing_harness {
class SandboxRoot;
}

namespace QelK {
class QelKbEntryMM;
}

namespace wifi_test {

struct ListRow {
    std::string ssid;
    std::string path;
    std::string color;
};

class WifiTabDriver {
public:
    // Builds the tab in a shown window. The sandbox must have the data.
    explicit WifiTabDriver(testing_harness::SandboxRoot& sandbox,
        const dorovozez::WifiIntervals& intervals = dorovozez::WifiIntervals());
    ~WifiTabDriver();

    dorovozez::WifiConfigGUI& tab() { return *gui; }
    dorovozez::CM_ConnMan& controller() { return gui->controller(); }
    Gtk::Window& window() { return *top; }

    std::vector<ListRow> rows();
    // The row of that name; an empty row when there is none.
    ListRow row(const std::string& ssid);
    bool waitForRow(
        const std::string& ssid, const std::string& color = std::string(), int timeoutMs = 10000);
    // Taps the row's name in the list.
    void tapRow(const std::string& ssid);

    // Taps the entry, types the text on the on-screen keyboard key by key
    // (with shift where needed) and taps the keyboard's OK.
    void typeInto(QelK::QelKbEntryMM& entry, const std::string& text);
    // Types on the open keyboard without OK.
    void typeOnKeyboard(const std::string& text);

    int currentPage();
    std::string log();
    int countInLog(const std::string& text);
    // Waits until the log stops growing for quietMs.
    void waitForQuietLog(int quietMs = 600, int timeoutMs = 10000);
    bool waitForLog(const std::string& text, int timeoutMs = 10000);

    // With DOROVOZEZ_SCREENSHOT_DIR set, a picture of the window there.
    void screenshot(const std::string& name);
    void screenshotOf(Gtk::Window& window, const std::string& name);

private:
    testing_harness::SandboxRoot& sandbox;
    QelK::QelGeneralMM context { false, false };
    std::unique_ptr<Gtk::Window> top;
    std::unique_ptr<dorovozez::WifiConfigGUI> gui;
};

} // namespace wifi_test
