#include "info/SocketEmbed.h"

namespace dorovozez {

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
    socket.add_id(static_cast<Gdk::NativeWindow>(xid));
    return socket.get_plug_window() ? SocketEmbed::Embedded : SocketEmbed::Gone;
}

} // namespace dorovozez
