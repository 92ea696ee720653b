// What the info page's and the licence viewer's tests share: waiting for
// windows, reading back what the screen shows, the text of a buffer, the
// place of a child in a Gtk::Fixed, and writing special files into a
// sandbox.
#pragma once

#include <gdkmm/pixbuf.h>
#include <glibmm/refptr.h>
#include <gtest/gtest.h>
#include <gtkmm/textbuffer.h>

#include <string>
#include <vector>

namespace Gtk {
class Fixed;
class Widget;
class Window;
} // namespace Gtk

namespace info_test {

// Runs the main loop until the window is viewable, then lets it draw.
bool showAndWait(Gtk::Window& window, int timeoutMs = 3000);

// Lets GTK finish its redraws and the server process them.
void settle(int milliseconds = 80);

// The pixels the screen shows of a widget with a window of its own.
Glib::RefPtr<Gdk::Pixbuf> screenOf(Gtk::Widget& widget);

// How many different colours the screen shows of the widget.
int distinctColours(Gtk::Widget& widget);

// How many pixels differ between what the screen shows of the widget and
// the XPM image drawn at its origin through its mask: opaque image pixels
// must show exactly, transparent ones the black the buffer starts with.
int differingPixels(Gtk::Widget& widget, const std::string& xpmPath);

// The whole text of a buffer.
std::string bufferText(const Glib::RefPtr<Gtk::TextBuffer>& buffer);

// Equal texts; otherwise where they part, with a little of each around it,
// instead of two texts of megabytes.
testing::AssertionResult sameText(const std::string& actual, const std::string& expected);

// The position a Gtk::Fixed holds a child at.
void childPosition(Gtk::Fixed& fixed, Gtk::Widget& child, int& x, int& y);

// Special entries for "cannot be read" cases (root reads every file
// whatever its permissions, so these stand in for unreadable ones).
void makeFifo(const std::string& realPath);
void makeSymlink(const std::string& target, const std::string& realPath);

// Names of a directory's entries in the order the directory gives them.
std::vector<std::string> directoryOrder(const std::string& realPath);

} // namespace info_test
