// Gives a top-level window the outline of a ShapeMask. A mask that cannot be
// created leaves the window unshaped.
#pragma once

namespace Gtk {
class Window;
}

namespace dorovozez {

class ShapeMask;

void applyShapeMask(Gtk::Window& window, const ShapeMask& mask);

} // namespace dorovozez
