/*
 * Copies a widget's on-screen rectangle, or a band of its rows, from the X root window into a
 * pixbuf and measures it. Every measure counts positions through shareWhere and divides by the
 * area, so each result lies between 0 and 1. The pixbuf is owned by the object and released in the
 * destructor.
 */
#include "ScreenArea.h"

#include "harness/XInput.h"

#include <gdk/gdk.h>
#include <glib/gstdio.h>
#include <gtkmm/widget.h>

#include <cstdlib>

namespace tab_test {

namespace {

// Within `tolerance` of each other in every channel.
bool near(Rgb a, Rgb b, int tolerance)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance
        && std::abs(a.b - b.b) <= tolerance;
}

} // namespace

ScreenArea::ScreenArea(Gtk::Widget& widget, int firstRow, int lastRow)
{
    const Gtk::Allocation allocation = widget.get_allocation();
    // A negative lastRow means the whole height; for example, firstRow 10 and lastRow -1 on a
    // 100-row widget capture 90 rows starting at row 10.
    const int rows = lastRow < 0 ? allocation.get_height() : lastRow;
    int x = 0, y = 0;
    testing_harness::widgetToScreen(widget, 0, firstRow, x, y);
    // Syncing first lets the X server finish pending drawing before the root window is read.
    gdk_display_sync(gdk_display_get_default());
    pixbuf_ = gdk_pixbuf_get_from_drawable(nullptr, gdk_get_default_root_window(), nullptr, x, y, 0,
        0, allocation.get_width(), rows - firstRow);
}

ScreenArea::~ScreenArea()
{
    if (pixbuf_ != nullptr)
        g_object_unref(pixbuf_);
}

int ScreenArea::width() const { return pixbuf_ != nullptr ? gdk_pixbuf_get_width(pixbuf_) : 0; }

int ScreenArea::height() const { return pixbuf_ != nullptr ? gdk_pixbuf_get_height(pixbuf_) : 0; }

Rgb ScreenArea::pixel(int x, int y) const
{
    // Rows are rowstride bytes apart, which can exceed width times channels, and only the first
    // three channels are read, so any alpha is ignored; no bounds are checked here.
    const guchar* row = gdk_pixbuf_get_pixels(pixbuf_) + y * gdk_pixbuf_get_rowstride(pixbuf_);
    const guchar* p = row + x * gdk_pixbuf_get_n_channels(pixbuf_);
    return { p[0], p[1], p[2] };
}

template <typename Match> double ScreenArea::shareWhere(Match matches) const
{
    long matching = 0;
    for (int y = 0; y < height(); ++y)
        for (int x = 0; x < width(); ++x)
            if (matches(x, y))
                ++matching;
    // Callers make sure width and height are non-zero before calling, so this division never
    // divides by zero.
    return double(matching) / (double(width()) * height());
}

double ScreenArea::shareOf(Rgb colour, int tolerance) const
{
    if (!valid() || width() == 0 || height() == 0)
        return 0;
    return shareWhere([&](int x, int y) { return near(pixel(x, y), colour, tolerance); });
}

double ScreenArea::shareDarkerThan(int limit) const
{
    if (!valid() || width() == 0 || height() == 0)
        return 0;
    return shareWhere([&](int x, int y) {
        const Rgb p = pixel(x, y);
        return p.r < limit && p.g < limit && p.b < limit;
    });
}

double ScreenArea::differenceTo(const ScreenArea& other, int tolerance) const
{
    // An invalid or differently sized area counts as entirely different.
    if (!valid() || !other.valid() || width() != other.width() || height() != other.height())
        return 1;
    return shareWhere(
        [&](int x, int y) { return !near(pixel(x, y), other.pixel(x, y), tolerance); });
}

bool ScreenArea::save(const std::string& pngPath) const
{
    return valid() && gdk_pixbuf_save(pixbuf_, pngPath.c_str(), "png", nullptr, nullptr);
}

std::string screenshotDir()
{
    const char* dir = std::getenv("DOROVOZEZ_SCREENSHOT_DIR");
    // Unset and empty are treated alike, so callers can test the result for emptiness to skip
    // saving.
    if (dir == nullptr || *dir == '\0')
        return std::string();
    g_mkdir_with_parents(dir, 0755);
    return dir;
}

} // namespace tab_test
