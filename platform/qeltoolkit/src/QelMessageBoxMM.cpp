/*
 * Builds a modal popup that shows wrapped, centred text, with an optional image at its left, above
 * one or two answer buttons, and reports the clicked answer through clicked_. The constructor
 * fixes the mode, places the buttons along the bottom and connects both to onButton, which turns
 * the clicked button into the same index that get_button accepts. set_label and
 * set_label_and_image reset and rebuild the text and image area through layoutText. Where the box
 * appears is stored by setPositionWithinParent and applied in on_show over the window given to
 * setParentWindow.
 */
#include "qeltoolkit/QelMessageBoxMM.h"

#include "GlyphPixmap.h"
#include "PopupFrame.h"
#include "qeltoolkit/QelGeneralMM.h"

#include <gdkmm/color.h>
#include <pangomm/fontdescription.h>

#include <algorithm>

namespace QelK {
namespace {

constexpr int Margin = 12;
constexpr int AnswerSize = 72;
constexpr int GlyphSize = 48;
constexpr int DefaultFontSize = 16;

} // namespace

// Sizes of zero or less fall back to the defaults, and any mode other than MODE_INFORMATION
// becomes a question.
QelMessageBoxMM::QelMessageBoxMM(
    QelGeneralMM* general, Gtk::Window* parent, int mode, int width, int height)
    : QelWindowMM(general, width > 0 ? width : DefaultWidth, height > 0 ? height : DefaultHeight)
    , mode_(mode == MODE_INFORMATION ? MODE_INFORMATION : MODE_QUESTION)
    , crossGlyph_(std::make_unique<GlyphPixmap>(GlyphPixmap::Shape::Cross, GlyphSize))
    , tickGlyph_(std::make_unique<GlyphPixmap>(GlyphPixmap::Shape::Tick, GlyphSize))
    , refuseButton_(general, AnswerSize)
    , consentButton_(general, AnswerSize)
{
    set_modal(true);
    setPopupHints(*this);
    setParentWindow(parent);

    const int boxWidth = getWidth();
    const int buttonY = getHeight() - Margin - AnswerSize;
    refuseButton_.set_image(crossGlyph_->pixmap(), crossGlyph_->mask());
    consentButton_.set_image(tickGlyph_->pixmap(), tickGlyph_->mask());
    // A question puts the refusal at the left edge and the consent at the right; information has
    // only the consent button, centred, so with a width of 400 it sits at x = (400 - 72) / 2 =
    // 164.
    if (mode_ == MODE_QUESTION) {
        layout_.put(refuseButton_, Margin, buttonY);
        layout_.put(consentButton_, boxWidth - Margin - AnswerSize, buttonY);
    } else {
        layout_.put(consentButton_, (boxWidth - AnswerSize) / 2, buttonY);
    }
    refuseButton_.signal_clicked().connect(sigc::mem_fun(*this, &QelMessageBoxMM::onButton));
    consentButton_.signal_clicked().connect(sigc::mem_fun(*this, &QelMessageBoxMM::onButton));

    label_.modify_fg(Gtk::STATE_NORMAL, Gdk::Color("white"));
    label_.set_line_wrap(true);
    label_.set_justify(Gtk::JUSTIFY_CENTER);
    label_.set_alignment(0.5, 0.5);
    layout_.put(label_, Margin, Margin);
    layout_.put(image_, Margin, Margin);
    set_label(std::string(), 0);

    add(layout_);
    layout_.show_all();
    // show_all above also showed the empty image, so it is hidden again until set_label_and_image
    // supplies one.
    image_.hide();
}

QelMessageBoxMM::~QelMessageBoxMM() = default;

void QelMessageBoxMM::set_label(const std::string& text, int size)
{
    fontSize_ = size > 0 ? size : DefaultFontSize;
    label_.modify_font(
        Pango::FontDescription("VQel Mono 3x4,DejaVu Sans,Sans Bold " + std::to_string(fontSize_)));
    label_.set_text(text);
    // Any earlier image is dropped, so the text takes the whole width until an image is set again.
    image_.clear();
    image_.hide();
    layoutText(0, 0);
}

void QelMessageBoxMM::set_label_and_image(const std::string& text, const std::string& imagePath,
    int imageWidth, int imageHeight, int size)
{
    set_label(text, size);
    GdkBitmap* mask = nullptr;
    GdkPixmap* pixmap
        = getGeneral() != nullptr ? getGeneral()->create_pixmap(imagePath, &mask) : nullptr;
    // If no pixmap can be made, the box keeps the text-only layout that set_label just made.
    if (pixmap == nullptr)
        return;
    gtk_image_set_from_pixmap(image_.gobj(), pixmap, mask);
    image_.show();
    layoutText(std::max(imageWidth, 0), std::max(imageHeight, 0));
}

void QelMessageBoxMM::layoutText(int imageWidth, int imageHeight)
{
    // The text area is the height left after the top margin, the buttons and the margins above and
    // below them: a height of 300 gives 300 - 36 - 72 = 192.
    const int areaHeight = std::max(getHeight() - 3 * Margin - AnswerSize, 1);
    int textX = Margin;
    if (imageWidth > 0 && imageHeight > 0) {
        image_.set_size_request(imageWidth, imageHeight);
        // The image is centred vertically in that area, so a 64 high image in 192 starts at 12 +
        // 64 = 76, and the text then starts one margin to the right of the image.
        layout_.move(image_, Margin, Margin + std::max((areaHeight - imageHeight) / 2, 0));
        textX += imageWidth + Margin;
    }
    label_.set_size_request(std::max(getWidth() - textX - Margin, 1), areaHeight);
    layout_.move(label_, textX, Margin);
}

void QelMessageBoxMM::setParentWindow(Gtk::Window* parent)
{
    parent_ = parent;
    gtk_window_set_transient_for(gobj(), parent != nullptr ? parent->gobj() : nullptr);
}

void QelMessageBoxMM::setPositionWithinParent(int x, int y)
{
    // A negative coordinate chooses centring over the parent; the stored values take effect on the
    // next show.
    centred_ = x < 0 || y < 0;
    offsetX_ = x;
    offsetY_ = y;
}

QelButtonMM2* QelMessageBoxMM::get_button(int index)
{
    if (mode_ == MODE_QUESTION)
        return index == 0 ? &refuseButton_ : index == 1 ? &consentButton_ : nullptr;
    return index == 0 ? &consentButton_ : nullptr;
}

void QelMessageBoxMM::on_show()
{
    // Placement runs before the base on_show, so the window is already positioned when it appears.
    placeOverParent();
    QelWindowMM::on_show();
}

void QelMessageBoxMM::placeOverParent()
{
    if (centred_)
        placeCentredOver(*this, parent_);
    else
        placeAtOffset(*this, parent_, offsetX_, offsetY_);
}

bool QelMessageBoxMM::on_expose_event(GdkEventExpose* event)
{
    const bool handled = QelWindowMM::on_expose_event(event);
    // The frame is drawn after the base handler so that it lies over the children.
    drawPopupFrame(*this, event);
    return handled;
}

void QelMessageBoxMM::onButton(QelButtonMM2* button)
{
    // The index matches get_button: in a question the refusal is 0 and the consent 1, in
    // information the single button is 0.
    int index = -1;
    if (mode_ == MODE_QUESTION)
        index = button == &refuseButton_ ? 0 : 1;
    else
        index = 0;
    clicked_.emit(index);
}

} // namespace QelK
