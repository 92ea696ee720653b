// The page on which the operator adds a hidden network by hand: its name
// (SSID), its security ("none", "wep" or "psk") and its key, each typed on
// the on-screen keyboard, then OK or Cancel.
//
// The key entry follows the security: none takes no key, wep takes up to
// 26 hexadecimal digits, psk up to 64 characters of any kind; switching
// the security empties the key. OK works only when the name and, where one
// is needed, the key fit those rules.
#pragma once

#include <gtkmm/comboboxtext.h>
#include <gtkmm/fixed.h>
#include <gtkmm/image.h>
#include <qeltoolkit/QelButtonMM.h>
#include <qeltoolkit/QelKbEntryMM.h>
#include <sigc++/signal.h>

#include <string>

namespace QelK {
class QelGeneralMM;
}

namespace dorovozez {

class CNetworkAddPage : public Gtk::Fixed {
public:
    explicit CNetworkAddPage(QelK::QelGeneralMM* context);
    ~CNetworkAddPage() override;

    // Both entries empty, no key image, security "none".
    void reset();

    std::string getSsid() const { return ssidEntry.get_text(); }
    std::string getKey() const { return keyEntry.get_text(); }
    std::string getSecurity() const { return security.get_active_text(); }

    sigc::signal<void> signal_ok() { return okSignal; }
    sigc::signal<void> signal_cancel() { return cancelSignal; }

    // The widgets, for tests and screenshots.
    QelK::QelKbEntryMM& ssid() { return ssidEntry; }
    QelK::QelKbEntryMM& key() { return keyEntry; }
    Gtk::ComboBoxText& securityChoice() { return security; }
    Gtk::Image& keyImage() { return keyIcon; }
    QelK::QelButtonMM& okButton() { return okBtn; }
    QelK::QelButtonMM& cancelButton() { return cancelBtn; }

private:
    void on_security_changed();
    void applyOkRule();

    QelK::QelGeneralMM* general;
    std::string nameImage;
    std::string lockImage;
    std::string passwordImage;
    std::string okImage;
    std::string cancelImage;

    Gtk::Image nameIcon;
    QelK::QelKbEntryMM ssidEntry;
    Gtk::Image lockIcon;
    Gtk::ComboBoxText security;
    Gtk::Image keyIcon;
    QelK::QelKbEntryMM keyEntry;
    QelK::QelButtonMM okBtn;
    QelK::QelButtonMM cancelBtn;

    sigc::signal<void> okSignal;
    sigc::signal<void> cancelSignal;
};

} // namespace dorovozez
