// Measures, on a private Xvfb, how fast dorovozez answers an operator,
// side by side with the floor of any gtkmm 2.4 program (a bare program that
// maps one 96 x 96 window, as the configuration button is), all in one run:
//
//   - exec until the configuration button is mapped, and the peak resident
//     memory at that moment (against the bare window's map);
//   - once start-up has settled, a tap on the configuration button until
//     the main window is mapped and its first page drawn;
//   - then a tap on each tab of the column until that page is drawn.
//
// A drawing has landed when the X server reports no more damage to the
// window for a while; its time is that of the last report. Taps are real
// button events through XTest. Prints the medians with their ratios to the
// floor and the goals, and exits with status 1 when a goal is missed.
#include "harness/SandboxRoot.h"
#include "harness/XvfbServer.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Goals, as multiples of the bare window's figures.
constexpr double startupGoal = 1.5;
constexpr double memoryGoal = 1.4;
constexpr double tapGoal = 2.0;

// Damage that stops for this long means the drawing is complete.
constexpr int quietMs = 150;
constexpr int timeoutMs = 10000;

// The main window's tab column: slot k is 96 pixels high from y = 96 k,
// centred at x = 672 (exit holder 91, frame strip 17, page area 516).
constexpr int tabColumnX = 672;
constexpr int tabSize = 96;
// Tabs tapped in turn after the main window opens: the six slots that hold
// tabs with every brand (the seventh pages the column on), the first last.
const std::vector<int> tappedSlots { 1, 2, 3, 4, 5, 0 };

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string procStatus(pid_t pid, const std::string& key)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(key + ":", 0) == 0)
            return line.substr(key.size() + 1);
    }
    return std::string();
}

long peakRssKiB(pid_t pid)
{
    const std::string value = procStatus(pid, "VmHWM");
    return value.empty() ? -1 : std::stol(value);
}

// User and system time of the process, in clock ticks.
long cpuTicks(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t afterName = text.rfind(')');
    if (afterName == std::string::npos)
        return -1;
    std::istringstream fields(text.substr(afterName + 2));
    std::string field;
    long utime = 0, stime = 0;
    // Fields from the state (3rd) on; utime and stime are the 14th and 15th.
    for (int index = 3; index <= 15 && fields >> field; ++index) {
        if (index == 14)
            utime = std::stol(field);
        if (index == 15)
            stime = std::stol(field);
    }
    return utime + stime;
}

// Start-up has settled when the process used no more than a tick of CPU
// time in 200 ms.
bool waitUntilSettled(pid_t pid)
{
    const auto start = Clock::now();
    long previous = cpuTicks(pid);
    int calm = 0;
    while (millisecondsSince(start) < timeoutMs) {
        usleep(100 * 1000);
        const long now = cpuTicks(pid);
        calm = now - previous <= 1 ? calm + 1 : 0;
        previous = now;
        if (calm >= 2)
            return true;
    }
    return false;
}

bool titled(Display* display, Window window, const std::string& title)
{
    char* name = nullptr;
    bool match = false;
    if (XFetchName(display, window, &name) && name != nullptr) {
        match = title == name;
        XFree(name);
    }
    return match;
}

// A top-level window (a child of the root: no window manager runs) by
// title; of several (GDK's hidden leader window carries the program's name
// too) the largest.
Window findWindow(Display* display, const std::string& title)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    long largest = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            if (!titled(display, children[i], title)
                || !XGetWindowAttributes(display, children[i], &attributes))
                continue;
            const long area = static_cast<long>(attributes.width) * attributes.height;
            if (area > largest) {
                largest = area;
                found = children[i];
            }
        }
        XFree(children);
    }
    return found;
}

void windowOrigin(Display* display, Window window, int& x, int& y)
{
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
}

struct Launch {
    pid_t pid = -1;
    double milliseconds = -1;
    long peakKiB = -1;
};

// Starts the program and waits for the MapNotify of its window `title`.
Launch launch(Display* display, const char* program, const std::string& title)
{
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, True);
    Launch result;
    const auto start = Clock::now();
    result.pid = fork();
    if (result.pid == 0) {
        freopen("/dev/null", "w", stdout);
        freopen("/dev/null", "w", stderr);
        execl(program, program, static_cast<char*>(nullptr));
        _exit(127);
    }
    while (true) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify && titled(display, event.xmap.window, title)) {
            result.milliseconds = millisecondsSince(start);
            result.peakKiB = peakRssKiB(result.pid);
            break;
        }
    }
    XSelectInput(display, DefaultRootWindow(display), NoEventMask);
    return result;
}

void stop(pid_t pid)
{
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// Follows everything drawn on the screen (the damage of the root window and
// all windows in it) and the mapping of top-level windows.
class DamageWatch {
public:
    DamageWatch(Display* display, int damageEventBase)
        : display_(display)
        , notifyType_(damageEventBase + XDamageNotify)
        , damage_(XDamageCreate(display, DefaultRootWindow(display), XDamageReportRawRectangles))
    {
        XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
        XSync(display, False);
    }
    ~DamageWatch()
    {
        XDamageDestroy(display_, damage_);
        XSelectInput(display_, DefaultRootWindow(display_), NoEventMask);
        XSync(display_, True);
    }
    DamageWatch(const DamageWatch&) = delete;
    DamageWatch& operator=(const DamageWatch&) = delete;

    // Lets what is drawing now finish and forgets it.
    void drain() { waitForQuiet(Clock::now(), Wait::Drain); }

    // Taps at (x, y) on the screen and returns the milliseconds from the
    // press until the last damage before the screen fell quiet; with
    // `untilMapped` (a window title), only damage after that window's
    // MapNotify counts. -1 when nothing was drawn.
    double tap(int x, int y, const std::string& untilMapped = std::string())
    {
        XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
        XSync(display_, False);
        drain();
        const auto start = Clock::now();
        XTestFakeButtonEvent(display_, 1, True, CurrentTime);
        XTestFakeButtonEvent(display_, 1, False, CurrentTime);
        XFlush(display_);
        untilMapped_ = untilMapped;
        return waitForQuiet(start, untilMapped.empty() ? Wait::Drawing : Wait::MapAndDrawing);
    }

private:
    enum class Wait { Drain, Drawing, MapAndDrawing };

    double waitForQuiet(Clock::time_point start, Wait wait)
    {
        bool mapped = wait != Wait::MapAndDrawing;
        double lastDamage = -1;
        while (millisecondsSince(start) < timeoutMs) {
            while (XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                if (event.type == MapNotify && titled(display_, event.xmap.window, untilMapped_))
                    mapped = true;
                else if (event.type == notifyType_ && mapped)
                    lastDamage = millisecondsSince(start);
            }
            const double since = lastDamage < 0 ? 0 : millisecondsSince(start) - lastDamage;
            if (lastDamage >= 0 && since >= quietMs)
                return lastDamage;
            if (lastDamage < 0 && wait == Wait::Drain && millisecondsSince(start) >= quietMs)
                return -1; // nothing was drawing
            pollfd descriptor { ConnectionNumber(display_), POLLIN, 0 };
            poll(&descriptor, 1, std::max(1, quietMs - static_cast<int>(since)));
        }
        return lastDamage;
    }

    Display* display_;
    int notifyType_;
    Damage damage_;
    std::string untilMapped_;
};

double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Figures {
    std::vector<double> bareMap, startup, openMainWindow, tabTaps;
    std::vector<double> bareKiB, startupKiB, settledKiB;
    std::vector<std::vector<double>> perSlot = std::vector<std::vector<double>>(tappedSlots.size());
};

// One run of dorovozez: start-up, then the taps once it has settled.
bool measureProgram(Display* display, int damageEventBase, Figures& figures, bool keep)
{
    const Launch started = launch(display, DOROVOZEZ_BIN, "dorovozez_sw");
    const bool settled = waitUntilSettled(started.pid);
    const Window button = findWindow(display, "dorovozez_sw");
    std::vector<double> slotTimes;
    double open = -1;
    if (settled && button != 0) {
        DamageWatch watch(display, damageEventBase);
        int x = 0, y = 0;
        windowOrigin(display, button, x, y);
        open = watch.tap(x + 48, y + 48, "dorovozez");
        // The main window exists from its first showing on.
        const Window main = findWindow(display, "dorovozez");
        windowOrigin(display, main, x, y);
        for (int slot : tappedSlots)
            slotTimes.push_back(watch.tap(x + tabColumnX, y + slot * tabSize + tabSize / 2));
    }
    const long settledKiB = peakRssKiB(started.pid);
    stop(started.pid);
    if (!settled || open <= 0
        || std::any_of(slotTimes.begin(), slotTimes.end(), [](double t) { return t <= 0; })) {
        std::fprintf(stderr, "a run of dorovozez %s\n",
            !settled        ? "did not settle"
                : open <= 0 ? "did not open its main window"
                            : "did not draw a tab");
        return false;
    }
    if (keep) {
        figures.startup.push_back(started.milliseconds);
        figures.startupKiB.push_back(static_cast<double>(started.peakKiB));
        figures.settledKiB.push_back(static_cast<double>(settledKiB));
        figures.openMainWindow.push_back(open);
        for (size_t i = 0; i < slotTimes.size(); ++i) {
            figures.perSlot[i].push_back(slotTimes[i]);
            figures.tabTaps.push_back(slotTimes[i]);
        }
    }
    return true;
}

void measureBare(Display* display, Figures& figures, bool keep)
{
    const Launch started = launch(display, BARE_WINDOW_BIN, "bare_sw");
    stop(started.pid);
    if (keep) {
        figures.bareMap.push_back(started.milliseconds);
        figures.bareKiB.push_back(static_cast<double>(started.peakKiB));
    }
}

// Prints one figure beside its floor; false when its goal is missed.
bool report(const char* what, double value, const char* unit, double floor, double goal)
{
    const double ratio = value / floor;
    const bool met = ratio <= goal;
    std::printf("  %-52s %8.1f %-3s %6.2f x   goal <= %.2f x  %s\n", what, value, unit, ratio, goal,
        met ? "met" : "MISSED");
    return met;
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    testing_harness::XvfbServer xserver;
    testing_harness::SandboxRoot sandbox;
    sandbox.installData();
    sandbox.installTerminalFiles();
    Display* display = XOpenDisplay(nullptr);
    int damageEventBase = 0, damageErrorBase = 0, xtest = 0;
    if (display == nullptr || !XDamageQueryExtension(display, &damageEventBase, &damageErrorBase)
        || !XTestQueryExtension(display, &xtest, &xtest, &xtest, &xtest)) {
        std::fprintf(stderr, "cannot open the private display with DAMAGE and XTEST\n");
        return 1;
    }

    Figures figures;
    // One warm-up each: the first exec pays for the page cache.
    measureBare(display, figures, false);
    if (!measureProgram(display, damageEventBase, figures, false))
        return 1;
    for (int i = 0; i < runs; ++i) {
        measureBare(display, figures, true);
        if (!measureProgram(display, damageEventBase, figures, true))
            return 1;
    }
    XCloseDisplay(display);

    const double bareMap = median(figures.bareMap);
    const double bareMiB = median(figures.bareKiB) / 1024;
    std::printf("dorovozez against a bare gtkmm 96x96 window, medians of %d runs\n", runs);
    std::printf("  %-52s %8.1f ms\n", "floor: bare window mapped after exec", bareMap);
    std::printf("  %-52s %8.1f MiB\n", "floor: its peak RSS then", bareMiB);
    bool met = true;
    met &= report(
        "exec -> configuration button mapped", median(figures.startup), "ms", bareMap, startupGoal);
    met &= report(
        "peak RSS at that moment", median(figures.startupKiB) / 1024, "MiB", bareMiB, memoryGoal);
    met &= report("tap on the button -> main window and first page drawn",
        median(figures.openMainWindow), "ms", bareMap, tapGoal);
    char what[64];
    std::snprintf(
        what, sizeof what, "tap on a tab -> its page drawn (%zu taps)", figures.tabTaps.size());
    met &= report(what, median(figures.tabTaps), "ms", bareMap, tapGoal);
    for (size_t i = 0; i < tappedSlots.size(); ++i) {
        std::printf("    tab %d %44s %8.1f ms %6.2f x\n", tappedSlots[i] + 1, "",
            median(figures.perSlot[i]), median(figures.perSlot[i]) / bareMap);
    }
    std::printf("  %-52s %8.1f MiB %6.2f x   (no goal)\n", "peak RSS once start-up has settled",
        median(figures.settledKiB) / 1024, median(figures.settledKiB) / 1024 / bareMiB);
    return met ? 0 : 1;
}
