/*
 * Lays out the wifi home page at fixed positions: the network list in a framed scrolled window,
 * then scan, add and remove buttons with a spinner between them. Below them are a status line and
 * three rows of address captions and values. The page only shows and reports: the buttons emit
 * scan, add and remove signals. The owner calls back to set the list model and the texts, switch
 * buttons and show or hide the optional parts. The page also owns a GTK status icon whose image
 * comes from a table of paths indexed by status state.
 */
#include "wifi/CHomePage.h"

#include "widgets/MethodTrace.h"
#include "wifi/WifiImages.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gdkmm/color.h>
#include <pangomm/fontdescription.h>
#include <qeltoolkit/QelGeneralMM.h>

#include <cstdio>

namespace dorovozez {
namespace {

constexpr int ListWidth = 450;
constexpr int ListHeight = 358;
constexpr int ButtonSize = 48;
constexpr int ButtonsY = 359;

const char* const WifiFont = "monospace 14";

void styleLabel(Gtk::Label& label)
{
    label.modify_font(Pango::FontDescription(WifiFont));
    label.modify_fg(Gtk::STATE_NORMAL, Gdk::Color("white"));
    label.set_alignment(0.0, 0.5);
}

} // namespace

CHomePage::CHomePage(QelK::QelGeneralMM* context)
    : general(context)
    , scanImage(wifiPixmapPath("diagnostics_36x36.xpm"))
    , addImage(wifiPixmapPath("+_36x36.xpm"))
    , removeImage(wifiPixmapPath("trashcan_36x36.xpm"))
    , scanBtn(context, ButtonSize)
    , addBtn(context, ButtonSize)
    , removeBtn(context, ButtonSize)
    , addressCaption("IP-address: ")
    , netmaskCaption("Subnet mask: ")
    , gatewayCaption("Gateway: ")
{
    MethodTrace trace(general, __PRETTY_FUNCTION__);
    // An empty path means no image: setStatusIconState then clears the icon.
    statusImages[StatusNone] = std::string();
    statusImages[StatusDiagnostics] = scanImage;
    statusImages[StatusNoNetwork] = wifiPixmapPath("no_WiFi_network_36x36.xpm");
    // Five signal levels, StatusSignal0 to StatusSignal0 + 4; level 2 maps to
    // signal_strength_2_36x36.xpm.
    for (unsigned level = 0; level <= 4; ++level)
        statusImages[StatusSignal0 + level]
            = wifiPixmapPath("signal_strength_" + std::to_string(level) + "_36x36.xpm");

    set_size_request(480, 672);

    treeView.set_size_request(402, ListHeight);
    treeView.set_headers_visible(false);
    treeView.modify_font(Pango::FontDescription(WifiFont));
    // Below the last row the list is as dark as its rows.
    treeView.modify_base(Gtk::STATE_NORMAL, Gdk::Color("black"));
    scrolled.set_size_request(ListWidth, ListHeight);
    scrolled.set_border_width(5);
    scrolled.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_ALWAYS);
    scrolled.add(treeView);
    frame.set_size_request(ListWidth, ListHeight);
    frame.add(scrolled);
    put(frame, 0, 0);

    scanBtn.set_image(scanImage);
    put(scanBtn, 0, ButtonsY);
    spinnerWidget.set_size_request(ButtonSize, ButtonSize);
    put(spinnerWidget, 225, ButtonsY);
    addBtn.set_image(addImage);
    put(addBtn, 354, ButtonsY);
    removeBtn.set_image(removeImage);
    put(removeBtn, 402, ButtonsY);

    styleLabel(status);
    status.set_size_request(450, -1);
    put(status, 15, 407);

    // Captions at x 15 and values at x 240 share rows 30 pixels apart: 451, 481 and 511.
    int y = 451;
    for (Gtk::Label* caption : { &addressCaption, &netmaskCaption, &gatewayCaption }) {
        styleLabel(*caption);
        put(*caption, 15, y);
        y += 30;
    }
    y = 451;
    for (Gtk::Label* value : { &addressValue, &netmaskValue, &gatewayValue }) {
        styleLabel(*value);
        put(*value, 240, y);
        y += 30;
    }

    // Shown only when there is something to show.
    for (Gtk::Widget* widget :
        std::initializer_list<Gtk::Widget*> { &spinnerWidget, &status, &addressCaption,
            &netmaskCaption, &gatewayCaption, &addressValue, &netmaskValue, &gatewayValue })
        widget->set_no_show_all(true);

    scanBtn.signal_clicked().connect(sigc::mem_fun(*this, &CHomePage::on_scan_clicked));
    // Add and remove carry no data; the owner decides what they act on.
    addBtn.signal_clicked().connect([this](QelK::QelButtonMM*) { addSignal.emit(); });
    removeBtn.signal_clicked().connect([this](QelK::QelButtonMM*) { removeSignal.emit(); });

    // The page holds the status icon's reference and drops it in the destructor.
    icon = gtk_status_icon_new();
    gtk_status_icon_set_visible(icon, TRUE);

    // Nothing to scan with until the controller has seen an adapter.
    disableAllButtons();
    std::printf(">>> NO dongle detected \n");
}

CHomePage::~CHomePage()
{
    MethodTrace trace(general, __PRETTY_FUNCTION__);
    if (icon != nullptr)
        g_object_unref(icon);
}

void CHomePage::on_scan_clicked(QelK::QelButtonMM*)
{
    MethodTrace trace(general, __PRETTY_FUNCTION__);
    // The spinner starts before the signal, so it is up while handlers run; the owner stops it
    // with stopSpinner.
    startSpinner();
    scanSignal.emit();
    std::printf("Scan button clicked\n");
}

void CHomePage::setModel(const Glib::RefPtr<Gtk::TreeModel>& model) { treeView.set_model(model); }

void CHomePage::showIpLabels()
{
    for (Gtk::Label* label : { &addressCaption, &netmaskCaption, &gatewayCaption, &addressValue,
             &netmaskValue, &gatewayValue })
        label->show();
}

void CHomePage::hideIpLabels()
{
    for (Gtk::Label* label : { &addressCaption, &netmaskCaption, &gatewayCaption, &addressValue,
             &netmaskValue, &gatewayValue })
        label->hide();
    // The texts are cleared too, so showing the labels again shows no old address.
    setIpTexts(std::string(), std::string(), std::string());
}

void CHomePage::setIpTexts(
    const std::string& address, const std::string& netmask, const std::string& gateway)
{
    addressValue.set_text(address);
    netmaskValue.set_text(netmask);
    gatewayValue.set_text(gateway);
}

void CHomePage::enableScanAndAdd()
{
    scanBtn.set_enabled(true);
    addBtn.set_enabled(true);
    // Remove stays off until the owner enables it with setRemoveEnabled.
    removeBtn.set_enabled(false);
}

void CHomePage::setRemoveEnabled(bool enabled) { removeBtn.set_enabled(enabled); }

void CHomePage::disableAllButtons()
{
    scanBtn.set_enabled(false);
    addBtn.set_enabled(false);
    removeBtn.set_enabled(false);
}

void CHomePage::startSpinner()
{
    spinnerWidget.start();
    spinnerWidget.show();
}

void CHomePage::stopSpinner()
{
    spinnerWidget.stop();
    spinnerWidget.hide();
}

void CHomePage::setStatusText(const std::string& text)
{
    status.set_text(text);
    // The status line starts hidden, so setting its text also shows it.
    status.show();
}

void CHomePage::hideStatus() { status.hide(); }

void CHomePage::setSelectionMode(Gtk::SelectionMode mode)
{
    treeView.get_selection()->set_mode(mode);
}

void CHomePage::setStatusIconState(int state)
{
    // Any state outside the table falls back to StatusNone, which clears the icon, so the index
    // always lies inside the table.
    if (state < StatusNone || state > StatusSignal0 + 4)
        state = StatusNone;
    statusIconState = state;
    GdkPixbuf* pixbuf = nullptr;
    if (!statusImages[state].empty())
        pixbuf = gdk_pixbuf_new_from_file(statusImages[state].c_str(), nullptr);
    // A missing image leaves the icon empty rather than showing a stale one.
    gtk_status_icon_set_from_pixbuf(icon, pixbuf);
    // The status icon takes its own reference, so this one is dropped at once.
    if (pixbuf != nullptr)
        g_object_unref(pixbuf);
}

} // namespace dorovozez
