/*
 * Draws a framed touch panel with a symbol on its left and one or two centred lines of text, and
 * turns presses on it into taps. set_text stores the lines and queues a redraw; on_expose_event
 * paints from text_, detail_, symbol_ and pressed_; the press, release, grab-broken and unmap
 * handlers keep pressed_ in step with the pointer.
 */
#include "ClockFace.h"

#include "TouchPress.h"

#include <pango/pangocairo.h>

#include <cmath>

namespace QelK {
namespace {

constexpr int BorderWidth = 2;
constexpr int SymbolSize = 48;
constexpr int SymbolMargin = 12;
// Ends in a space so that a point size appended to it completes the font string.
constexpr const char* FontFamilies = "VQel Mono 3x4,DejaVu Sans Mono,Monospace Bold ";
// The main line steps down through these sizes until it fits (a long zone
// name); the clock and the calendar always fit the first.
constexpr int TextSizes[] = { 26, 22, 18, 15 };
constexpr int DetailSize = 14;

struct Rgb {
    double r, g, b;
};

// The same palette as the toolkit's square buttons, so a face reads as
// something to touch.
constexpr Rgb Face { 0.15, 0.15, 0.15 };
constexpr Rgb PressedFace { 1.0, 0.69, 0.0 };
constexpr Rgb Border { 0.85, 0.85, 0.85 };
constexpr Rgb Text { 1.0, 1.0, 1.0 };
constexpr Rgb Detail { 0.75, 0.75, 0.75 };
constexpr Rgb SymbolInk { 1.0, 0.69, 0.0 };
constexpr Rgb PressedInk { 0.0, 0.0, 0.0 };

void setColour(cairo_t* cr, const Rgb& colour)
{
    cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
}

// Returns a new layout for text in FontFamilies at the given size; the caller owns it and must
// unref it.
PangoLayout* textLayout(GtkWidget* widget, const std::string& text, int size)
{
    PangoLayout* layout = gtk_widget_create_pango_layout(widget, text.c_str());
    const std::string font = FontFamilies + std::to_string(size);
    PangoFontDescription* description = pango_font_description_from_string(font.c_str());
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);
    return layout;
}

} // namespace

ClockFace::ClockFace(QelGeneralMM* general, Symbol symbol, int width, int height)
    : general_(general)
    , symbol_(symbol)
{
    set_size_request(width, height);
    add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK);
    signal_grab_broken_event().connect(sigc::mem_fun(*this, &ClockFace::onGrabBroken), false);
}

ClockFace::~ClockFace() = default;

void ClockFace::set_text(const std::string& text, const std::string& detail)
{
    // Unchanged text triggers no redraw, so a caller may set the same text every second.
    if (text == text_ && detail == detail_)
        return;
    text_ = text;
    detail_ = detail;
    queue_draw();
}

bool ClockFace::on_button_press_event(GdkEventButton* event)
{
    // An empty callback, or one answering false, leaves the press unhandled and pressed_
    // untouched.
    if (!tappable_ || !tappable_())
        return false;
    return beginPress(*this, general_, pressed_, *event);
}

bool ClockFace::on_button_release_event(GdkEventButton* event)
{
    const PressEnd end = endPress(*this, pressed_, *event);
    if (end == PressEnd::Inside)
        tapped_.emit();
    // Every result other than NotHeld is reported handled, whether or not the release fell inside;
    // only Inside is a tap.
    return end != PressEnd::NotHeld;
}

bool ClockFace::onGrabBroken(GdkEventGrabBroken*)
{
    // A broken grab ends the press, so the lit face is cleared and redrawn; returning false lets
    // other handlers see the event.
    pressed_ = false;
    queue_draw();
    return false;
}

void ClockFace::on_unmap()
{
    // A face that disappears while held never sees its release.
    pressed_ = false;
    Gtk::DrawingArea::on_unmap();
}

bool ClockFace::on_expose_event(GdkEventExpose* event)
{
    GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(gobj()));
    // Only exposures of the widget's own window are painted here.
    if (window == nullptr || event->window != window)
        return false;
    const Gtk::Allocation allocation = get_allocation();
    const int width = allocation.get_width();
    const int height = allocation.get_height();

    cairo_t* cr = gdk_cairo_create(window);
    gdk_cairo_region(cr, event->region);
    cairo_clip(cr);

    setColour(cr, pressed_ ? PressedFace : Face);
    cairo_paint(cr);
    setColour(cr, Border);
    cairo_set_line_width(cr, BorderWidth);
    // Inset by half the line width so the 2-pixel stroke lies wholly inside the allocation.
    cairo_rectangle(
        cr, BorderWidth / 2.0, BorderWidth / 2.0, width - BorderWidth, height - BorderWidth);
    cairo_stroke(cr);

    drawSymbol(cr, SymbolMargin, (height - SymbolSize) / 2.0, SymbolSize);

    // The text is centred in the room right of the symbol.
    const int textLeft = SymbolMargin * 2 + SymbolSize;
    // With the default constants the text starts 72 pixels in and, for a width of 320, gets 236.
    const int textWidth = width - textLeft - SymbolMargin;
    PangoLayout* main = nullptr;
    int mainWidth = 0, mainHeight = 0;
    // Tries each size from largest to smallest and keeps the first whose width fits; if none fits,
    // main ends up laid out at the smallest.
    for (int size : TextSizes) {
        if (main != nullptr)
            g_object_unref(main);
        main = textLayout(GTK_WIDGET(gobj()), text_, size);
        pango_layout_get_pixel_size(main, &mainWidth, &mainHeight);
        if (mainWidth <= textWidth)
            break;
    }
    // Still too wide at the smallest size: the start is ellipsized so the end of the line stays
    // visible, and the size is read again.
    if (mainWidth > textWidth) {
        pango_layout_set_width(main, textWidth * PANGO_SCALE);
        pango_layout_set_ellipsize(main, PANGO_ELLIPSIZE_START);
        pango_layout_get_pixel_size(main, &mainWidth, &mainHeight);
    }
    PangoLayout* detail = nullptr;
    int detailWidth = 0, detailHeight = 0;
    if (!detail_.empty()) {
        detail = textLayout(GTK_WIDGET(gobj()), detail_, DetailSize);
        pango_layout_get_pixel_size(detail, &detailWidth, &detailHeight);
    }
    // The two lines are centred as one block; a height of 80 with lines of 30 and 17 gives a top
    // of 16.
    const int blockHeight = mainHeight + (detail != nullptr ? detailHeight : 0);
    const int top = (height - blockHeight) / 2;
    setColour(cr, pressed_ ? PressedInk : Text);
    cairo_move_to(cr, textLeft + (textWidth - mainWidth) / 2, top);
    pango_cairo_show_layout(cr, main);
    if (detail != nullptr) {
        setColour(cr, pressed_ ? PressedInk : Detail);
        cairo_move_to(cr, textLeft + (textWidth - detailWidth) / 2, top + mainHeight);
        pango_cairo_show_layout(cr, detail);
        g_object_unref(detail);
    }
    g_object_unref(main);
    cairo_destroy(cr);
    return true;
}

void ClockFace::drawSymbol(cairo_t* cr, double x, double y, double size) const
{
    setColour(cr, pressed_ ? PressedInk : SymbolInk);
    // The 3-pixel line and a radius of size / 2 - 3 keep every stroke inside the symbol square;
    // for 48 the radius is 21.
    cairo_set_line_width(cr, 3);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    const double cx = x + size / 2;
    const double cy = y + size / 2;
    const double radius = size / 2 - 3;

    switch (symbol_) {
    case Symbol::Calendar: {
        const double top = y + 8;
        cairo_rectangle(cr, x + 4, top, size - 8, size - 12);
        cairo_stroke(cr);
        cairo_rectangle(cr, x + 4, top, size - 8, 9);
        cairo_fill(cr);
        // The rings the sheets hang from.
        cairo_move_to(cr, x + 14, y + 3);
        cairo_line_to(cr, x + 14, top + 5);
        cairo_move_to(cr, x + size - 14, y + 3);
        cairo_line_to(cr, x + size - 14, top + 5);
        cairo_stroke(cr);
        // Twelve 4-pixel squares at an 8-pixel pitch, gathered into one path and filled at once;
        // for 48 they end at x + 38 and y + 43, inside the body.
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 4; ++column)
                cairo_rectangle(cr, x + 10 + column * 8, top + 15 + row * 8, 4, 4);
        }
        cairo_fill(cr);
        break;
    }
    case Symbol::Clock:
        cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
        cairo_stroke(cr);
        cairo_move_to(cr, cx, cy);
        cairo_line_to(cr, cx, cy - radius * 0.7);
        cairo_move_to(cr, cx, cy);
        cairo_line_to(cr, cx + radius * 0.5, cy + radius * 0.2);
        cairo_stroke(cr);
        break;
    case Symbol::Globe:
        cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
        cairo_stroke(cr);
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, 0.45, 1.0);
        cairo_arc(cr, 0, 0, radius, 0, 2 * M_PI);
        cairo_restore(cr);
        cairo_stroke(cr);
        cairo_move_to(cr, cx - radius, cy);
        cairo_line_to(cr, cx + radius, cy);
        cairo_move_to(cr, cx - radius * 0.85, cy - radius * 0.5);
        cairo_line_to(cr, cx + radius * 0.85, cy - radius * 0.5);
        cairo_move_to(cr, cx - radius * 0.85, cy + radius * 0.5);
        cairo_line_to(cr, cx + radius * 0.85, cy + radius * 0.5);
        cairo_stroke(cr);
        break;
    }
}

} // namespace QelK
