/*
 * Builds the hidden-network form and keeps its OK button in step with what has been typed. Each
 * value_set from either entry, and each change of the security choice, runs applyOkRule. A change
 * of security first reshapes the key entry: its icon, size, length limit and accepted characters.
 * reset puts the form back to its empty "none" state, and the constructor ends by calling it. OK
 * and Cancel only emit signals, so the owner reads getSsid, getSecurity and getKey.
 */
#include "wifi/CNetworkAddPage.h"

#include "widgets/MethodTrace.h"
#include "wifi/WifiImages.h"
#include "wifi/WifiPageForm.h"
#include "wifi/WifiPageImage.h"

#include <pangomm/fontdescription.h>
#include <qeltoolkit/QelKeyboardMM.h>

namespace dorovozez {
namespace {

constexpr int EntryWidth = 392;
constexpr int EntryHeight = 30;
// 26 hex digits is the longest WEP key the entry takes; 64 is the PSK limit.
constexpr int WepMaxChars = 26;
constexpr int PskMaxChars = 64;
const char* const HexDigits = "0123456789abcdefABCDEF";

} // namespace

CNetworkAddPage::CNetworkAddPage(QelK::QelGeneralMM* context)
    : general(context)
    , nameImage(wifiPixmapPath("name.xpm"))
    , lockImage(wifiPixmapPath("lock_36x36.xpm"))
    , passwordImage(wifiPixmapPath("password_36x36.xpm"))
    , okImage(wifiPixmapPath("ok_36x36.xpm"))
    , cancelImage(wifiPixmapPath("no.xpm"))
    , ssidEntry(context)
    , keyEntry(context)
    , okBtn(context, 48)
    , cancelBtn(context, 48)
{
    MethodTrace trace(general, __PRETTY_FUNCTION__);
    set_size_request(480, 672);

    setWifiImage(general, nameIcon, nameImage);
    put(nameIcon, 10, 70);
    ssidEntry.set_size_request(EntryWidth, EntryHeight);
    ssidEntry.set_width_chars(7);
    ssidEntry.modify_font(Pango::FontDescription("monospace 14"));
    put(ssidEntry, 70, 80);

    setWifiImage(general, lockIcon, lockImage);
    put(lockIcon, 10, 125);
    security.set_size_request(EntryWidth, EntryHeight);
    security.append_text("none");
    security.append_text("wep");
    security.append_text("psk");
    put(security, 70, 125);

    setWifiImage(general, keyIcon, passwordImage);
    put(keyIcon, 10, 170);
    setSecretEntryLook(keyEntry);
    put(keyEntry, 70, 170);

    putOkCancel(*this, okBtn, okImage, cancelBtn, cancelImage, 230);

    // The key image follows the security choice, not show-all.
    keyIcon.set_no_show_all(true);

    // The keyboard of the WiFi pages is known to the window manager by
    // this title.
    QelK::QelKeyboardMM::set_keyboard_title("zozevi_popup");

    ssidEntry.signal_value_set().connect(sigc::mem_fun(*this, &CNetworkAddPage::applyOkRule));
    keyEntry.signal_value_set().connect(sigc::mem_fun(*this, &CNetworkAddPage::applyOkRule));
    security.signal_changed().connect(sigc::mem_fun(*this, &CNetworkAddPage::on_security_changed));
    okBtn.signal_clicked().connect([this](QelK::QelButtonMM*) { okSignal.emit(); });
    cancelBtn.signal_clicked().connect([this](QelK::QelButtonMM*) { cancelSignal.emit(); });

    reset();
}

CNetworkAddPage::~CNetworkAddPage() { MethodTrace trace(general, __PRETTY_FUNCTION__); }

void CNetworkAddPage::reset()
{
    MethodTrace trace(general, __PRETTY_FUNCTION__);
    ssidEntry.set_text("");
    keyEntry.set_text("");
    keyIcon.hide();
    // Setting the choice that is already active raises no change, so "none" runs the handler
    // directly. On first construction no item is active yet, so the else branch sets "none" and
    // the change signal runs the handler.
    if (security.get_active_text() == "none")
        on_security_changed();
    else
        security.set_active_text("none"); // runs on_security_changed
}

void CNetworkAddPage::on_security_changed()
{
    MethodTrace trace(general, __PRETTY_FUNCTION__);
    const std::string choice = security.get_active_text();
    if (choice == "wep" || choice == "psk") {
        keyIcon.show();
        // The key entry is emptied on every switch, so a WEP key never carries over into PSK or
        // the reverse.
        keyEntry.set_text("");
        keyEntry.set_size_request(EntryWidth, EntryHeight);
        if (choice == "wep") {
            keyEntry.set_max_chars(WepMaxChars);
            keyEntry.set_validation_string(HexDigits);
        } else {
            keyEntry.set_max_chars(PskMaxChars);
            keyEntry.disable_validation_string();
        }
    } else {
        keyIcon.hide();
        keyEntry.set_text("");
        // With "none", a zero size request removes the key entry from view instead of hiding it.
        keyEntry.set_size_request(0, 0);
    }
    // The key text was set in code above, which may not raise value_set, so the rule is applied
    // here directly.
    applyOkRule();
}

void CNetworkAddPage::applyOkRule()
{
    MethodTrace trace(general, __PRETTY_FUNCTION__);
    const std::string choice = security.get_active_text();
    const size_t keyLength = keyEntry.get_text().size();
    bool ok = false;
    // An empty SSID keeps OK off under every choice, and so does a choice that matches none of the
    // three. For example, SSID "Lab" with psk and an 8-character key gives ok; with wep and 0
    // digits it stays off.
    if (!ssidEntry.get_text().empty()) {
        if (choice == "none")
            ok = true;
        else if (choice == "wep")
            ok = keyLength >= 1 && keyLength <= WepMaxChars;
        else if (choice == "psk")
            ok = keyLength >= 1 && keyLength <= PskMaxChars;
    }
    okBtn.set_enabled(ok);
}

} // namespace dorovozez
