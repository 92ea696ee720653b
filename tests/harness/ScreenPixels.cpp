/*
 * Reads back what the X server shows of a widget by copying a rectangle of the root window into a
 * GdkPixbuf, after settle has synced with the server and let GTK redraw. Widget points become
 * screen points through widgetToScreen, so a window stacked over the widget shows in the result.
 * The free functions grab, inspect and unref a pixbuf on each call, while ScreenGrab keeps one
 * picture of the whole allocation for repeated reads. Colours travel as 0xRRGGBB integers.
 */
#include "harness/ScreenPixels.h"

#include "harness/MainLoop.h"
#include "harness/SandboxRoot.h"
#include "harness/XInput.h"

#include <gtkmm/widget.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace testing_harness {
namespace {

// Copies from the root window rather than the widget's own window, so the result is what the
// screen shows at that place; throws when GDK returns no pixbuf.
GdkPixbuf* grabNow(Gtk::Widget& widget, int x, int y, int width, int height)
{
    int sx = 0, sy = 0;
    widgetToScreen(widget, x, y, sx, sy);
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_drawable(
        nullptr, gdk_get_default_root_window(), nullptr, sx, sy, 0, 0, width, height);
    if (pixbuf == nullptr)
        throw std::runtime_error("cannot read the screen");
    return pixbuf;
}

GdkPixbuf* grab(Gtk::Widget& widget, int x, int y, int width, int height)
{
    settle();
    return grabNow(widget, x, y, width, height);
}

unsigned pixelOf(GdkPixbuf* pixbuf, int x, int y)
{
    // The offset is y rows of rowstride plus x pixels of n_channels: with rowstride 12 and 3
    // channels, (2, 1) starts at byte 18. Only the first three bytes are packed, so any alpha
    // channel is ignored.
    const guchar* p = gdk_pixbuf_get_pixels(pixbuf) + y * gdk_pixbuf_get_rowstride(pixbuf)
        + x * gdk_pixbuf_get_n_channels(pixbuf);
    return (unsigned(p[0]) << 16) | (unsigned(p[1]) << 8) | unsigned(p[2]);
}

std::string solidXpm(int width, int height, unsigned rgb)
{
    // The values line gives width, height, one colour and one character per pixel; that colour is
    // named a, so 3 by 2 of 0x00FF00 gives rows "aaa" and the colour #00FF00.
    char header[96];
    std::snprintf(
        header, sizeof header, "\"%d %d 1 1\",\n\"a c #%06X\",\n", width, height, rgb & 0xFFFFFFu);
    std::string text = "/* XPM */\nstatic char* image[] = {\n";
    text += header;
    const std::string row = "\"" + std::string(static_cast<size_t>(width), 'a') + "\"";
    for (int y = 0; y < height; ++y)
        text += row + (y + 1 < height ? ",\n" : "\n");
    return text + "};\n";
}

} // namespace

void settle(int milliseconds)
{
    // Sync so that events the server owes arrive, dispatch them, force pending exposes to be drawn
    // now, then sync again so the server has done that drawing before the screen is read.
    gdk_display_sync(gdk_display_get_default());
    runMainLoopFor(milliseconds);
    gdk_window_process_all_updates();
    gdk_display_sync(gdk_display_get_default());
}

bool waitUntilMapped(Gtk::Widget& widget, int timeoutMs)
{
    const bool mapped = runMainLoopUntil([&widget] { return widget.is_mapped(); }, timeoutMs);
    settle(100);
    return mapped;
}

unsigned screenPixel(Gtk::Widget& widget, int x, int y)
{
    GdkPixbuf* pixbuf = grab(widget, x, y, 1, 1);
    const unsigned rgb = pixelOf(pixbuf, 0, 0);
    g_object_unref(pixbuf);
    return rgb;
}

int countPixels(Gtk::Widget& widget, int x, int y, int width, int height, unsigned rgb)
{
    GdkPixbuf* pixbuf = grab(widget, x, y, width, height);
    int count = 0;
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            count += pixelOf(pixbuf, column, row) == rgb ? 1 : 0;
    g_object_unref(pixbuf);
    return count;
}

void movePointerTo(Gtk::Widget& widget, int x, int y)
{
    int sx = 0, sy = 0;
    widgetToScreen(widget, x, y, sx, sy);
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    // Only motion is faked, so a button pressed earlier stays held and the move acts as a drag.
    XTestFakeMotionEvent(display, -1, sx, sy, CurrentTime);
    XSync(display, False);
    runMainLoopFor(30);
}

std::string colourName(unsigned rgb)
{
    char text[16];
    std::snprintf(text, sizeof text, "#%06X", rgb & 0xFFFFFFu);
    return text;
}

ScreenGrab::ScreenGrab(Gtk::Widget& widget)
{
    settle();
    const Gtk::Allocation allocation = widget.get_allocation();
    // Settles once, then grabs the allocation's full size from the widget's origin; every later
    // pixel read sees this one picture.
    pixbuf_ = grabNow(widget, 0, 0, allocation.get_width(), allocation.get_height());
}

ScreenGrab::~ScreenGrab() { g_object_unref(pixbuf_); }

int ScreenGrab::width() const { return gdk_pixbuf_get_width(pixbuf_); }

int ScreenGrab::height() const { return gdk_pixbuf_get_height(pixbuf_); }

unsigned ScreenGrab::pixel(int x, int y) const { return pixelOf(pixbuf_, x, y); }

std::string ScreenGrab::columnsOf(unsigned rgb, int y) const
{
    std::string columns;
    // Joined with commas in increasing x, so matches at 3, 4 and 9 give "3,4,9"; no match gives an
    // empty string.
    for (int x = 0; x < width(); ++x)
        if (pixel(x, y) == rgb)
            columns += (columns.empty() ? "" : ",") + std::to_string(x);
    return columns;
}

int ScreenGrab::differencesFrom(GdkDrawable* drawable) const
{
    int drawableWidth = 0, drawableHeight = 0;
    gdk_drawable_get_size(drawable, &drawableWidth, &drawableHeight);
    // Only the overlap is compared: a 100x80 grab against a 90x100 drawable checks 90x80 pixels.
    const int w = std::min(width(), drawableWidth);
    const int h = std::min(height(), drawableHeight);
    // A drawable without its own colormap is read with the system colormap.
    GdkColormap* colormap = gdk_drawable_get_colormap(drawable);
    GdkPixbuf* expected = gdk_pixbuf_get_from_drawable(nullptr, drawable,
        colormap != nullptr ? colormap : gdk_colormap_get_system(), 0, 0, 0, 0, w, h);
    if (expected == nullptr)
        throw std::runtime_error("cannot read the image");
    int differences = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            differences += pixel(x, y) != pixelOf(expected, x, y) ? 1 : 0;
    g_object_unref(expected);
    return differences;
}

void writeSolidXpm(const std::string& realPath, int width, int height, unsigned rgb)
{
    std::ofstream out(realPath, std::ios::trunc);
    out << solidXpm(width, height, rgb);
    // Checked after writing, so a failed open and a failed write both throw.
    if (!out)
        throw std::runtime_error("cannot write " + realPath);
}

void writeSolidXpm(const SandboxRoot& sandbox, const std::string& terminalPath, int width,
    int height, unsigned rgb)
{
    sandbox.writeFile(terminalPath, solidXpm(width, height, rgb));
}

} // namespace testing_harness
