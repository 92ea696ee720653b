// Measures, on a private Xvfb, the time from exec until a program's first
// window is mapped and the peak resident memory at that moment, for
// dorovozez (in a sandbox of the simulated terminal) and for a bare gtkmm
// program mapping one 96 x 96 window. Prints the medians and their ratio.
#include "harness/SandboxRoot.h"
#include "harness/XvfbServer.h"

#include <X11/Xlib.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Sample {
    double milliseconds;
    long peakKiB;
};

long peakRssKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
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

// Starts the program and waits for the MapNotify of its window titled
// `title` (a child of the root: no window manager runs).
Sample measure(Display* display, const char* program, const std::string& title)
{
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, True);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        freopen("/dev/null", "w", stdout);
        execl(program, program, static_cast<char*>(nullptr));
        _exit(127);
    }
    Sample sample { -1, -1 };
    while (true) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify && titled(display, event.xmap.window, title)) {
            sample.milliseconds
                = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            sample.peakKiB = peakRssKiB(pid);
            break;
        }
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    XSelectInput(display, DefaultRootWindow(display), NoEventMask);
    return sample;
}

Sample median(std::vector<Sample> samples)
{
    std::sort(samples.begin(), samples.end(),
              [](const Sample& a, const Sample& b) { return a.milliseconds < b.milliseconds; });
    Sample m = samples[samples.size() / 2];
    std::vector<long> memory;
    for (const Sample& s : samples)
        memory.push_back(s.peakKiB);
    std::sort(memory.begin(), memory.end());
    m.peakKiB = memory[memory.size() / 2];
    return m;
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
    if (display == nullptr) {
        std::fprintf(stderr, "cannot open the private display\n");
        return 1;
    }
    // One warm-up each: the first exec pays for the page cache.
    measure(display, BARE_WINDOW_BIN, "bare_sw");
    measure(display, DOROVOZEZ_BIN, "dorovozez_sw");

    std::vector<Sample> bare, program;
    for (int i = 0; i < runs; ++i) {
        bare.push_back(measure(display, BARE_WINDOW_BIN, "bare_sw"));
        program.push_back(measure(display, DOROVOZEZ_BIN, "dorovozez_sw"));
    }
    const Sample b = median(bare);
    const Sample p = median(program);
    std::printf("start-up until the first window is mapped, median of %d runs\n", runs);
    std::printf("  %-28s %8.1f ms  peak RSS %7ld KiB\n", "bare gtkmm 96x96 window", b.milliseconds, b.peakKiB);
    std::printf("  %-28s %8.1f ms  peak RSS %7ld KiB\n", "dorovozez", p.milliseconds, p.peakKiB);
    std::printf("  %-28s %8.2f x           %7.2f x\n", "ratio", p.milliseconds / b.milliseconds,
                static_cast<double>(p.peakKiB) / static_cast<double>(b.peakKiB));
    XCloseDisplay(display);
    return 0;
}
