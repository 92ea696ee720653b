/*
 * Draws a touch button by hand on its own GDK window: a square or rounded face, an optional
 * border, a wrapped label and an optional pixmap image. Everything is drawn with cairo except the
 * image, which goes through a GC. The press state lives in pressed_ and follows beginPress and
 * endPress; a release that ends inside a sensitive button emits clicked. The size comes from
 * sizeCode_ when it is positive, else from the image, else DefaultSize square. Unmapping,
 * disabling and a broken grab all clear pressed_, so the face never stays in the held look.
 */
#include "qeltoolkit/QelTouchButton.h"

#include "PixmapDrawing.h"
#include "TouchPress.h"
#include "qeltoolkit/QelGeneralMM.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

namespace QelK {
namespace {

// Without a size code and without an image the button still needs a touch
// target of a finger's size.
constexpr int DefaultSize = 48;
// The border stroke width in pixels; the label and the dimming overlay are inset by multiples of
// it.
constexpr int BorderWidth = 2;
constexpr double CornerRadius = 10.0;
// How far the image sinks while the button is held.
constexpr int PressedShift = 2;

// Cairo colour channels, each in the range 0 to 1.
struct Rgb {
    double r, g, b;
};

constexpr Rgb Black { 0.0, 0.0, 0.0 };
constexpr Rgb SquareFace { 0.15, 0.15, 0.15 };
constexpr Rgb RoundedFace { 0.23, 0.26, 0.31 };
// Amber: the pressed face stays readable in direct sunlight.
constexpr Rgb PressedFace { 1.0, 0.69, 0.0 };
constexpr Rgb Border { 0.85, 0.85, 0.85 };
constexpr Rgb DisabledBorder { 0.35, 0.35, 0.35 };
constexpr Rgb LabelColour { 1.0, 1.0, 1.0 };
constexpr Rgb PressedLabelColour { 0.0, 0.0, 0.0 };
constexpr Rgb DisabledLabelColour { 0.5, 0.5, 0.5 };
// The alpha of the black overlay painted over a disabled button.
constexpr double DisabledDimming = 0.6;

void setColour(cairo_t* cr, const Rgb& colour)
{
    cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
}

void roundedRectangle(cairo_t* cr, double x, double y, double width, double height, double radius)
{
    // The radius is clamped to half the smaller side, so a button 16 pixels tall gets a radius of
    // 8 and round ends.
    radius = std::min({ radius, width / 2, height / 2 });
    cairo_new_sub_path(cr);
    // The corners are traced clockwise, starting at the top of the top-right arc (-π/2), and the
    // path is closed back to that point.
    cairo_arc(cr, x + width - radius, y + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, x + width - radius, y + height - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, x + radius, y + height - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

} // namespace

// A non-positive size code is stored as 0, which means the size follows the image or DefaultSize.
QelTouchButton::QelTouchButton(QelGeneralMM* context, int sizeCode, Face face)
    : context_(context)
    , sizeCode_(sizeCode > 0 ? sizeCode : 0)
    , face_(face)
{
    // With its own window the button gets its press and release events directly; on_realize and
    // on_size_allocate must create and move that window.
    set_has_window(true);
    add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::EXPOSURE_MASK);
    // Connected before any owner's handler, so the press state and the
    // click are kept whatever the owner's handlers return.
    signal_button_press_event().connect(sigc::mem_fun(*this, &QelTouchButton::onPress), false);
    signal_button_release_event().connect(sigc::mem_fun(*this, &QelTouchButton::onRelease), false);
    signal_grab_broken_event().connect(sigc::mem_fun(*this, &QelTouchButton::onGrabBroken), false);
}

QelTouchButton::~QelTouchButton() = default;

void QelTouchButton::set_image(const std::string& path)
{
    GdkBitmap* mask = nullptr;
    GdkPixmap* pixmap = context_ != nullptr ? context_->create_pixmap(path, &mask) : nullptr;
    set_image(pixmap, mask);
}

void QelTouchButton::set_image(GdkPixmap* pixmap, GdkBitmap* mask)
{
    image_ = pixmap;
    // A mask without an image is dropped, so drawImage never sees a stale mask.
    imageMask_ = pixmap != nullptr ? mask : nullptr;
    // Only an image-sized button changes size with a new image; a fixed size code needs just a
    // redraw.
    if (sizeCode_ == 0)
        queue_resize();
    queue_draw();
}

void QelTouchButton::set_label(const std::string& text)
{
    label_ = text;
    queue_draw();
}

void QelTouchButton::set_enabled(bool enabled)
{
    // Disabling mid-press clears the held look, because endPress then reports NotHeld.
    if (!enabled)
        pressed_ = false;
    set_sensitive(enabled);
    queue_draw();
}

bool QelTouchButton::get_enabled() const { return is_sensitive(); }

void QelTouchButton::disable_border(int disable)
{
    // Any nonzero argument turns the border off.
    border_ = disable == 0;
    queue_draw();
}

// Examples: size code 64 requests 64×64; size code 0 with a 32×20 image requests 32×20; no code
// and no image requests 48×48.
void QelTouchButton::on_size_request(Gtk::Requisition* requisition)
{
    int width = DefaultSize, height = DefaultSize;
    if (sizeCode_ > 0) {
        width = height = sizeCode_;
    } else if (image_ != nullptr) {
        drawableSize(image_, width, height);
    }
    requisition->width = width;
    requisition->height = height;
}

void QelTouchButton::on_size_allocate(Gtk::Allocation& allocation)
{
    set_allocation(allocation);
    // The widget has its own window, so the window is moved and resized to the allocation here;
    // before realize there is none.
    if (GdkWindow* window = gtk_widget_get_window(gobj()))
        gdk_window_move_resize(window, allocation.get_x(), allocation.get_y(),
            allocation.get_width(), allocation.get_height());
}

void QelTouchButton::on_realize()
{
    GtkWidget* widget = GTK_WIDGET(gobj());
    gtk_widget_set_realized(widget, TRUE);

    GdkWindowAttr attributes {};
    attributes.x = widget->allocation.x;
    attributes.y = widget->allocation.y;
    attributes.width = widget->allocation.width;
    attributes.height = widget->allocation.height;
    attributes.wclass = GDK_INPUT_OUTPUT;
    attributes.window_type = GDK_WINDOW_CHILD;
    attributes.visual = gtk_widget_get_visual(widget);
    attributes.colormap = gtk_widget_get_colormap(widget);
    // The widget's own event mask is widened with exposure and button events so the window
    // delivers what the press handlers need.
    attributes.event_mask = gtk_widget_get_events(widget) | GDK_EXPOSURE_MASK
        | GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK;
    GdkWindow* window = gdk_window_new(gtk_widget_get_parent_window(widget), &attributes,
        GDK_WA_X | GDK_WA_Y | GDK_WA_VISUAL | GDK_WA_COLORMAP);
    gtk_widget_set_window(widget, window);
    gdk_window_set_user_data(window, widget);
    // The style is attached to the new window so theme lookups work for it.
    widget->style = gtk_style_attach(widget->style, window);
    // The whole face is painted on expose; a black background keeps a
    // freshly mapped button from flashing the theme's grey.
    GdkColor black {};
    gdk_colormap_alloc_color(attributes.colormap, &black, FALSE, TRUE);
    gdk_window_set_background(window, &black);
}

void QelTouchButton::on_unmap()
{
    // A button that disappears while held never sees its release.
    pressed_ = false;
    Gtk::Widget::on_unmap();
}

void QelTouchButton::on_state_changed(Gtk::StateType previous)
{
    Gtk::Widget::on_state_changed(previous);
    queue_draw();
}

bool QelTouchButton::onPress(GdkEventButton* event)
{
    // beginPress ignores double-press events and buttons other than the first, leaving pressed_
    // unchanged.
    beginPress(*this, context_, pressed_, *event);
    // Returning false lets the owner's press handlers run as well.
    return false;
}

bool QelTouchButton::onRelease(GdkEventButton* event)
{
    // A release outside the button, or on a button disabled while held, emits nothing.
    if (endPress(*this, pressed_, *event) == PressEnd::Inside && is_sensitive())
        emit_clicked();
    return false;
}

bool QelTouchButton::onGrabBroken(GdkEventGrabBroken*)
{
    // After a grab is broken the release goes elsewhere, so the held look is dropped here.
    pressed_ = false;
    queue_draw();
    return false;
}

bool QelTouchButton::on_expose_event(GdkEventExpose* event)
{
    GdkWindow* window = gtk_widget_get_window(gobj());
    // Exposes of other windows are ignored and left to other handlers.
    if (window == nullptr || event->window != window)
        return false;
    const Gtk::Allocation allocation = get_allocation();
    const int width = allocation.get_width();
    const int height = allocation.get_height();

    cairo_t* cr = gdk_cairo_create(window);
    // Clipping to the exposed region limits painting to the damaged area.
    gdk_cairo_region(cr, event->region);
    cairo_clip(cr);
    drawFace(cr, width, height);
    const int labelSpace = drawLabel(cr, width, height, image_ != nullptr);
    // The image goes through a GC onto the same window: what cairo holds
    // back must be on the window first.
    cairo_surface_flush(cairo_get_target(cr));
    drawImage(window, width, height, labelSpace);
    // This tells cairo the window changed outside it, so the dimming drawn next lands on top of
    // the image.
    cairo_surface_mark_dirty(cairo_get_target(cr));
    if (!is_sensitive()) {
        // Greyed: the image and label fade into the face.
        cairo_set_source_rgba(cr, 0, 0, 0, DisabledDimming);
        // The overlay uses the face's shape, inset by the border width, so a rounded button's
        // corners and its border stay undimmed.
        if (face_ == Face::Rounded)
            roundedRectangle(cr, BorderWidth, BorderWidth, width - 2 * BorderWidth,
                height - 2 * BorderWidth, CornerRadius);
        else
            cairo_rectangle(
                cr, BorderWidth, BorderWidth, width - 2 * BorderWidth, height - 2 * BorderWidth);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    return true;
}

// Paints the whole window black first, then the face shape in the pressed, rounded or square
// colour, then the border if one is wanted.
void QelTouchButton::drawFace(cairo_t* cr, int width, int height) const
{
    const bool enabled = is_sensitive();
    const Rgb& faceColour
        = pressed_ ? PressedFace : (face_ == Face::Rounded ? RoundedFace : SquareFace);
    const Rgb& borderColour = enabled ? Border : DisabledBorder;

    setColour(cr, Black);
    cairo_paint(cr);

    if (face_ == Face::Rounded) {
        // Insetting by half the stroke width keeps the rounded border's stroke wholly inside the
        // window.
        const double inset = border_ ? BorderWidth / 2.0 : 0.0;
        roundedRectangle(cr, inset, inset, width - 2 * inset, height - 2 * inset, CornerRadius);
        setColour(cr, faceColour);
        if (border_) {
            cairo_fill_preserve(cr);
            setColour(cr, borderColour);
            cairo_set_line_width(cr, BorderWidth);
            cairo_stroke(cr);
        } else {
            cairo_fill(cr);
        }
        return;
    }

    // A borderless square button shows only black unless it is held.
    if (!border_) {
        // Borderless buttons blend into their window; only the held state
        // lights the face.
        if (pressed_) {
            setColour(cr, faceColour);
            cairo_paint(cr);
        }
        return;
    }
    setColour(cr, faceColour);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_fill(cr);
    setColour(cr, borderColour);
    cairo_set_line_width(cr, BorderWidth);
    // The stroke is centred on a rectangle inset by 1 pixel, so a 2-pixel line covers exactly the
    // outer 2 pixels; for width 48 the path runs from 1 to 47.
    cairo_rectangle(
        cr, BorderWidth / 2.0, BorderWidth / 2.0, width - BorderWidth, height - BorderWidth);
    cairo_stroke(cr);
}

void QelTouchButton::drawImage(GdkWindow* window, int width, int height, int labelSpace) const
{
    if (image_ == nullptr)
        return;
    int imageWidth = 0, imageHeight = 0;
    drawableSize(image_, imageWidth, imageHeight);
    const int shift = pressed_ ? PressedShift : 0;
    // Example: width 64, image 32×32, label band 20: x = 16 and y = (64 − 20 − 32) / 2 = 6, plus 2
    // on both when held.
    const int x = (width - imageWidth) / 2 + shift;
    const int y = (height - labelSpace - imageHeight) / 2 + shift;
    // The clip keeps the image out of the label band at the bottom.
    const GdkRectangle clip { 0, 0, width, height - labelSpace };
    drawPixmapClipped(window, image_, imageMask_, x, y, clip);
}

int QelTouchButton::drawLabel(cairo_t* cr, int width, int height, bool withImage)
{
    if (label_.empty())
        return 0;
    // Pango layout for the label in the widget's context, described by a font list with fallbacks,
    // centred and wrapped to the inner width.
    PangoLayout* layout = gtk_widget_create_pango_layout(GTK_WIDGET(gobj()), label_.c_str());
    PangoFontDescription* font
        = pango_font_description_from_string("VQel Mono 3x4,DejaVu Sans,Sans Bold 12");
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
    // The wrap width leaves two border widths on each side and never drops below 1 pixel, so very
    // narrow buttons still lay out.
    pango_layout_set_width(layout, std::max(width - 4 * BorderWidth, 1) * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);

    int textWidth = 0, textHeight = 0;
    pango_layout_get_pixel_size(layout, &textWidth, &textHeight);
    // With an image the label takes the bottom line of the face.
    const int shift = pressed_ ? PressedShift : 0;
    // With an image the text sits 4 pixels above the bottom edge; for height 64 and text 16 tall,
    // y = 44.
    const int y = withImage ? height - textHeight - 2 * BorderWidth : (height - textHeight) / 2;
    const Rgb& colour = !is_sensitive() ? DisabledLabelColour
        : pressed_                      ? PressedLabelColour
                                        : LabelColour;
    setColour(cr, colour);
    // The x offset centres the layout box, whose width was set above, and the pressed shift moves
    // the text with the image.
    cairo_move_to(cr, (width - std::max(width - 4 * BorderWidth, 1)) / 2.0 + shift, y + shift);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
    // The band the image must avoid: text height plus 4, 20 in the example above; without an image
    // nothing is reserved.
    return withImage ? textHeight + 2 * BorderWidth : 0;
}

} // namespace QelK
