/*
 * Inspects windows of any client on the X server through Xlib: a walk of the window tree from the
 * root, attributes, properties, shape rectangles and root-window pixels. Queries of attributes,
 * properties and shapes run inside an XErrorTrap, so a window destroyed mid-query gives a failed
 * call and a default result. The waiting helpers repeat these queries from the main loop until
 * they succeed or time runs out.
 */
#include "harness/XWindows.h"

#include "harness/MainLoop.h"
#include "harness/XErrorTrap.h"

// gtkmm before Xlib, whose macros break its headers.
#include <gdk/gdk.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/shape.h>
#include <gdk/gdkx.h>

#include <algorithm>
#include <functional>
#include <set>

namespace testing_harness {
namespace {

Display* xdisplay() { return GDK_DISPLAY_XDISPLAY(gdk_display_get_default()); }

bool hasTitle(Window window, const std::string& title)
{
    char* name = nullptr;
    bool match = false;
    if (XFetchName(xdisplay(), window, &name) && name != nullptr) {
        match = title == name;
        XFree(name);
    }
    return match;
}

// Depth first, in the order XQueryTree lists children, bottommost first; the walk stops at the
// first accepted window, and 0 means none was found or the query failed.
unsigned long searchTree(Window parent, const std::function<bool(Window)>& accept)
{
    Window root = 0, parentOut = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(xdisplay(), parent, &root, &parentOut, &children, &count))
        return 0;
    unsigned long found = 0;
    for (unsigned i = 0; i < count && found == 0; ++i) {
        if (accept(children[i]))
            found = children[i];
        else
            found = searchTree(children[i], accept);
    }
    if (children != nullptr)
        XFree(children);
    return found;
}

} // namespace

unsigned long findWindowByTitle(const std::string& title)
{
    XErrorTrap trap;
    return searchTree(DefaultRootWindow(xdisplay()), [&](Window w) { return hasTitle(w, title); });
}

bool isWindowMapped(unsigned long window)
{
    XErrorTrap trap;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(xdisplay(), window, &attributes))
        return false;
    // IsViewable needs the window and all its ancestors mapped; a failed query, as for a destroyed
    // window, also counts as not mapped.
    return attributes.map_state == IsViewable;
}

bool announcesXEmbed(unsigned long window)
{
    XErrorTrap trap;
    const Atom xembedInfo = XInternAtom(xdisplay(), "_XEMBED_INFO", False);
    Atom type = None;
    int format = 0;
    unsigned long items = 0, remaining = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(xdisplay(), window, xembedInfo, 0, 2, False, xembedInfo,
        &type, &format, &items, &remaining, &data);
    if (data != nullptr)
        XFree(data);
    // Two 32-bit items are requested, and only a property whose type is _XEMBED_INFO itself with
    // exactly both items present is accepted.
    return status == Success && type == xembedInfo && format == 32 && items == 2;
}

unsigned long waitForMappedWindow(const std::string& title, int timeoutMs)
{
    unsigned long window = 0;
    runMainLoopUntil(
        [&] {
            // The tree is searched anew on each check, so a window created after the first check
            // is still found; window stays 0 on timeout.
            XErrorTrap trap;
            window = searchTree(DefaultRootWindow(xdisplay()),
                [&](Window w) { return hasTitle(w, title) && isWindowMapped(w); });
            return window != 0;
        },
        timeoutMs);
    return window;
}

bool waitForUnmapped(unsigned long window, int timeoutMs)
{
    return runMainLoopUntil([&] { return !isWindowMapped(window); }, timeoutMs);
}

WindowGeometry windowGeometry(unsigned long window)
{
    XErrorTrap trap;
    WindowGeometry geometry;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(xdisplay(), window, &attributes))
        return geometry;
    Window child = 0;
    // Translating the window's (0, 0) to the root gives its screen position; a failed attribute
    // query leaves all four fields 0.
    XTranslateCoordinates(
        xdisplay(), window, DefaultRootWindow(xdisplay()), 0, 0, &geometry.x, &geometry.y, &child);
    geometry.width = attributes.width;
    geometry.height = attributes.height;
    return geometry;
}

std::vector<std::pair<int, int>> shapeRow(unsigned long window, int row)
{
    XErrorTrap trap;
    int count = 0, ordering = 0;
    XRectangle* rectangles
        = XShapeGetRectangles(xdisplay(), window, ShapeBounding, &count, &ordering);
    std::vector<std::pair<int, int>> spans;
    for (int i = 0; i < count; ++i) {
        const XRectangle& r = rectangles[i];
        // Spans are inclusive: a rectangle at x 5 of width 10 covers columns 5 to 14.
        if (row >= r.y && row < r.y + r.height)
            spans.emplace_back(r.x, r.x + r.width - 1);
    }
    if (rectangles != nullptr)
        XFree(rectangles);
    // Merge touching rectangles into runs of visible columns.
    std::sort(spans.begin(), spans.end());
    std::vector<std::pair<int, int>> merged;
    for (const auto& span : spans) {
        // After sorting, a span starting at most one column past the last run's end joins it:
        // [0,9], [10,19] and [25,30] become [0,19] and [25,30].
        if (!merged.empty() && span.first <= merged.back().second + 1)
            merged.back().second = std::max(merged.back().second, span.second);
        else
            merged.push_back(span);
    }
    return merged;
}

int distinctColours(unsigned long window, int x, int y, int width, int height)
{
    const WindowGeometry g = windowGeometry(window);
    // Sync so that drawing already requested is done before the pixels are read from the root at
    // the window's screen position.
    XSync(xdisplay(), False);
    XImage* image = XGetImage(xdisplay(), DefaultRootWindow(xdisplay()), g.x + x, g.y + y,
        static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return 0;
    std::set<unsigned long> colours;
    // Raw pixel values are counted, so 1 means a single colour throughout; a failed read gives 0.
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column)
            colours.insert(XGetPixel(image, column, row));
    }
    XDestroyImage(image);
    return static_cast<int>(colours.size());
}

void clickWindowAt(unsigned long window, int x, int y)
{
    const WindowGeometry g = windowGeometry(window);
    XTestFakeMotionEvent(xdisplay(), -1, g.x + x, g.y + y, CurrentTime);
    // Press and release go out together with no pause between them; one sync and 30 ms of main
    // loop follow.
    XTestFakeButtonEvent(xdisplay(), 1, True, CurrentTime);
    XTestFakeButtonEvent(xdisplay(), 1, False, CurrentTime);
    XSync(xdisplay(), False);
    runMainLoopFor(30);
}

} // namespace testing_harness
