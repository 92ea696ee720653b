// What the X server shows of a widget: pixels read back from the screen
// after GTK has drawn, and pointer moves for presses that end elsewhere.
#pragma once

#include <string>

namespace Gtk {
class Widget;
}

namespace qelk_test {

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

// Readable form of a colour for failure messages.
std::string colourName(unsigned rgb);

} // namespace qelk_test
