/*
 * Builds the VT settings page. Each widget is loaded from the VtConfig store, placed at a fixed
 * position, and then connected to a handler that knows its UT index. Each handler writes one key
 * through storeUtSetting, which saves the whole store and, on failure, puts back the previous text
 * and reloads that UT's rows. While rows are reloaded, the showingStore flag mutes the broadcast
 * handler. After a saved address or number change, the restart question appears, and its button 1
 * syncs the disks and restarts the system.
 */
#include "terminal/SettingsGUI.h"

#include "system/SystemRestart.h"
#include "vtconfig/VtConfig.h"
#include "widgets/MethodTrace.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <sstream>

namespace dorovozez {
namespace {

// Allowed source addresses, both ends included. A stored value outside them is clamped when shown.
constexpr int SaMin = 38;
constexpr int SaMax = 253;
// UT numbers as shown on the page. The store holds one less, so 0 to 31.
constexpr int NumberMin = 1;
constexpr int NumberMax = 32;

// A UT value of the store as a number; nullopt for text that is none or
// that 64 bits cannot hold. Read as 64 bits whatever `long` is, so that a
// value shows alike on the 32-bit terminal and on a 64-bit machine.
std::optional<std::int64_t> storedNumber(const std::string& text)
{
    // Extraction skips leading whitespace and stops at the first character that is not a digit, so
    // "42abc" gives 42. Empty text, "abc" or a value past 64 bits sets failbit.
    std::istringstream in(text);
    std::int64_t number = 0;
    if (!(in >> number))
        return std::nullopt;
    return number;
}

// A stored value held to a row's limits before any arithmetic, so that no
// value of the file, however large, overflows.
int withinLimits(std::int64_t number, int lowest, int highest)
{
    // Clamping happens in 64 bits before the narrowing cast, so the cast never truncates. For an
    // SA row, a stored 1000 shows as 253 and -5 shows as 38.
    return static_cast<int>(std::clamp<std::int64_t>(number, lowest, highest));
}

} // namespace

SettingsGUI::SettingsGUI(QelK::QelGeneralMM* general_, GdkPixmap**, GdkPixmap**, GdkPixmap**,
    GdkPixmap**, GdkPixmap**, GdkPixmap**, GdkPixmap**, GdkPixmap**, VTCONF::VtConfig* vtConfig_,
    int, int enableIpAddress, unsigned ipRefreshMs)
    : general(general_)
    , canTerm(general_)
    , network(general_, enableIpAddress, ipRefreshMs)
    , ut0Broadcast(general_)
    , ut1Broadcast(general_)
    , ut0Sa(general_, 0, SaMin, SaMax, "UT0 SA")
    , ut1Sa(general_, 0, SaMin, SaMax, "UT1 SA")
    , ut0Number(general_, 1, NumberMin, NumberMax, "UT0 Number")
    , ut1Number(general_, 2, NumberMin, NumberMax, "UT1 Number")
    , resetWizard(general_)
    , enableEcu(general_)
    , clearPools(general_)
    , restartBox(general_, nullptr, QelK::QelMessageBoxMM::MODE_QUESTION, 350, 250)
    , vtConfig(vtConfig_)
    , saveFailedBox(general_, nullptr, QelK::QelMessageBoxMM::MODE_INFORMATION, 400, 220)
{
    MethodTrace trace(general,
        "SettingsGUI::SettingsGUI(QelK::QelGeneralMM*, GdkPixmap**, GdkPixmap**, GdkPixmap**, "
        "GdkPixmap**, GdkPixmap**, GdkPixmap**, GdkPixmap**, GdkPixmap**, VTCONF::VtConfig*, int, "
        "int, unsigned)");
    separatorTop.set_size_request(493, 5);
    separatorBottom.set_size_request(493, 5);
    ut0Broadcast.setText("UT0 Broadcast Time");
    ut1Broadcast.setText("UT1 Broadcast Time");

    restartBox.set_title("messageboxRestart");
    restartBox.set_label("Changes are applied\nafter reboot!\n\nDo you want to\nshutdown now?", 10);
    saveFailedBox.set_title("messageboxSaveFailed");
    saveFailedBox.set_label("The settings could not be saved.\nPlease try again.");

    // This runs before the handlers are connected below, so loading the stored values at
    // construction cannot trigger a store write.
    showUtSettings(0);
    showUtSettings(1);

    put(canTerm, 10, 10);
    put(separatorTop, 8, 78);
    put(ut0Broadcast, 10, 100);
    put(ut1Broadcast, 10, 145);
    put(ut0Sa, 10, 200);
    put(ut1Sa, 10, 253);
    put(ut0Number, 10, 306);
    put(ut1Number, 10, 359);
    put(separatorBottom, 8, 481);
    put(resetWizard, 10, 503);
    put(enableEcu, 10, 556);
    put(clearPools, 10, 609);
    // With 0 the network widget is still built but never put on the page. isNetworkShown reports
    // this through the widget's missing parent.
    if (enableIpAddress != 0)
        put(network, 10, 670);

    // Each lambda captures ut by value, so the same handler methods serve both UT rows.
    for (int ut = 0; ut < 2; ++ut) {
        getBroadcastBox(ut).getCheckButton().signal_clicked().connect(
            [this, ut] { on_broadcast_clicked(ut); });
        getSaWidget(ut).signal_value_entered().connect(
            [this, ut](int value) { on_sa_entered(ut, value); });
        getNumberWidget(ut).signal_value_entered().connect(
            [this, ut](int value) { on_number_entered(ut, value); });
        // The numpad asks this before it accepts a number. The handler can only veto, by setting
        // accept to false.
        getNumberWidget(ut).signal_check_value().connect(
            [this, ut](int value, bool& accept) { on_number_check(ut, value, accept); });
    }
    restartBox.signal_clicked().connect(sigc::mem_fun(*this, &SettingsGUI::on_restart_clicked));
    saveFailedBox.signal_clicked().connect([this](int) { saveFailedBox.hide(); });
}

SettingsGUI::~SettingsGUI() = default;

void SettingsGUI::showUtSettings(int ut)
{
    showingStore = true;
    // Only the exact text "true" checks the box. Any other text, including the empty text of a
    // missing key, leaves it unchecked.
    getBroadcastBox(ut).setChecked(vtConfig->getUtSetting(ut, VTCONF::SendTime) == "true");

    const std::optional<std::int64_t> address
        = storedNumber(vtConfig->getUtSetting(ut, VTCONF::VTAddr));
    // A missing key reads as empty text, which also fails to convert and is reported here.
    if (!address)
        std::fprintf(stderr, "cannot convert string to int\n");
    // A value that is no number shows as the lowest one allowed.
    getSaWidget(ut).setValue(address ? withinLimits(*address, SaMin, SaMax) : SaMin);

    // The file holds the function instance, the row shows the UT number:
    // one more.
    const std::optional<std::int64_t> instance
        = storedNumber(vtConfig->getUtSetting(ut, VTCONF::VTFuncInst));
    if (!instance)
        std::fprintf(stderr, "cannot convert string to int\n");
    // A stored 4 shows as UT number 5, a stored 99 is clamped to 31 and shows as 32, and a
    // negative value shows as 1.
    getNumberWidget(ut).setValue(
        instance ? withinLimits(*instance, NumberMin - 1, NumberMax - 1) + 1 : NumberMin);
    showingStore = false;
}

void SettingsGUI::setParentWindow(Gtk::Window* _parentWindow)
{
    MethodTrace trace(general, "void SettingsGUI::setParentWindow(Gtk::Window*)");
    std::printf("SettingsGUI::setParentWindow\n");
    parentWindow = _parentWindow;
    // Only the four numeric rows, the object-pool widget and the two message boxes are given the
    // window.
    ut0Sa.setParentWindow(parentWindow);
    ut1Sa.setParentWindow(parentWindow);
    ut0Number.setParentWindow(parentWindow);
    ut1Number.setParentWindow(parentWindow);
    clearPools.setParentWindow(parentWindow);
    restartBox.setParentWindow(parentWindow);
    saveFailedBox.setParentWindow(parentWindow);
}

void SettingsGUI::hideDialogs()
{
    MethodTrace trace(general, "void SettingsGUI::hideDialogs()");
    clearPools.hideDialog();
    restartBox.hide();
    saveFailedBox.hide();
}

bool SettingsGUI::storeUtSetting(int ut, int key, const std::string& text)
{
    // The old text is read before the change so it can be put back. A key the store lacked comes
    // back as empty text and is restored as empty text.
    const std::string previous = vtConfig->getUtSetting(ut, key);
    vtConfig->setUtSetting(ut, key, text);
    const int result = vtConfig->save();
    if (result == VTCONF::VtConfig::SaveOk)
        return true;
    // utGroups and utKeys are indexed directly, so ut must be 0 or 1 and key one of the VTCONF key
    // constants. Any result other than SaveWriteFailed is reported as a rename failure.
    std::fprintf(stderr, "WARNING: VT settings page: %s/%s was not saved (%s)\n",
        VTCONF::utGroups[ut], VTCONF::utKeys[key],
        result == VTCONF::VtConfig::SaveWriteFailed ? "write failed" : "rename failed");
    // What the page shows and the store holds stays what the file holds.
    vtConfig->setUtSetting(ut, key, previous);
    // Reloads the whole UT from the restored store, with the broadcast handler muted, so the rows
    // stop showing the rejected value.
    showUtSettings(ut);
    saveFailedBox.show();
    return false;
}

void SettingsGUI::on_broadcast_clicked(int ut)
{
    MethodTrace trace(general, "void SettingsGUI::on_broadcast_clicked(int)");
    // Ignores clicks caused by showUtSettings itself, so restoring a failed broadcast value does
    // not trigger another save.
    if (showingStore)
        return;
    storeUtSetting(ut, VTCONF::SendTime, getBroadcastBox(ut).isChecked() ? "true" : "false");
}

void SettingsGUI::on_sa_entered(int ut, int value)
{
    MethodTrace trace(general, "void SettingsGUI::on_sa_entered(int, int)");
    // A restart is offered only after a successful save. The file system buffers are synced before
    // the operator can cut power.
    if (!storeUtSetting(ut, VTCONF::VTAddr, std::to_string(value)))
        return;
    ::sync();
    restartBox.show();
}

void SettingsGUI::on_number_entered(int ut, int value)
{
    MethodTrace trace(general, "void SettingsGUI::on_number_entered(int, int)");
    // UT number 5 is stored as instance 4. A value of 0 or less is stored as 0.
    if (!storeUtSetting(ut, VTCONF::VTFuncInst, std::to_string(value > 0 ? value - 1 : 0)))
        return;
    ::sync();
    restartBox.show();
}

void SettingsGUI::on_number_check(int ut, int value, bool& accept)
{
    // Only the other UT is checked, so re-entering this UT's own current number is accepted.
    const int other = ut == 0 ? 1 : 0;
    const std::optional<std::int64_t> instance
        = storedNumber(vtConfig->getUtSetting(other, VTCONF::VTFuncInst));
    // Compared as instances, so that no stored value is added to.
    if (instance && *instance == std::int64_t { value } - 1)
        accept = false;
}

void SettingsGUI::on_restart_clicked(int button)
{
    MethodTrace trace(general, "void SettingsGUI::on_restart_clicked(int)");
    // Button 0 only closes the question, button 1 syncs and restarts, and any other index does
    // nothing.
    if (button == 0) {
        restartBox.hide();
    } else if (button == 1) {
        ::sync();
        restartSystem();
    }
}

} // namespace dorovozez
