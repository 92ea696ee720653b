#include "InfoTestSupport.h"

#include "harness/MainLoop.h"

#include <gdk/gdkx.h>
#include <gtkmm/fixed.h>
#include <gtkmm/window.h>

#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <stdexcept>

namespace info_test {

bool showAndWait(Gtk::Window& window, int timeoutMs)
{
    // settle runs even after a timeout, so the result says only whether the window became viewable
    // in time.
    window.show_all();
    const bool viewable = testing_harness::runMainLoopUntil(
        [&window] {
            GdkWindow* w = GTK_WIDGET(window.gobj())->window;
            return w != nullptr && gdk_window_is_viewable(w);
        },
        timeoutMs);
    settle();
    return viewable;
}

void settle(int milliseconds)
{
    // Syncing both before and after the loop makes the server handle requests queued before the
    // redraws and during them.
    gdk_display_sync(gdk_display_get_default());
    testing_harness::runMainLoopFor(milliseconds);
    gdk_display_sync(gdk_display_get_default());
}

Glib::RefPtr<Gdk::Pixbuf> screenOf(Gtk::Widget& widget)
{
    GdkWindow* window = widget.gobj()->window;
    const Gtk::Allocation a = widget.get_allocation();
    if (window == nullptr || a.get_width() <= 0 || a.get_height() <= 0)
        throw std::runtime_error("widget is not on screen");
    int x = 0, y = 0;
    // A widget without a GdkWindow of its own draws into its parent's window, at its allocation's
    // x and y. A widget with its own window starts at 0,0 there.
    if (!gtk_widget_get_has_window(widget.gobj())) {
        x = a.get_x();
        y = a.get_y();
    }
    GdkPixbuf* pixels = gdk_pixbuf_get_from_drawable(
        nullptr, window, nullptr, x, y, 0, 0, a.get_width(), a.get_height());
    if (pixels == nullptr)
        throw std::runtime_error("cannot read the screen");
    // Glib::wrap adopts the new pixbuf's reference, so the pixbuf is freed with the RefPtr.
    return Glib::wrap(pixels);
}

namespace {

unsigned rgbAt(const Glib::RefPtr<Gdk::Pixbuf>& image, int x, int y, unsigned* alpha)
{
    const guint8* p
        = image->get_pixels() + y * image->get_rowstride() + x * image->get_n_channels();
    if (alpha != nullptr)
        *alpha = image->get_has_alpha() ? p[3] : 255;
    // Packs red, green and blue as 0xRRGGBB, so the page's #101418 background reads 0x101418.
    // Alpha is left out of the value.
    return (unsigned(p[0]) << 16) | (unsigned(p[1]) << 8) | p[2];
}

} // namespace

int distinctColours(Gtk::Widget& widget)
{
    const Glib::RefPtr<Gdk::Pixbuf> shown = screenOf(widget);
    std::set<unsigned> colours;
    for (int y = 0; y < shown->get_height(); ++y)
        for (int x = 0; x < shown->get_width(); ++x)
            colours.insert(rgbAt(shown, x, y, nullptr));
    return static_cast<int>(colours.size());
}

int differingPixels(Gtk::Widget& widget, const std::string& xpmPath)
{
    const Glib::RefPtr<Gdk::Pixbuf> expected = Gdk::Pixbuf::create_from_file(xpmPath);
    const Glib::RefPtr<Gdk::Pixbuf> shown = screenOf(widget);
    int differing = 0;
    for (int y = 0; y < shown->get_height(); ++y) {
        for (int x = 0; x < shown->get_width(); ++x) {
            unsigned alpha = 0;
            unsigned want = 0;
            // Shown pixels outside the image, and those under transparent image pixels, must read
            // black (0). Image pixels beyond the widget's size are not compared.
            if (x < expected->get_width() && y < expected->get_height()) {
                want = rgbAt(expected, x, y, &alpha);
                if (alpha == 0)
                    want = 0;
            }
            if (rgbAt(shown, x, y, nullptr) != want)
                ++differing;
        }
    }
    return differing;
}

std::string bufferText(const Glib::RefPtr<Gtk::TextBuffer>& buffer)
{
    return buffer->get_text(buffer->begin(), buffer->end(), true);
}

testing::AssertionResult sameText(const std::string& actual, const std::string& expected)
{
    if (actual == expected)
        return testing::AssertionSuccess();
    std::string::size_type at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    // The excerpt starts up to 40 bytes before the point where the texts part: parting at byte
    // 1000 prints bytes 960 to 1059 of each. from never exceeds either length, so substr cannot
    // throw.
    const std::string::size_type from = at > 40 ? at - 40 : 0;
    return testing::AssertionFailure()
        << "the texts part at byte " << at << " (lengths " << actual.size() << " and "
        << expected.size() << ")\n  actual:   ..."
        << testing::PrintToString(actual.substr(from, 100)) << "\n  expected: ..."
        << testing::PrintToString(expected.substr(from, 100));
}

void childPosition(Gtk::Fixed& fixed, Gtk::Widget& child, int& x, int& y)
{
    // Reads the Fixed's x and y child properties. The null that ends the varargs list is cast to a
    // pointer so that it has pointer width.
    gtk_container_child_get(
        GTK_CONTAINER(fixed.gobj()), child.gobj(), "x", &x, "y", &y, static_cast<char*>(nullptr));
}

void makeFifo(const std::string& realPath)
{
    // Throws when the path already exists, as mkfifo fails then.
    if (mkfifo(realPath.c_str(), 0644) != 0)
        throw std::runtime_error("cannot make the FIFO " + realPath);
}

void makeSymlink(const std::string& target, const std::string& realPath)
{
    if (symlink(target.c_str(), realPath.c_str()) != 0)
        throw std::runtime_error("cannot link " + realPath);
}

std::vector<std::string> directoryOrder(const std::string& realPath)
{
    std::vector<std::string> names;
    GDir* dir = g_dir_open(realPath.c_str(), 0, nullptr);
    if (dir == nullptr)
        throw std::runtime_error("cannot list " + realPath);
    // g_dir_read_name leaves out . and .., and the order is whatever the file system returns.
    // Tests build expected text from this order rather than from a sorted list.
    while (const gchar* name = g_dir_read_name(dir))
        names.emplace_back(name);
    g_dir_close(dir);
    return names;
}

} // namespace info_test
