/*
 * Builds the modal pop-up on one fixed layout: a title bar whose colours follow the colour scheme,
 * a word-wrapped white text area below it, and a right-hand column with the image, Cancel and OK.
 * The button layout given at construction hides one button for the box's whole life. The setters
 * change the title, text, image and scheme of a box that already exists, so the owner can reuse
 * one box for different messages.
 */
#include "wifi/CMessageBox.h"

#include "widgets/MethodTrace.h"
#include "wifi/WifiImages.h"
#include "wifi/WifiPageImage.h"

#include <gdkmm/color.h>
#include <pangomm/fontdescription.h>

namespace dorovozez {

CMessageBox::CMessageBox(QelK::QelGeneralMM* context, int buttonLayout)
    : QelK::QelWindowMM(context, 576, 384)
    , general(context)
    , okImage(wifiPixmapPath("ok_54x54.xpm"))
    , cancelImage(wifiPixmapPath("cancel_54x54.xpm"))
    , cancelBtn(context, 72)
    , okBtn(context, 72)
{
    MethodTrace trace(general, __PRETTY_FUNCTION__);
    set_title("zozevi_mbox");
    set_modal(true);
    set_resizable(false);
    set_type_hint(Gdk::WINDOW_TYPE_HINT_DIALOG);

    // The 475-wide frames leave room at x = 480 for the right-hand column. The text frame starts
    // at y = 54, just under the 50-high title frame.
    titleFrame.set_size_request(475, 50);
    titleBar.add(titleFrame);
    layout.put(titleBar, 0, 0);
    title.modify_font(Pango::FontDescription("monospace 14"));
    title.set_width_chars(42);
    title.set_single_line_mode(true);
    title.set_alignment(0.0, 0.5);
    title.set_padding(8, 0);
    titleBox.set_size_request(445, 45);
    titleBox.add(title);
    layout.put(titleBox, 1, 1);

    textFrame.set_size_request(475, 303);
    text.modify_font(Pango::FontDescription("monospace 14"));
    text.modify_fg(Gtk::STATE_NORMAL, Gdk::Color("white"));
    text.set_size_request(465, 293);
    text.set_line_wrap(true);
    text.set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
    text.set_justify(Gtk::JUSTIFY_LEFT);
    text.set_alignment(0.0, 0.0);
    textLayout.put(text, 5, 5);
    textFrame.add(textLayout);
    layout.put(textFrame, 0, 54);

    picture.set_size_request(72, 72);
    layout.put(picture, 480, 5);

    cancelBtn.set_image(cancelImage);
    layout.put(cancelBtn, 480, 195);
    okBtn.set_image(okImage);
    layout.put(okBtn, 480, 285);
    // Set before show_all below, so show_all skips the button and it stays hidden. Any value other
    // than 1 or 2 leaves both buttons shown.
    if (buttonLayout == OkOnly)
        cancelBtn.set_no_show_all(true);
    else if (buttonLayout == CancelOnly)
        okBtn.set_no_show_all(true);

    // The buttons only re-emit; hiding the box is left to whoever listens.
    okBtn.signal_clicked().connect([this](QelK::QelButtonMM2*) { okSignal.emit(); });
    cancelBtn.signal_clicked().connect([this](QelK::QelButtonMM2*) { cancelSignal.emit(); });

    add(layout);
    layout.show_all();
    // Called last so the title widgets exist before they are coloured; the box starts Plain.
    setColourScheme(Plain);
}

CMessageBox::~CMessageBox() { MethodTrace trace(general, __PRETTY_FUNCTION__); }

void CMessageBox::setColourScheme(int scheme)
{
    // Any value other than Alert falls back to Plain: both 0 and 7 give white on black.
    colourScheme = scheme == Alert ? Alert : Plain;
    const Gdk::Color background(colourScheme == Alert ? "orange" : "black");
    const Gdk::Color foreground(colourScheme == Alert ? "black" : "white");
    titleBar.modify_bg(Gtk::STATE_NORMAL, background);
    titleBox.modify_bg(Gtk::STATE_NORMAL, background);
    title.modify_fg(Gtk::STATE_NORMAL, foreground);
}

void CMessageBox::setTitle(const std::string& textOfTitle) { title.set_text(textOfTitle); }

void CMessageBox::setText(const std::string& body) { text.set_text(body); }

void CMessageBox::setImage(const std::string& path) { setWifiImage(general, picture, path); }

} // namespace dorovozez
