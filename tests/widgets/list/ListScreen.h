// What the list tests need from the screen: solid-colour images to tell the
// choices apart, and the colours the X server really shows.
#pragma once

#include <string>

namespace Gtk {
class Widget;
}

namespace list_test {

// Writes an XPM file of one colour (0xRRGGBB).
void writeSolidXpm(const std::string& path, int width, int height, unsigned rgb);

// Lets GTK finish its redraws and the X server process them.
void settle(int milliseconds = 60);

// Runs the main loop until the widget is mapped; false on timeout.
bool waitUntilMapped(Gtk::Widget& widget, int timeoutMs = 3000);

// The colour (0xRRGGBB) the screen shows at (x, y) of the widget.
unsigned screenPixel(Gtk::Widget& widget, int x, int y);

// Readable form of a colour for failure messages.
std::string colourName(unsigned rgb);

} // namespace list_test
