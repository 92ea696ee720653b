/*
 * Reads back the pixels the X server shows for a widget, and fakes pointer motion through XTest.
 * Each read settles first: it syncs, runs the loop, flushes GTK's pending redraws and syncs again.
 * It then maps the widget point to screen coordinates and copies that rectangle of the root window
 * into a pixbuf, throwing if the copy fails. Pixels are packed as 0xRRGGBB from the first three
 * channels before the pixbuf is unreferenced.
 */
#include "ScreenProbe.h"

#include "harness/MainLoop.h"
#include "harness/XInput.h"

#include <gtkmm/widget.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

#include <cstdio>
#include <stdexcept>

namespace qelk_test {
namespace {

GdkPixbuf* grab(Gtk::Widget& widget, int x, int y, int width, int height)
{
    settle();
    int sx = 0, sy = 0;
    testing_harness::widgetToScreen(widget, x, y, sx, sy);
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_drawable(
        nullptr, gdk_get_default_root_window(), nullptr, sx, sy, 0, 0, width, height);
    if (pixbuf == nullptr)
        throw std::runtime_error("cannot read the screen");
    return pixbuf;
}

unsigned pixelAt(GdkPixbuf* pixbuf, int x, int y)
{
    // Rows may be padded, so the offset uses the rowstride: with 3 channels and a rowstride of 12,
    // pixel (2, 1) starts at byte 12 + 2 * 3 = 18.
    const guchar* p = gdk_pixbuf_get_pixels(pixbuf) + y * gdk_pixbuf_get_rowstride(pixbuf)
        + x * gdk_pixbuf_get_n_channels(pixbuf);
    return (unsigned(p[0]) << 16) | (unsigned(p[1]) << 8) | unsigned(p[2]);
}

} // namespace

void settle(int milliseconds)
{
    gdk_display_sync(gdk_display_get_default());
    testing_harness::runMainLoopFor(milliseconds);
    gdk_window_process_all_updates();
    gdk_display_sync(gdk_display_get_default());
}

bool waitUntilMapped(Gtk::Widget& widget, int timeoutMs)
{
    const bool mapped
        = testing_harness::runMainLoopUntil([&widget] { return widget.is_mapped(); }, timeoutMs);
    settle(100);
    return mapped;
}

unsigned screenPixel(Gtk::Widget& widget, int x, int y)
{
    GdkPixbuf* pixbuf = grab(widget, x, y, 1, 1);
    const unsigned rgb = pixelAt(pixbuf, 0, 0);
    g_object_unref(pixbuf);
    return rgb;
}

int countPixels(Gtk::Widget& widget, int x, int y, int width, int height, unsigned rgb)
{
    GdkPixbuf* pixbuf = grab(widget, x, y, width, height);
    int count = 0;
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            count += pixelAt(pixbuf, column, row) == rgb ? 1 : 0;
    g_object_unref(pixbuf);
    return count;
}

void movePointerTo(Gtk::Widget& widget, int x, int y)
{
    int sx = 0, sy = 0;
    testing_harness::widgetToScreen(widget, x, y, sx, sy);
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    // The sync makes the server apply the move before the loop runs, so the events the move causes
    // are handled within those 30 ms.
    XTestFakeMotionEvent(display, -1, sx, sy, CurrentTime);
    XSync(display, False);
    testing_harness::runMainLoopFor(30);
}

std::string colourName(unsigned rgb)
{
    char text[16];
    std::snprintf(text, sizeof text, "#%06X", rgb);
    return text;
}

} // namespace qelk_test
