// Real pointer input through the XTest extension: the X server generates the
// events, so they travel the same path as a finger on the touch screen.
#pragma once

namespace Gtk {
class Widget;
}

namespace testing_harness {

// Presses and releases button 1 at the widget's centre, or at (x, y) in the
// widget's own coordinates, and lets the main loop handle the events.
void clickWidget(Gtk::Widget& widget);
void clickWidgetAt(Gtk::Widget& widget, int x, int y);
void pressWidgetAt(Gtk::Widget& widget, int x, int y);
void releasePointer();

// Screen coordinates of a point of the widget.
void widgetToScreen(Gtk::Widget& widget, int x, int y, int& screenX, int& screenY);

} // namespace testing_harness
