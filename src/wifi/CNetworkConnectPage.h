// The page on which the operator gives the passphrase of a secured network
// before it is joined: the network's name, the passphrase entry (typed on
// the on-screen keyboard, shown as "*"), OK and Cancel.
//
// It holds the network being joined (service path, passphrase, name) for
// the controller; OK works only once a passphrase has been typed.
#pragma once

#include <gtkmm/fixed.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <qeltoolkit/QelButtonMM.h>
#include <qeltoolkit/QelKbEntryMM.h>
#include <sigc++/signal.h>

#include <string>

namespace QelK {
class QelGeneralMM;
}

namespace dorovozez {

// A network being joined, as the connect page holds it.
struct WifiNetwork {
    std::string path;
    std::string passphrase;
    std::string ssid;
};

class CNetworkConnectPage : public Gtk::Fixed {
public:
    explicit CNetworkConnectPage(QelK::QelGeneralMM* context);
    ~CNetworkConnectPage() override;

    // Stores the network and shows its name.
    void setNetwork(
        const std::string& path, const std::string& passphrase, const std::string& ssid);
    const WifiNetwork& getNetwork() const { return network; }

    void setOkEnabled(bool enabled) { okBtn.set_enabled(enabled); }
    void clearPassphrase() { passphraseEntry.set_text(""); }

    sigc::signal<void> signal_ok() { return okSignal; }
    sigc::signal<void> signal_cancel() { return cancelSignal; }

    // The widgets, for the controller's tests and screenshots.
    QelK::QelKbEntryMM& passphrase() { return passphraseEntry; }
    QelK::QelButtonMM& okButton() { return okBtn; }
    QelK::QelButtonMM& cancelButton() { return cancelBtn; }
    Gtk::Label& ssidLabel() { return ssid; }

private:
    void on_passphrase_set();
    void on_ok_clicked(QelK::QelButtonMM* button);

    QelK::QelGeneralMM* general;
    std::string nameImage;
    std::string passwordImage;
    std::string okImage;
    std::string cancelImage;
    WifiNetwork network;

    Gtk::Image nameIcon;
    Gtk::Label ssid;
    Gtk::Image passwordIcon;
    QelK::QelKbEntryMM passphraseEntry;
    QelK::QelButtonMM okBtn;
    QelK::QelButtonMM cancelBtn;

    sigc::signal<void> okSignal;
    sigc::signal<void> cancelSignal;
};

} // namespace dorovozez
