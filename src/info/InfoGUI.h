// The info tab: the standards foundation's AEF logo, the product logo, the
// software version, the MAC address of the wired interface and, for the
// brands that have one, the web address of the maker's shop. When licence
// notices are enabled ("--copyright-enabled") a button opens the licence
// viewer, which loads its text on the first opening and keeps it for the
// life of the page.
//
// Everything is read once, when the page is built; the page never
// refreshes. The page owns the viewer; start-up gives it the main window as
// parent (setParentWindow) and asks it to hide the viewer when other
// programs ask for the windows to close (hidePopup).
#pragma once

#include "info/CopyrightNoticeWidget.h"
#include "system/Brand.h"

#include <qeltoolkit/QelButtonMM2.h>

#include <gdk/gdk.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/fixed.h>
#include <gtkmm/label.h>

#include <memory>

namespace QelK {
class QelGeneralMM;
}

namespace dorovozez {

class InfoGUI : public Gtk::Fixed {
public:
    // general: the toolkit context; without one the page makes its own.
    // copyrightEnabled, copyrightSize: "--copyright-enabled" and
    // "--copyright-size". versionInfo: "--enable-versioninfo", which chooses
    // the product logo and, with the brand, the version text; the brand also
    // chooses the shop address.
    InfoGUI(QelK::QelGeneralMM* general, int copyrightEnabled, int copyrightSize, int versionInfo,
        Brand brand);
    ~InfoGUI() override;
    InfoGUI(const InfoGUI&) = delete;
    InfoGUI& operator=(const InfoGUI&) = delete;

    // Forwarded to the licence viewer.
    void setParentWindow(Gtk::Window* parent);
    // The copyright button shows the viewer; the first time it also loads
    // the notices. Other buttons are ignored.
    void btn_clicked(QelK::QelButtonMM2* btn);
    // Hides the licence viewer (when notices are enabled).
    void hidePopup();

    Gtk::Label& getVersionLabel() { return versionLabel; }
    Gtk::Label& getMacLabel() { return macLabel; }
    Gtk::Label& getShopLabel() { return shopLabel; }
    Gtk::DrawingArea& getAefArea() { return aefArea; }
    Gtk::DrawingArea& getProductArea() { return productArea; }
    QelK::QelButtonMM2& getCopyrightButton() { return copyrightButton; }
    CopyrightNoticeWidget& getCopyrightNotice() { return copyrightNotice; }

protected:
    using Gtk::Fixed::on_configure_event;
    using Gtk::Fixed::on_expose_event;

private:
    bool on_expose_event(GdkEventExpose* event, Gtk::DrawingArea* area);
    bool on_configure_event(GdkEventConfigure* event, Gtk::DrawingArea* area);
    void drawAEF();
    void drawArdmoor();

    std::unique_ptr<QelK::QelGeneralMM> ownGeneral; // only when none was given
    QelK::QelGeneralMM* general;

    Gtk::DrawingArea aefArea;
    GdkPixmap* pixmapLogoAEF = nullptr; // owned by the context
    GdkBitmap* maskLogoAEF = nullptr;
    GdkPixmap* pixmapLogoAEFBuffer = nullptr; // owned
    Gtk::DrawingArea productArea;
    GdkPixmap* pixmapLogoArdmoor = nullptr; // owned by the context
    GdkBitmap* maskLogoArdmoor = nullptr;
    GdkPixmap* pixmapLogoArdmoorBuffer = nullptr; // owned

    QelK::QelButtonMM2 copyrightButton;
    CopyrightNoticeWidget copyrightNotice;
    Gtk::Label versionLabel;
    Gtk::Label macLabel;
    Gtk::Label shopLabel;

    int copyrightEnabled;
    // The notices have not been loaded yet. Start-up builds one page per
    // process, so this is once per process.
    int copyrightPending = 1;
};

} // namespace dorovozez
