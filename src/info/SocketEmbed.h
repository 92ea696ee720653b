// Embedding a window of another program into a page's Gtk::Socket by the X
// window id that program published.
#pragma once

#include <gtkmm/socket.h>

namespace dorovozez {

enum class SocketEmbed {
    NoWindow, // no id (-1) or the id 0: nothing to embed
    NotAnchored, // the socket is not inside a window yet; try again later
    Embedded, // the socket holds the window (now or from before)
    Gone, // the window of the id no longer exists
};

SocketEmbed embedWindow(Gtk::Socket& socket, int xid);

} // namespace dorovozez
