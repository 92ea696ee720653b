/*
 * Builds a WifiConfigGUI in a real top-level window and gives tests helpers that act as the
 * operator would. Tests can read the controller's list store, tap rows and keyboard keys with
 * synthetic input, and read the log file back from the sandbox. Every wait runs the GLib main
 * loop, so the controller's timers and bus traffic keep moving while a test waits. The destructor
 * shuts down IPC, then the tab, then the window, then the keyboard singleton, in that order.
 */
#include "WifiTabDriver.h"

#include "harness/MainLoop.h"
#include "harness/SandboxRoot.h"
#include "harness/Screenshot.h"
#include "harness/XInput.h"
#include "wifi/CHomePage.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <qeltoolkit/QelKbEntryMM.h>
#include <qeltoolkit/QelKeyboardMM.h>
#include <vqelipc/VQelIPC.h>

#include <stdexcept>

namespace wifi_test {

using testing_harness::runMainLoopFor;
using testing_harness::runMainLoopUntil;

WifiTabDriver::WifiTabDriver(
    testing_harness::SandboxRoot& sandboxRoot, const dorovozez::WifiIntervals& intervals)
    : sandbox(sandboxRoot)
{
    // Creates the sandbox's /tmp, where log() later looks for /tmp/zozevi.log.
    sandbox.makeDirectory("/tmp");
    top = std::make_unique<Gtk::Window>();
    top->set_title("dorovozez");
    top->move(0, 0);
    // As roomy as the main window's page area: the controller sits beside
    // and below the tab's own 480 x 672, as it does on the terminal.
    top->set_size_request(640, 800);
    top->modify_bg(Gtk::STATE_NORMAL, Gdk::Color("black"));
    // The tab uses the driver's own context, which has tracing off.
    gui = std::make_unique<dorovozez::WifiConfigGUI>(1, nullptr, &context, intervals);
    top->add(*gui);
    top->show_all();
    // Throws if the window is not mapped within 5 s. Otherwise it runs the loop another 100 ms so
    // work queued during startup can run before the first test step.
    if (!runMainLoopUntil([this] { return top->is_mapped(); }, 5000))
        throw std::runtime_error("the WiFi tab's window did not show");
    runMainLoopFor(100);
}

WifiTabDriver::~WifiTabDriver()
{
    // No close request may reach the controller while it goes.
    VQelIPCExit();
    // The tab goes before the window that holds it. The keyboard singleton is destroyed only after
    // the tab, and the short loop run afterwards lets any callbacks still pending run.
    gui.reset();
    top.reset();
    QelK::QelKeyboardMM::destroy_instance();
    runMainLoopFor(50);
}

// Returns a fresh copy of the list store's rows in display order, with the name, service path and
// colour columns as strings.
std::vector<ListRow> WifiTabDriver::rows()
{
    std::vector<ListRow> result;
    const dorovozez::CWiFiListModel& columns = controller().listColumns();
    for (const Gtk::TreeModel::Row& row : controller().listStore()->children()) {
        result.push_back(ListRow { Glib::ustring(row[columns.ssid]),
            Glib::ustring(row[columns.path]), Glib::ustring(row[columns.color]) });
    }
    return result;
}

ListRow WifiTabDriver::row(const std::string& ssid)
{
    // Returns the first row with that name, so if two rows share a name, the second is never
    // returned.
    for (const ListRow& candidate : rows()) {
        if (candidate.ssid == ssid)
            return candidate;
    }
    return ListRow {};
}

// An empty colour accepts a row of any colour. The condition reads the store again on every check,
// so the row can appear or change colour while the loop runs.
bool WifiTabDriver::waitForRow(const std::string& ssid, const std::string& color, int timeoutMs)
{
    return runMainLoopUntil(
        [&] {
            const ListRow found = row(ssid);
            return found.ssid == ssid && (color.empty() || found.color == color);
        },
        timeoutMs);
}

// Walks the store, counting up to the matching row. It scrolls to the row first and runs the loop
// so the row's cell area is laid out. It then clicks 20 px into the first column's cell at its
// vertical middle, converting bin-window coordinates to widget coordinates for clickWidgetAt.
void WifiTabDriver::tapRow(const std::string& ssid)
{
    Gtk::TreeView& view = controller().homePage().getTreeView();
    const auto children = controller().listStore()->children();
    int index = 0;
    for (auto it = children.begin(); it != children.end(); ++it, ++index) {
        if (Glib::ustring((*it)[controller().listColumns().ssid]) != ssid)
            continue;
        Gtk::TreeModel::Path path(it);
        view.scroll_to_row(path);
        runMainLoopFor(100);
        Gdk::Rectangle cell;
        view.get_cell_area(path, *view.get_column(0), cell);
        int x = 0, y = 0;
        view.convert_bin_window_to_widget_coords(
            cell.get_x() + 20, cell.get_y() + cell.get_height() / 2, x, y);
        testing_harness::clickWidgetAt(view, x, y);
        runMainLoopFor(50);
        return;
    }
    // A missing row is a non-fatal failure, so the test keeps running.
    ADD_FAILURE() << "no row " << ssid << " to tap";
}

// Requires the keyboard that the entry opened to be mapped within 3 s. For each character it
// presses shift only when the keyboard's shift state differs from what the key needs. A failing
// ASSERT returns early and leaves the rest of the text untyped.
void WifiTabDriver::typeOnKeyboard(const std::string& text)
{
    QelK::QelKeyboardMM* keyboard = QelK::QelKeyboardMM::instance(nullptr, false);
    ASSERT_NE(keyboard, nullptr);
    ASSERT_TRUE(runMainLoopUntil([keyboard] { return keyboard->is_mapped(); }, 3000))
        << "the keyboard did not show";
    for (char c : text) {
        bool needsShift = false;
        QelK::QelButtonMM2* key = keyboard->get_key_for(c, &needsShift);
        ASSERT_NE(key, nullptr) << "no key for " << c;
        if (needsShift != keyboard->get_shift())
            testing_harness::clickWidget(keyboard->get_special_key(QelK::QelKeyboardMM::KeyShift));
        testing_harness::clickWidget(*key);
    }
}

// Tapping the entry is what brings up the keyboard that typeOnKeyboard waits for. After OK, it
// waits up to 3 s for the keyboard to hide, but it does not check whether it did.
void WifiTabDriver::typeInto(QelK::QelKbEntryMM& entry, const std::string& text)
{
    testing_harness::clickWidget(entry);
    typeOnKeyboard(text);
    QelK::QelKeyboardMM* keyboard = QelK::QelKeyboardMM::instance(nullptr, false);
    ASSERT_NE(keyboard, nullptr);
    testing_harness::clickWidget(keyboard->get_special_key(QelK::QelKeyboardMM::KeyOk));
    runMainLoopUntil([keyboard] { return !keyboard->is_mapped(); }, 3000);
}

int WifiTabDriver::currentPage() { return controller().notebook().get_current_page(); }

// Returns an empty string while the log file does not exist yet.
std::string WifiTabDriver::log()
{
    return sandbox.exists("/tmp/zozevi.log") ? sandbox.readFile("/tmp/zozevi.log") : std::string();
}

// Each search starts after the end of the previous match, so matches never overlap: "aa" in "aaaa"
// counts 2.
int WifiTabDriver::countInLog(const std::string& text)
{
    const std::string all = log();
    int count = 0;
    for (std::string::size_type at = all.find(text); at != std::string::npos;
         at = all.find(text, at + text.size()))
        ++count;
    return count;
}

// Times come from g_get_monotonic_time in microseconds, so both limits are multiplied by 1000. The
// log is checked every 50 ms of loop time, and any growth restarts the quiet timer. At the
// deadline it returns without reporting a failure.
void WifiTabDriver::waitForQuietLog(int quietMs, int timeoutMs)
{
    const gint64 deadline = g_get_monotonic_time() + gint64(timeoutMs) * 1000;
    std::string::size_type size = log().size();
    gint64 stableSince = g_get_monotonic_time();
    while (g_get_monotonic_time() < deadline) {
        runMainLoopFor(50);
        const std::string::size_type now = log().size();
        if (now != size) {
            size = now;
            stableSince = g_get_monotonic_time();
        } else if (g_get_monotonic_time() - stableSince >= gint64(quietMs) * 1000) {
            return;
        }
    }
}

// Reads the whole log again on every check.
bool WifiTabDriver::waitForLog(const std::string& text, int timeoutMs)
{
    return runMainLoopUntil([&] { return log().find(text) != std::string::npos; }, timeoutMs);
}

void WifiTabDriver::screenshot(const std::string& name) { screenshotOf(*top, name); }

void WifiTabDriver::screenshotOf(Gtk::Window& window, const std::string& name)
{
    // Fails without stopping the test when keepScreenshot returns false. The file name gets a
    // "wifi-" prefix.
    EXPECT_TRUE(testing_harness::keepScreenshot(window, "wifi-" + name)) << name;
}

} // namespace wifi_test
