// What every pop-up of the toolkit (message box, numpad, keyboard, clock and
// zone pop-ups) shares: its window hints, the place it opens at over its
// parent window, and the light frame that sets it off from the black page
// behind it.
#pragma once

#include <gdk/gdk.h>

namespace Gtk {
class Window;
}

namespace QelK {

class QelWindowMM;

// A fixed-size dialog that keeps out of the taskbar.
void setPopupHints(QelWindowMM& popup);

// Places the pop-up centred over the parent as the parent stands now, or
// centred on the screen without a parent. Call before showing.
void placeCentredOver(QelWindowMM& popup, Gtk::Window* parent);

// Places the pop-up at (offsetX, offsetY) from the parent's origin, or
// centred on the screen without a parent.
void placeAtOffset(QelWindowMM& popup, Gtk::Window* parent, int offsetX, int offsetY);

// Draws the frame along the pop-up's own window's edge when the expose
// event is for that window.
void drawPopupFrame(QelWindowMM& popup, GdkEventExpose* event);

} // namespace QelK
