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

// With DOROVOZEZ_SCREENSHOT_DIR naming a directory, lets the window settle
// and keeps a picture of it there as NAME.png, for a person to look at;
// without it does nothing. False only when a picture was due and failed.
bool keepScreenshot(Gtk::Window& window, const std::string& name);

} // namespace testing_harness
