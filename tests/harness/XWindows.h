// Looking at top-level windows of other processes on the test's X server:
// found by title, their map state, geometry and shape, and real clicks at
// screen positions. For end-to-end tests of the installed programs.
#pragma once

#include <string>
#include <vector>

namespace testing_harness {

struct WindowGeometry {
    int x = 0, y = 0, width = 0, height = 0;
};

// The id of a top-level window whose title is exactly `title`, 0 if none.
unsigned long findWindowByTitle(const std::string& title);
// Waits until a window with that title is mapped (viewable); 0 on timeout.
unsigned long waitForMappedWindow(const std::string& title, int timeoutMs = 10000);
bool isWindowMapped(unsigned long window);
// Whether the X server holds the window with an _XEMBED_INFO property, as an
// XEmbed client announces itself.
bool announcesXEmbed(unsigned long window);
// Waits until the window is no longer viewable; false on timeout.
bool waitForUnmapped(unsigned long window, int timeoutMs = 5000);
WindowGeometry windowGeometry(unsigned long window); // position on screen, size

// The bounding shape as [first, last] visible columns of one row, in window
// coordinates; an empty vector when the row has no visible pixel. A window
// without a shape is one full rectangle.
std::vector<std::pair<int, int>> shapeRow(unsigned long window, int row);

// How many different colours the screen shows in a rectangle of a window:
// 1 for a blank area, many for an image.
int distinctColours(unsigned long window, int x, int y, int width, int height);

// Presses and releases button 1 at a position relative to a window.
void clickWindowAt(unsigned long window, int x, int y);

} // namespace testing_harness
