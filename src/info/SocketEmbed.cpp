#include "info/SocketEmbed.h"

#include <gdk/gdkx.h>

namespace dorovozez {
namespace {

bool isRootWindow(GdkDisplay* display, Window window)
{
    for (int screen = 0; screen < gdk_display_get_n_screens(display); ++screen) {
        GdkWindow* root = gdk_screen_get_root_window(gdk_display_get_screen(display, screen));
        if (GDK_WINDOW_XID(root) == window)
            return true;
    }
    return false;
}

// An XEmbed client announces itself with _XEMBED_INFO: two 32-bit values,
// the protocol version and its flags. The window may be gone by now, or go
// while we ask: the X error that brings is trapped, not fatal.
bool announcesXEmbed(GdkDisplay* display, Window window)
{
    const Atom xembedInfo = gdk_x11_get_xatom_by_name_for_display(display, "_XEMBED_INFO");
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    gdk_error_trap_push();
    const int status = XGetWindowProperty(GDK_DISPLAY_XDISPLAY(display), window, xembedInfo, 0, 2,
        False, xembedInfo, &type, &format, &items, &remaining, &data);
    const bool failed = gdk_error_trap_pop() != 0;
    if (data != nullptr)
        XFree(data);
    return !failed && status == Success && type == xembedInfo && format == 32 && items >= 2;
}

} // namespace

SocketEmbed embedWindow(Gtk::Socket& socket, int xid)
{
    if (xid == -1 || xid == 0)
        return SocketEmbed::NoWindow;
    if (socket.get_plug_window())
        return SocketEmbed::Embedded;
    // XEmbed needs the socket realized, which only a toplevel can give it.
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(socket.gobj()));
    if (!gtk_widget_is_toplevel(top))
        return SocketEmbed::NotAnchored;
    const Gdk::NativeWindow window = static_cast<Gdk::NativeWindow>(xid);
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(socket.gobj()));
    if (isRootWindow(display, window) || !announcesXEmbed(display, window))
        return SocketEmbed::Gone;
    // Should the window go after the check, the socket notices it itself
    // and holds no window.
    socket.add_id(window);
    return socket.get_plug_window() ? SocketEmbed::Embedded : SocketEmbed::Gone;
}

} // namespace dorovozez
