// A window a stale id file may name: a plain top-level window of another X
// client than the test's GTK, that does not announce XEmbed. The pages must
// leave it where it is.
//
// This brings Xlib, whose macros break gtkmm's and GoogleTest's headers:
// include it after those.
#pragma once

#include <X11/Xlib.h>

namespace tab_test {

class StrangerWindow {
public:
    StrangerWindow()
        : display_(XOpenDisplay(nullptr))
    {
        if (display_ == nullptr)
            return;
        window_ = XCreateSimpleWindow(
            display_, DefaultRootWindow(display_), 600, 0, 120, 90, 0, 0, 0xffffff);
        XMapWindow(display_, window_);
        XSync(display_, False);
    }
    ~StrangerWindow()
    {
        if (display_ == nullptr)
            return;
        XDestroyWindow(display_, window_);
        XCloseDisplay(display_);
    }
    StrangerWindow(const StrangerWindow&) = delete;
    StrangerWindow& operator=(const StrangerWindow&) = delete;

    // 0 when no second connection to the X server could be made.
    unsigned long id() const { return window_; }

    // Still a top-level window, as its client made it: not taken into
    // another window.
    bool stillTopLevel() const
    {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display_, window_, &root, &parent, &children, &count))
            return false;
        if (children != nullptr)
            XFree(children);
        return parent == root;
    }

private:
    Display* display_;
    Window window_ = 0;
};

} // namespace tab_test
