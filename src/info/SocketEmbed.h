// Embedding a window of another program into a page's Gtk::Socket by the X
// window id that program published.
//
// An id file is written by another program and may be stale: its number can
// name any window on the display by now. Only a window that announces itself
// as an XEmbed client (its _XEMBED_INFO property) is embedded, and never a
// root window; any other id counts as one whose window is gone.
#pragma once

#include <gtkmm/socket.h>

namespace dorovozez {

enum class SocketEmbed {
    NoWindow, // no id (-1) or the id 0: nothing to embed
    NotAnchored, // the socket is not inside a window yet; try again later
    Embedded, // the socket holds the window (now or from before)
    Gone, // no XEmbed client has the id (any more)
};

SocketEmbed embedWindow(Gtk::Socket& socket, int xid);

} // namespace dorovozez
