// What the X server shows of a widget: its on-screen rectangle copied from
// the root window (embedded windows of other processes included), with
// counts of the colours the tests look for.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <string>

namespace Gtk {
class Widget;
}

namespace tab_test {

struct Rgb {
    int r, g, b;
};

class ScreenArea {
public:
    // The widget's rectangle, or only rows [firstRow, lastRow) of it.
    explicit ScreenArea(Gtk::Widget& widget, int firstRow = 0, int lastRow = -1);
    ~ScreenArea();
    ScreenArea(const ScreenArea&) = delete;
    ScreenArea& operator=(const ScreenArea&) = delete;

    bool valid() const { return pixbuf_ != nullptr; }
    int width() const;
    int height() const;
    Rgb pixel(int x, int y) const;

    // Share of pixels within `tolerance` of the colour in every channel.
    double shareOf(Rgb colour, int tolerance) const;
    // Share of pixels darker than `limit` in every channel.
    double shareDarkerThan(int limit) const;
    // Share of pixels that differ from the other area's by more than
    // `tolerance` in some channel; 1 when the sizes differ.
    double differenceTo(const ScreenArea& other, int tolerance) const;

    bool save(const std::string& pngPath) const;

private:
    // Share of the positions (x, y) for which `matches(x, y)` holds.
    template <typename Match> double shareWhere(Match matches) const;

    GdkPixbuf* pixbuf_ = nullptr;
};

// Where a test keeps its screenshots: $DOROVOZEZ_SCREENSHOT_DIR, created
// when needed; empty when the variable is not set.
std::string screenshotDir();

} // namespace tab_test
