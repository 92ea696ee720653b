// What the X server really shows of a widget, read back from the screen
// after GTK and the server have finished drawing; pointer moves for presses
// that end elsewhere; and solid one-colour images for tests to show.
#pragma once

#include <gdk/gdk.h>

#include <string>

namespace Gtk {
class Widget;
}

namespace testing_harness {

class SandboxRoot;

// Lets GTK finish its redraws and the server process them.
void settle(int milliseconds = 60);

// Runs the main loop until the widget is mapped (true) or time runs out.
bool waitUntilMapped(Gtk::Widget& widget, int timeoutMs = 3000);

// The colour (0xRRGGBB) the screen shows at (x, y) of the widget.
unsigned screenPixel(Gtk::Widget& widget, int x, int y);

// How many pixels of the widget's rectangle (x, y, width, height) show
// exactly rgb.
int countPixels(Gtk::Widget& widget, int x, int y, int width, int height, unsigned rgb);

// Moves the pointer (with or without a button held) to (x, y) of the widget.
void movePointerTo(Gtk::Widget& widget, int x, int y);

// Readable form of a colour (0xRRGGBB) for failure messages.
std::string colourName(unsigned rgb);

// The pixels the screen shows in the widget's allocation, taken once.
class ScreenGrab {
public:
    explicit ScreenGrab(Gtk::Widget& widget);
    ~ScreenGrab();
    ScreenGrab(const ScreenGrab&) = delete;
    ScreenGrab& operator=(const ScreenGrab&) = delete;

    int width() const;
    int height() const;
    unsigned pixel(int x, int y) const; // 0xRRGGBB
    // The columns of row y that show exactly rgb, as "x1,x2,..".
    std::string columnsOf(unsigned rgb, int y) const;
    // How many pixels differ from the drawable's, compared at the same
    // positions over the smaller of both sizes.
    int differencesFrom(GdkDrawable* drawable) const;

private:
    GdkPixbuf* pixbuf_;
};

// Writes a width x height XPM of one colour (0xRRGGBB) at a real path.
void writeSolidXpm(const std::string& realPath, int width, int height, unsigned rgb);

// The same at a terminal path inside the sandbox.
void writeSolidXpm(const SandboxRoot& sandbox, const std::string& terminalPath, int width,
    int height, unsigned rgb);

} // namespace testing_harness
