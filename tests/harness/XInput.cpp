/*
 * Fakes pointer button 1 through XTest at points in a widget's own coordinates, converted to
 * screen positions through the toplevel's origin. Each press or release is flushed, synced and
 * followed by 30 ms of main loop, so GTK has handled it before the next call.
 */
#include "harness/XInput.h"

#include "harness/MainLoop.h"

// gtkmm first: Xlib's macros break its headers.
#include <gtkmm/widget.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

#include <stdexcept>

namespace testing_harness {
namespace {

Display* xdisplay() { return GDK_DISPLAY_XDISPLAY(gdk_display_get_default()); }

void flushAndSettle()
{
    XFlush(xdisplay());
    // Let the server deliver the events and GTK dispatch them.
    XSync(xdisplay(), False);
    runMainLoopFor(30);
}

} // namespace

void widgetToScreen(Gtk::Widget& widget, int x, int y, int& screenX, int& screenY)
{
    GtkWidget* w = widget.gobj();
    GtkWidget* top = gtk_widget_get_toplevel(w);
    if (top->window == nullptr)
        throw std::runtime_error("widget is not realized");
    int tx = 0, ty = 0;
    if (!gtk_widget_translate_coordinates(w, top, x, y, &tx, &ty))
        throw std::runtime_error("widget is not inside its toplevel");
    int ox = 0, oy = 0;
    gdk_window_get_origin(top->window, &ox, &oy);
    // A toplevel origin of (100, 50) plus a point translated to (10, 20) gives screen (110, 70).
    screenX = ox + tx;
    screenY = oy + ty;
}

void pressWidgetAt(Gtk::Widget& widget, int x, int y)
{
    int sx = 0, sy = 0;
    widgetToScreen(widget, x, y, sx, sy);
    XTestFakeMotionEvent(xdisplay(), -1, sx, sy, CurrentTime);
    XTestFakeButtonEvent(xdisplay(), 1, True, CurrentTime);
    flushAndSettle();
}

void releasePointer()
{
    XTestFakeButtonEvent(xdisplay(), 1, False, CurrentTime);
    flushAndSettle();
}

void clickWidgetAt(Gtk::Widget& widget, int x, int y)
{
    pressWidgetAt(widget, x, y);
    releasePointer();
}

void clickWidget(Gtk::Widget& widget)
{
    const Gtk::Allocation a = widget.get_allocation();
    // Integer halves: a 101x40 allocation is clicked at (50, 20).
    clickWidgetAt(widget, a.get_width() / 2, a.get_height() / 2);
}

} // namespace testing_harness
