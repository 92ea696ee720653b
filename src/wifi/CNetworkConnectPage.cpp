/*
 * Builds the passphrase form for joining a secured network. The controller stores the network with
 * setNetwork, which also shows its name. OK is enabled only while the passphrase entry holds text.
 * Pressing OK copies the typed text into the stored network before okSignal is emitted, so the
 * owner reads it back with getNetwork.
 */
#include "wifi/CNetworkConnectPage.h"

#include "widgets/MethodTrace.h"
#include "wifi/WifiImages.h"
#include "wifi/WifiPageForm.h"
#include "wifi/WifiPageImage.h"

#include <gdkmm/color.h>
#include <pangomm/fontdescription.h>

namespace dorovozez {

CNetworkConnectPage::CNetworkConnectPage(QelK::QelGeneralMM* context)
    : general(context)
    , nameImage(wifiPixmapPath("name.xpm"))
    , passwordImage(wifiPixmapPath("password_36x36.xpm"))
    , okImage(wifiPixmapPath("ok_36x36.xpm"))
    , cancelImage(wifiPixmapPath("no.xpm"))
    , passphraseEntry(context)
    , okBtn(context, 48)
    , cancelBtn(context, 48)
{
    MethodTrace trace(general, __PRETTY_FUNCTION__);
    set_size_request(480, 672);

    setWifiImage(general, nameIcon, nameImage);
    put(nameIcon, 10, 70);
    ssid.modify_font(Pango::FontDescription("monospace 14"));
    ssid.modify_fg(Gtk::STATE_NORMAL, Gdk::Color("white"));
    put(ssid, 70, 70);

    setWifiImage(general, passwordIcon, passwordImage);
    put(passwordIcon, 10, 125);
    passphraseEntry.set_size_request(392, 30);
    // 64 characters, matching the PSK limit of the add page.
    passphraseEntry.set_max_chars(64);
    setSecretEntryLook(passphraseEntry);
    put(passphraseEntry, 70, 125);

    putOkCancel(*this, okBtn, okImage, cancelBtn, cancelImage, 250);

    passphraseEntry.signal_value_set().connect(
        sigc::mem_fun(*this, &CNetworkConnectPage::on_passphrase_set));
    okBtn.signal_clicked().connect(sigc::mem_fun(*this, &CNetworkConnectPage::on_ok_clicked));
    cancelBtn.signal_clicked().connect([this](QelK::QelButtonMM*) { cancelSignal.emit(); });
}

CNetworkConnectPage::~CNetworkConnectPage() { MethodTrace trace(general, __PRETTY_FUNCTION__); }

void CNetworkConnectPage::setNetwork(
    const std::string& path, const std::string& passphrase, const std::string& name)
{
    MethodTrace trace(general, __PRETTY_FUNCTION__);
    // The entry and the OK state are left untouched here; the owner clears them with
    // clearPassphrase and setOkEnabled.
    network.path = path;
    network.passphrase = passphrase;
    network.ssid = name;
    ssid.set_text(name);
}

void CNetworkConnectPage::on_passphrase_set()
{
    MethodTrace trace(general, __PRETTY_FUNCTION__);
    // Runs on each value_set, so erasing the passphrase turns OK off again.
    okBtn.set_enabled(!passphraseEntry.get_text().empty());
}

void CNetworkConnectPage::on_ok_clicked(QelK::QelButtonMM*)
{
    MethodTrace trace(general, __PRETTY_FUNCTION__);
    // This overwrites the passphrase given to setNetwork, so by the time okSignal's listeners run,
    // getNetwork holds what was typed.
    network.passphrase = passphraseEntry.get_text();
    okSignal.emit();
}

} // namespace dorovozez
