// The VT settings page (tab 6): the ISOBUS settings of the terminal's two
// user terminals and the terminal's option widgets.
//
// For UT 0 and UT 1 the operator sets whether the UT broadcasts the time,
// its source address (38-253) and its UT number (1-32; the store keeps the
// function instance, one less). Each change goes into the VT configuration
// store and its file at once. The VT application reads address and number
// only when it starts, so after either the page offers to restart the
// terminal. Two UTs may not have the same number: the numpad refuses a
// number the other UT already has.
//
// A save that fails is reported on standard error and in a message box,
// the change is taken back in the store and on the page, and no restart is
// offered for it. Below the UT settings: the CAN termination switch at the
// top, and the start-up wizard, TECU and object-pool widgets and (when
// enabled) the IP address at the bottom.
//
// The store and the toolkit context are borrowed and must outlive the page.
#pragma once

#include "terminal/CanTermWidget.h"
#include "terminal/CheckBoxWidget.h"
#include "terminal/ClearObjectPoolWidget.h"
#include "terminal/EnableQelecuWidget.h"
#include "terminal/NetworkSettingWidget.h"
#include "terminal/ResetWexWizardWidget.h"
#include "widgets/NumericWidget.h"

#include <gdk/gdk.h>
#include <gtkmm/fixed.h>
#include <gtkmm/separator.h>
#include <gtkmm/window.h>
#include <qeltoolkit/QelMessageBoxMM.h>

#include <string>

namespace QelK {
class QelGeneralMM;
}

namespace VTCONF {
class VtConfig;
}

namespace dorovozez {

class SettingsGUI : public Gtk::Fixed {
public:
    // The eight image arrays and newUnitScreen belong to the start-up's
    // common page arguments; this page shows no lists and ignores them.
    // enableIpAddress 0 leaves the IP address off the page; ipRefreshMs goes
    // to the IP address line unchanged.
    SettingsGUI(QelK::QelGeneralMM* general, GdkPixmap** unitSystemImages,
        GdkPixmap** unitSystemSelectedImages, GdkPixmap** decimalImages,
        GdkPixmap** decimalSelectedImages, GdkPixmap** timeImages, GdkPixmap** timeSelectedImages,
        GdkPixmap** dateImages, GdkPixmap** dateSelectedImages, VTCONF::VtConfig* vtConfig,
        int newUnitScreen, int enableIpAddress,
        unsigned ipRefreshMs = NetworkSettingWidget::RefreshMs);
    ~SettingsGUI() override;
    SettingsGUI(const SettingsGUI&) = delete;
    SettingsGUI& operator=(const SettingsGUI&) = delete;

    // The window the numpad and the message boxes open over.
    void setParentWindow(Gtk::Window* _parentWindow);
    // Hides the restart question, the object-pool question and the save
    // failure box (the close request of other programs).
    void hideDialogs();

    // The parts, for tests and layout checks; ut is 0 or 1.
    CheckBoxWidget& getBroadcastBox(int ut) { return ut == 0 ? ut0Broadcast : ut1Broadcast; }
    NumericWidget& getSaWidget(int ut) { return ut == 0 ? ut0Sa : ut1Sa; }
    NumericWidget& getNumberWidget(int ut) { return ut == 0 ? ut0Number : ut1Number; }
    CanTermWidget& getCanTerm() { return canTerm; }
    NetworkSettingWidget& getNetwork() { return network; }
    bool isNetworkShown() const { return network.get_parent() != nullptr; }
    ResetWexWizardWidget& getResetWizard() { return resetWizard; }
    EnableQelecuWidget& getEnableEcu() { return enableEcu; }
    ClearObjectPoolWidget& getClearPools() { return clearPools; }
    QelK::QelMessageBoxMM& getRestartBox() { return restartBox; }
    QelK::QelMessageBoxMM& getSaveFailedBox() { return saveFailedBox; }

protected:
    void on_broadcast_clicked(int ut);
    void on_sa_entered(int ut, int value);
    void on_number_entered(int ut, int value);
    void on_number_check(int ut, int value, bool& accept);
    void on_restart_clicked(int button);

private:
    // Shows what the store holds for one UT.
    void showUtSettings(int ut);
    // Stores and saves one UT setting; on failure takes it back, reports
    // it and returns false.
    bool storeUtSetting(int ut, int key, const std::string& text);

    QelK::QelGeneralMM* general;
    CanTermWidget canTerm;
    NetworkSettingWidget network;
    Gtk::HSeparator separatorTop;
    Gtk::HSeparator separatorBottom;
    Gtk::Window* parentWindow = nullptr;
    CheckBoxWidget ut0Broadcast;
    CheckBoxWidget ut1Broadcast;
    NumericWidget ut0Sa;
    NumericWidget ut1Sa;
    NumericWidget ut0Number;
    NumericWidget ut1Number;
    ResetWexWizardWidget resetWizard;
    EnableQelecuWidget enableEcu;
    ClearObjectPoolWidget clearPools;
    QelK::QelMessageBoxMM restartBox;
    VTCONF::VtConfig* vtConfig;
    QelK::QelMessageBoxMM saveFailedBox;
    // Set while the page itself sets the boxes: no store write then.
    bool showingStore = false;
};

} // namespace dorovozez
