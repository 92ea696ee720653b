// Captures what the X server shows of a window (embedded windows and shape
// included) into a PNG file, for looking at a page after a test.
#pragma once

#include <string>

namespace Gtk {
class Window;
}

namespace testing_harness {

// Returns false when the window is not mapped or the file cannot be written.
bool captureWindow(Gtk::Window& window, const std::string& pngPath);

} // namespace testing_harness
