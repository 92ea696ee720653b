// The WiFi tab's home page: the list of networks in range, the scan, add
// and remove buttons, a spinner while something is under way, a status
// line, the IP address, subnet mask and gateway of the connected network,
// and the status icon that shows the connection at a glance.
//
// It holds no WiFi logic: the controller (CM_ConnMan) gives it the list
// model, sets up the list's columns and drives it through the setters.
#pragma once

#include <gtkmm/fixed.h>
#include <gtkmm/frame.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinner.h>
#include <gtkmm/treeview.h>
#include <qeltoolkit/QelButtonMM.h>
#include <sigc++/signal.h>

#include <gtk/gtk.h>

#include <string>

namespace QelK {
class QelGeneralMM;
}

namespace dorovozez {

class CHomePage : public Gtk::Fixed {
public:
    // What the status icon shows.
    enum StatusIconState {
        StatusNone = 0,
        StatusDiagnostics = 1,
        StatusNoNetwork = 2,
        StatusSignal0 = 3, // to StatusSignal0 + 4 for the strongest signal
    };

    explicit CHomePage(QelK::QelGeneralMM* context);
    ~CHomePage() override;

    Gtk::TreeView& getTreeView() { return treeView; }
    void setModel(const Glib::RefPtr<Gtk::TreeModel>& model);

    // Hiding also empties the three values.
    void showIpLabels();
    void hideIpLabels();
    void setIpTexts(
        const std::string& address, const std::string& netmask, const std::string& gateway);

    // Scan and add on, remove off: an adapter is there.
    void enableScanAndAdd();
    void setRemoveEnabled(bool enabled);
    void disableAllButtons();

    // Starting also shows the spinner, stopping also hides it.
    void startSpinner();
    void stopSpinner();

    void setStatusText(const std::string& text);
    void hideStatus();

    void setSelectionMode(Gtk::SelectionMode mode);

    void setStatusIconState(int state);
    int getStatusIconState() const { return statusIconState; }

    sigc::signal<void> signal_scan() { return scanSignal; }
    sigc::signal<void> signal_add() { return addSignal; }
    sigc::signal<void> signal_remove() { return removeSignal; }

    // The widgets, for the controller's tests and screenshots.
    QelK::QelButtonMM& scanButton() { return scanBtn; }
    QelK::QelButtonMM& addButton() { return addBtn; }
    QelK::QelButtonMM& removeButton() { return removeBtn; }
    Gtk::Spinner& spinner() { return spinnerWidget; }
    Gtk::Label& statusLabel() { return status; }
    Gtk::Label& addressLabel() { return addressValue; }
    Gtk::Label& netmaskLabel() { return netmaskValue; }
    Gtk::Label& gatewayLabel() { return gatewayValue; }
    Gtk::Label& addressCaptionLabel() { return addressCaption; }
    GtkStatusIcon* statusIcon() const { return icon; }

private:
    void on_scan_clicked(QelK::QelButtonMM* button);

    QelK::QelGeneralMM* general;
    std::string scanImage;
    std::string addImage;
    std::string removeImage;
    std::string statusImages[8];

    Gtk::Frame frame;
    Gtk::ScrolledWindow scrolled;
    Gtk::TreeView treeView;
    QelK::QelButtonMM scanBtn;
    Gtk::Spinner spinnerWidget;
    QelK::QelButtonMM addBtn;
    QelK::QelButtonMM removeBtn;
    Gtk::Label status;
    Gtk::Label addressCaption;
    Gtk::Label netmaskCaption;
    Gtk::Label gatewayCaption;
    Gtk::Label addressValue;
    Gtk::Label netmaskValue;
    Gtk::Label gatewayValue;

    GtkStatusIcon* icon = nullptr;
    int statusIconState = StatusNone;

    sigc::signal<void> scanSignal;
    sigc::signal<void> addSignal;
    sigc::signal<void> removeSignal;
};

} // namespace dorovozez
