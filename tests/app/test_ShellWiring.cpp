// What start-up wires between the pages, seen in the running program with
// real taps: the clock of the time and date tab shows the formats of the
// units tab from the first frame and follows every new choice there, the
// manual is reloaded whenever its tab comes into view, and a close request
// from another program reaches the pop-ups of every page.
#include "RunningProgram.h"

#include "harness/MainLoop.h"
#include "harness/XErrorTrap.h"
#include "harness/XWindows.h"

#include <gtest/gtest.h>

// GDK before Xlib, whose macros break the C++ headers.
#include <gdk/gdk.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk/gdkx.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace testing_harness;
using app_test::settingsFile;

namespace {

// Places on the tabs, in main-window coordinates.
constexpr int dateFaceTop = 158; // time and date tab: the text of the date
constexpr int timeFaceTop = 278; // ... and of the clock
constexpr int faceTextLeft = 190;
constexpr int faceTextWidth = 410;
constexpr int faceTextHeight = 56;
constexpr int unitsListX = 492; // units tab: the lists' buttons
constexpr int timeFormatListY = 559;
constexpr int dateFormatListY = 612;
constexpr int listRowHeight = 48; // an open drop-down list

Display* xdisplay() { return GDK_DISPLAY_XDISPLAY(gdk_display_get_default()); }

// The pixels (0xRRGGBB) the screen shows in a rectangle of a window, row by
// row.
std::vector<unsigned long> screenPixels(unsigned long window, int x, int y, int width, int height)
{
    const WindowGeometry g = windowGeometry(window);
    XSync(xdisplay(), False);
    XImage* image = XGetImage(xdisplay(), DefaultRootWindow(xdisplay()), g.x + x, g.y + y,
        static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
    std::vector<unsigned long> pixels;
    if (image == nullptr)
        return pixels;
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column)
            pixels.push_back(XGetPixel(image, column, row));
    }
    XDestroyImage(image);
    return pixels;
}

// How wide the light text of a clock face is: from its first to its last
// column with a light pixel; 0 without any.
int textWidth(unsigned long window, int top)
{
    const std::vector<unsigned long> pixels
        = screenPixels(window, faceTextLeft, top, faceTextWidth, faceTextHeight);
    int first = faceTextWidth;
    int last = -1;
    for (size_t i = 0; i < pixels.size(); ++i) {
        const unsigned long p = pixels[i];
        const bool light
            = ((p >> 16) & 0xff) > 0xc0 && ((p >> 8) & 0xff) > 0xc0 && (p & 0xff) > 0xc0;
        if (!light)
            continue;
        const int column = static_cast<int>(i % faceTextWidth);
        first = std::min(first, column);
        last = std::max(last, column);
    }
    return last < 0 ? 0 : last - first + 1;
}

// The top-level windows the server shows now.
std::set<unsigned long> viewableTopLevels()
{
    XErrorTrap trap;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    std::set<unsigned long> shown;
    if (!XQueryTree(xdisplay(), DefaultRootWindow(xdisplay()), &root, &parent, &children, &count))
        return shown;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(xdisplay(), children[i], &attributes)
            && attributes.map_state == IsViewable)
            shown.insert(children[i]);
    }
    if (children != nullptr)
        XFree(children);
    return shown;
}

class ShellWiring : public app_test::RunningProgram {
protected:
    void SetUp() override
    {
        RunningProgram::SetUp();
        // The manual's reader is a stand-in that counts its starts.
        sandbox.addStubCommand("qopdfreader");
    }

    // Starts the program and opens its main window.
    void startOnMainWindow(std::vector<std::string> arguments = {})
    {
        RunningProgram::start(std::move(arguments));
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_NE(openMainWindow(), 0u) << program->output();
    }

    // Taps the main window and gives the top-level window that this brought
    // up; 0 when none came.
    unsigned long tapForPopup(int x, int y)
    {
        const std::set<unsigned long> before = viewableTopLevels();
        clickWindowAt(mainWindow, x, y);
        unsigned long popup = 0;
        runMainLoopUntil([&] {
            for (unsigned long window : viewableTopLevels()) {
                if (before.count(window) == 0)
                    popup = window;
            }
            return popup != 0;
        });
        runMainLoopFor(100);
        return popup;
    }

    // On the units tab: opens the list at y and picks its row.
    void chooseOnUnitsTab(int listY, int row)
    {
        const unsigned long list = tapForPopup(unitsListX, listY);
        ASSERT_NE(list, 0u) << "the list at y " << listY << " did not open";
        clickWindowAt(list, 75, row * listRowHeight + listRowHeight / 2);
        ASSERT_TRUE(waitForUnmapped(list));
        runMainLoopFor(200);
    }
};

// The clock shows the stored formats from the start (here 12 hours and
// year first), and each choice on the units tab at once. The 12-hour text
// is the wider one by its AM/PM mark.
TEST_F(ShellWiring, ClockShowsTheStoredFormatsAndFollowsTheUnitsTab)
{
    std::string settings = sandbox.readFile(settingsFile());
    for (const auto& change :
        { std::make_pair(std::string("TimeFormat = \"24\""), std::string("TimeFormat = \"12\"")),
            std::make_pair(std::string("DateFormat = \"DDMMYYYY\""),
                std::string("DateFormat = \"YYYYMMDD\"")) }) {
        const size_t at = settings.find(change.first);
        ASSERT_NE(at, std::string::npos) << change.first;
        settings.replace(at, change.first.size(), change.second);
    }
    sandbox.writeFile(settingsFile(), settings);
    startOnMainWindow();

    tapTab(1);
    const std::vector<unsigned long> storedDate
        = screenPixels(mainWindow, faceTextLeft, dateFaceTop, faceTextWidth, faceTextHeight);
    const int storedTime = textWidth(mainWindow, timeFaceTop);
    ASSERT_GT(storedTime, 0) << "no clock text where it is expected";

    tapTab(4);
    chooseOnUnitsTab(dateFormatListY, 0); // DDMMYYYY
    chooseOnUnitsTab(timeFormatListY, 0); // 24 hours
    tapTab(1);
    EXPECT_NE(screenPixels(mainWindow, faceTextLeft, dateFaceTop, faceTextWidth, faceTextHeight),
        storedDate);
    const int twentyFour = textWidth(mainWindow, timeFaceTop);
    EXPECT_LT(twentyFour, storedTime - 10);

    tapTab(4);
    chooseOnUnitsTab(dateFormatListY, 4); // YYYYMMDD
    chooseOnUnitsTab(timeFormatListY, 1); // 12 hours
    tapTab(1);
    EXPECT_EQ(screenPixels(mainWindow, faceTextLeft, dateFaceTop, faceTextWidth, faceTextHeight),
        storedDate);
    EXPECT_GT(textWidth(mainWindow, timeFaceTop), twentyFour + 10);
}

// With no reader window yet, every reload of the manual starts the reader.
TEST_F(ShellWiring, ManualIsReloadedWhenItsTabIsTappedAndWhenTheWindowOpensOnIt)
{
    startOnMainWindow();
    auto readerStarts = [this] { return sandbox.stubCalls("qopdfreader").size(); };
    const size_t before = readerStarts();

    tapTab(2);
    EXPECT_TRUE(runMainLoopUntil([&] { return readerStarts() == before + 1; }))
        << "tapping the manual tab";

    ASSERT_EQ(sendEvent("0"), 0);
    ASSERT_TRUE(waitForUnmapped(mainWindow));
    openMainWindow();
    EXPECT_TRUE(runMainLoopUntil([&] { return readerStarts() == before + 2; }))
        << "opening the window on the manual tab";

    // Opened on another tab, the manual is left alone.
    tapTab(0);
    ASSERT_EQ(sendEvent("0"), 0);
    ASSERT_TRUE(waitForUnmapped(mainWindow));
    openMainWindow();
    runMainLoopFor(300);
    EXPECT_EQ(readerStarts(), before + 2);
}

struct Popup {
    const char* name;
    std::vector<int> tabSlots; // tapped in turn to bring its tab up
    int x, y; // what opens it on that tab
};

// Each page's pop-up, opened by a tap and closed by another program's close
// request together with the main window.
TEST_F(ShellWiring, CloseRequestHidesThePopupsOfEveryPage)
{
    startOnMainWindow({ "--copyright-enabled" });
    const Popup popups[] = {
        { "date setter", { 1 }, 360, 186 }, { "unit list", { 4 }, unitsListX, 111 },
        { "object pool confirmation", { 5 }, 551, 632 }, { "numpad", { 5 }, 553, 224 },
        { "licence viewer", { 6, 0 }, 591, 685 }, // the last slot pages on to the info tab
    };
    for (const Popup& p : popups) {
        SCOPED_TRACE(p.name);
        if (!isWindowMapped(mainWindow))
            openMainWindow();
        for (int slot : p.tabSlots)
            tapTab(slot);
        const unsigned long popup = tapForPopup(p.x, p.y);
        ASSERT_NE(popup, 0u) << "did not open";

        ASSERT_EQ(sendEvent("0"), 0);
        EXPECT_TRUE(waitForUnmapped(mainWindow));
        EXPECT_TRUE(waitForUnmapped(popup, 2000));
    }
}

} // namespace
