/*
 * Saves a PNG of a window's place on screen by copying that rectangle of the root window, so
 * embedded windows drawn there appear too. keepScreenshot does this only when an environment
 * variable names a directory.
 */
#include "harness/Screenshot.h"

#include "harness/MainLoop.h"

#include <gdk/gdk.h>
#include <glib.h>
#include <gtkmm/window.h>

namespace testing_harness {

bool captureWindow(Gtk::Window& window, const std::string& pngPath)
{
    GdkWindow* gdkWindow = GTK_WIDGET(window.gobj())->window;
    if (gdkWindow == nullptr || !gdk_window_is_viewable(gdkWindow))
        return false;
    gdk_display_sync(gdk_display_get_default());
    int x = 0, y = 0, width = 0, height = 0;
    // The origin is in root coordinates, which is where the copy is taken from.
    gdk_window_get_origin(gdkWindow, &x, &y);
    gdk_drawable_get_size(gdkWindow, &width, &height);
    GdkWindow* root = gdk_get_default_root_window();
    GdkPixbuf* pixbuf
        = gdk_pixbuf_get_from_drawable(nullptr, root, nullptr, x, y, 0, 0, width, height);
    if (pixbuf == nullptr)
        return false;
    const gboolean saved = gdk_pixbuf_save(pixbuf, pngPath.c_str(), "png", nullptr, nullptr);
    g_object_unref(pixbuf);
    return saved;
}

bool keepScreenshot(Gtk::Window& window, const std::string& name)
{
    const char* dir = g_getenv("DOROVOZEZ_SCREENSHOT_DIR");
    // Returning true here lets callers assert the result whether or not pictures are wanted.
    if (dir == nullptr || *dir == '\0')
        return true;
    runMainLoopFor(150);
    g_mkdir_with_parents(dir, 0755);
    return captureWindow(window, std::string(dir) + "/" + name + ".png");
}

} // namespace testing_harness
