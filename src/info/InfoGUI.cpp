#include "info/InfoGUI.h"

#include "info/InfoEventPass.h"
#include "info/InfoShopConfig.h"
#include "info/InfoTexts.h"
#include "system/SystemPath.h"
#include "widgets/MethodTrace.h"

#include <qeltoolkit/QelGeneralMM.h>

#include <gdkmm/color.h>
#include <pangomm/fontdescription.h>

#include <cstdio>

namespace dorovozez {
namespace {

constexpr int aefWidth = 219, aefHeight = 88;
constexpr int productWidth = 268, productHeight = 56;

// How long the viewer may take to be painted before its load starts.
constexpr int paintBudgetMs = 500;

} // namespace

InfoGUI::InfoGUI(QelK::QelGeneralMM* general, int copyrightEnabled, int copyrightSize,
    int versionInfo, Brand brand)
    : ownGeneral(general == nullptr ? std::make_unique<QelK::QelGeneralMM>(false, false) : nullptr)
    , general(general != nullptr ? general : ownGeneral.get())
    , copyrightButton(this->general, 48)
    , copyrightNotice(this->general, copyrightEnabled, copyrightSize)
    , copyrightEnabled(copyrightEnabled)
{
    MethodTrace trace(this->general, "InfoGUI::InfoGUI");

    put(aefArea, 290, 10);
    put(productArea, 8, 23);
    put(versionLabel, versionLabelX, versionLabelY);
    // With notices disabled the button is given no image and is never put on the page; btn_clicked
    // and hidePopup check the same flag.
    if (copyrightEnabled != 0) {
        copyrightButton.set_image(systemPath("/usr/share/dorovozez/pixmaps/copyright.xpm"));
        put(copyrightButton, 460, 660);
    }
    aefArea.set_size_request(aefWidth, aefHeight);
    productArea.set_size_request(productWidth, productHeight);
    put(macLabel, 88, 660);
    put(shopLabel, 143, 685);

    aefArea.signal_expose_event().connect(
        [this](GdkEventExpose* event) { return on_expose_event(event, &aefArea); });
    aefArea.signal_configure_event().connect(
        [this](GdkEventConfigure* event) { return on_configure_event(event, &aefArea); });
    productArea.signal_expose_event().connect(
        [this](GdkEventExpose* event) { return on_expose_event(event, &productArea); });
    productArea.signal_configure_event().connect(
        [this](GdkEventConfigure* event) { return on_configure_event(event, &productArea); });
    copyrightButton.signal_clicked().connect(sigc::mem_fun(*this, &InfoGUI::btn_clicked));

    // The page is dark: text without a colour of its own is white.
    for (Gtk::Label* label : { &versionLabel, &macLabel, &shopLabel })
        label->modify_fg(Gtk::STATE_NORMAL, Gdk::Color("white"));

    versionLabel.set_alignment(0.5, 0.5);
    versionLabel.modify_font(Pango::FontDescription("VQel Mono 3x4 15"));
    // The label starts in the size 15 font; versionLine picks the text and may ask for size 13,
    // e.g. versionInfo 2 with the version "10.2.13" (7 characters).
    const InfoVersionLine version = versionLine(versionInfo, brand, readSystemVersion());
    if (version.smallFont)
        versionLabel.modify_font(Pango::FontDescription("VQel Mono 3x4 13"));
    versionLabel.set_text(version.text);
    // Moved only when the row asks for another place, e.g. brand Tovi with versionInfo 1 gives x
    // 68 instead of 15.
    if (version.x != versionLabelX || version.y != versionLabelY)
        move(versionLabel, version.x, version.y);

    if (this->general != nullptr) {
        pixmapLogoAEF = this->general->create_pixmap(
            systemPath("/usr/share/dorovozez/pixmaps/logo_aef.xpm"), &maskLogoAEF);
        if (pixmapLogoAEF == nullptr)
            std::printf("pixmapLogoAEF == NULL\n");
        pixmapLogoArdmoor = this->general->create_pixmap(
            systemPath(productLogoPath(versionInfo)), &maskLogoArdmoor);
        if (pixmapLogoArdmoor == nullptr) {
            if (versionInfo == 2)
                std::printf("pixmapLogoArdmoor (pro sim) == NULL\n");
            else if (versionInfo == 3)
                std::printf("pixmapLogoArdmoor (brenna sim) == NULL\n");
            else
                std::printf("pixmapLogoArdmoor == NULL\n");
        }
        std::fflush(stdout);
    }

    macLabel.set_markup(macAddressMarkup(readMacAddress()));
    shopLabel.set_text(shopAddress(brand));
}

// Only the two buffers made on configure are released here; the logo pixmaps and masks are not
// unreferenced by this page.
InfoGUI::~InfoGUI()
{
    MethodTrace trace(general, "InfoGUI::~InfoGUI");
    if (pixmapLogoAEFBuffer != nullptr)
        g_object_unref(pixmapLogoAEFBuffer);
    if (pixmapLogoArdmoorBuffer != nullptr)
        g_object_unref(pixmapLogoArdmoorBuffer);
}

void InfoGUI::setParentWindow(Gtk::Window* parent)
{
    MethodTrace trace(general, "InfoGUI::setParentWindow(Gtk::Window* parent)");
    copyrightNotice.setParentWindow(parent);
}

void InfoGUI::btn_clicked(QelK::QelButtonMM2* btn)
{
    MethodTrace trace(general, "InfoGUI::btn_clicked(QelK::QelButtonMM2* btn)");
    if (btn != &copyrightButton || copyrightEnabled == 0)
        return;
    copyrightNotice.show_all();
    if (copyrightPending == 0)
        return;
    copyrightPending = 0;
    // Paint the viewer before the long load: the round trip makes the
    // server map it and send its expose events, the pass draws them.
    gdk_display_sync(gdk_display_get_default());
    passPendingEvents(paintBudgetMs);
    copyrightNotice.loadNotices();
}

void InfoGUI::hidePopup()
{
    MethodTrace trace(general, "InfoGUI::hidePopup");
    if (copyrightEnabled != 0)
        copyrightNotice.hide();
}

bool InfoGUI::on_configure_event(GdkEventConfigure* event, Gtk::DrawingArea* area)
{
    MethodTrace trace(general, "InfoGUI::on_configure_event");
    // Without a context no buffer is made, and the event is still reported as handled.
    if (general == nullptr)
        return true;
    // A new buffer on every configure: an area realised while its page is
    // still hidden is first configured at 1 x 1, and a buffer of that size
    // would show nothing of the logo once the page is opened.
    if (area == &aefArea) {
        general->createBuffer(area, event, &pixmapLogoAEFBuffer, 0);
        drawAEF();
    } else {
        general->createBuffer(area, event, &pixmapLogoArdmoorBuffer, 0);
        drawArdmoor();
    }
    return true;
}

bool InfoGUI::on_expose_event(GdkEventExpose* event, Gtk::DrawingArea* area)
{
    // Returning false here leaves the expose to the default handler when there is no context.
    if (general == nullptr)
        return false;
    return general->expose(
        event, area, area == &aefArea ? pixmapLogoAEFBuffer : pixmapLogoArdmoorBuffer);
}

void InfoGUI::drawAEF()
{
    MethodTrace trace(general, "InfoGUI::drawAEF");
    // If the logo failed to load or no buffer exists yet, nothing is painted and the area stays as
    // its buffer (or background) shows it.
    if (pixmapLogoAEF == nullptr || maskLogoAEF == nullptr || pixmapLogoAEFBuffer == nullptr
        || general == nullptr) {
        std::printf("pixmapLogoAEF && pixmapLogoAEFBuffer && general -> NULL\n");
        std::fflush(stdout);
        return;
    }
    general->draw_pixmap_on_buffer(
        &aefArea, pixmapLogoAEFBuffer, pixmapLogoAEF, maskLogoAEF, 0, 0, aefWidth, aefHeight);
    // The buffer is off-screen; the queued redraw brings an expose that copies it to the area.
    aefArea.queue_draw();
}

void InfoGUI::drawArdmoor()
{
    MethodTrace trace(general, "InfoGUI::drawArdmoor");
    if (pixmapLogoArdmoor == nullptr || maskLogoArdmoor == nullptr
        || pixmapLogoArdmoorBuffer == nullptr || general == nullptr) {
        std::printf("pixmapLogoArdmoor && pixmapLogoArdmoorBuffer && general -> NULL\n");
        std::fflush(stdout);
        return;
    }
    general->draw_pixmap_on_buffer(&productArea, pixmapLogoArdmoorBuffer, pixmapLogoArdmoor,
        maskLogoArdmoor, 0, 0, productWidth, productHeight);
    productArea.queue_draw();
}

} // namespace dorovozez
