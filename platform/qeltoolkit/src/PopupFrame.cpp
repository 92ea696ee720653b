/*
 * Sets fixed dialog hints, places pop-ups relative to the parent's current position, and strokes a
 * grey frame on expose. placeCentredOver only computes the offset and leaves the move to
 * placeAtOffset, which centres on the screen when there is no parent.
 */
#include "PopupFrame.h"

#include "qeltoolkit/QelWindowMM.h"

namespace QelK {
namespace {

constexpr int FrameWidth = 3;

} // namespace

void setPopupHints(QelWindowMM& popup)
{
    popup.set_resizable(false);
    popup.set_skip_taskbar_hint(true);
    popup.set_type_hint(Gdk::WINDOW_TYPE_HINT_DIALOG);
}

void placeAtOffset(QelWindowMM& popup, Gtk::Window* parent, int offsetX, int offsetY)
{
    if (parent == nullptr) {
        popup.set_position(Gtk::WIN_POS_CENTER);
        return;
    }
    popup.set_position(Gtk::WIN_POS_NONE);
    int parentX = 0, parentY = 0;
    parent->get_position(parentX, parentY);
    popup.move(parentX + offsetX, parentY + offsetY);
}

void placeCentredOver(QelWindowMM& popup, Gtk::Window* parent)
{
    int parentWidth = 0, parentHeight = 0;
    if (parent != nullptr)
        parent->get_size(parentWidth, parentHeight);
    // Example: a parent of 800x480 and a pop-up of 400x300 give the offset (200, 90). A pop-up
    // larger than its parent gets a negative offset.
    placeAtOffset(popup, parent, (parentWidth - popup.getWidth()) / 2,
        (parentHeight - popup.getHeight()) / 2);
}

void drawPopupFrame(QelWindowMM& popup, GdkEventExpose* event)
{
    GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(popup.gobj()));
    if (window == nullptr || event->window != window)
        return;
    cairo_t* cr = gdk_cairo_create(window);
    cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
    cairo_set_line_width(cr, FrameWidth);
    // The stroke is centred on the path, so the rectangle is inset by half the width to keep the
    // whole frame inside the window.
    cairo_rectangle(cr, FrameWidth / 2.0, FrameWidth / 2.0, popup.getWidth() - FrameWidth,
        popup.getHeight() - FrameWidth);
    cairo_stroke(cr);
    cairo_destroy(cr);
}

} // namespace QelK
