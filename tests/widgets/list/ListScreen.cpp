/*
 * Writes one-colour XPM images and reads back the colour the X server really shows at a point of a
 * widget. `settle` syncs with the display, runs the main loop, flushes pending GDK redraws and
 * syncs again, so what was queued has been drawn. `screenPixel` settles on its own before reading,
 * so callers need no separate wait.
 */
#include "ListScreen.h"

#include "harness/MainLoop.h"
#include "harness/XInput.h"

#include <gtkmm/widget.h>

#include <gdk/gdk.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace list_test {

void writeSolidXpm(const std::string& path, int width, int height, unsigned rgb)
{
    std::ofstream out(path, std::ios::trunc);
    char colour[16];
    // Masking to 24 bits keeps the text at `#` plus six hex digits, which fits the buffer.
    std::snprintf(colour, sizeof colour, "#%06X", rgb & 0xFFFFFFu);
    out << "/* XPM */\nstatic char *solid[] = {\n\"" << width << " " << height << " 1 1\",\n"
        << "\". c " << colour << "\",\n";
    const std::string row(static_cast<size_t>(width), '.');
    for (int y = 0; y < height; ++y)
        out << "\"" << row << "\"" << (y + 1 < height ? ",\n" : "\n");
    out << "};\n";
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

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
    settle();
    int sx = 0, sy = 0;
    testing_harness::widgetToScreen(widget, x, y, sx, sy);
    // Copies a 1x1 area of the root window at the widget's screen position, so it reads what is
    // actually on screen, including any window lying over the widget.
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_drawable(
        nullptr, gdk_get_default_root_window(), nullptr, sx, sy, 0, 0, 1, 1);
    if (pixbuf == nullptr)
        throw std::runtime_error("cannot read the screen");
    const guchar* p = gdk_pixbuf_get_pixels(pixbuf);
    // Packs the first three bytes, red, green and blue, into 0xRRGGBB; bytes 0x20, 0x40, 0x60 give
    // 0x204060.
    const unsigned rgb = (unsigned(p[0]) << 16) | (unsigned(p[1]) << 8) | unsigned(p[2]);
    g_object_unref(pixbuf);
    return rgb;
}

std::string colourName(unsigned rgb)
{
    char text[16];
    std::snprintf(text, sizeof text, "#%06X", rgb & 0xFFFFFFu);
    return text;
}

} // namespace list_test
