// The working-set tab: a window of the terminal's VT application shown
// inside the settings.
//
// The VT application publishes the X window id of its first working-set
// window in a file; the page embeds that window (XEmbed, Gtk::Socket). Until
// an id is there, and again after the embedded window has gone, a timer
// looks for the file once a second. When the embedded window goes the page
// deletes the file, so that a stale id is never embedded, and waits for the
// VT application to publish its next window.
#pragma once

#include <gtkmm/fixed.h>
#include <gtkmm/socket.h>
#include <sigc++/connection.h>

namespace QelK {
class QelGeneralMM;
}

namespace dorovozez {

class EmbedVtWs0 : public Gtk::Fixed {
public:
    static constexpr int socketX = 15;
    static constexpr int socketY = 20;
    static constexpr int socketWidth = 480;
    static constexpr int socketHeight = 672;
    // How often the id file is looked for while no window is embedded.
    static constexpr int pollMs = 1000;

    // general: the toolkit context (not owned; may be null). pollIntervalMs:
    // the poll's interval; tests pass a short one.
    explicit EmbedVtWs0(QelK::QelGeneralMM* general, int pollIntervalMs = pollMs);
    virtual ~EmbedVtWs0();
    EmbedVtWs0(const EmbedVtWs0&) = delete;
    EmbedVtWs0& operator=(const EmbedVtWs0&) = delete;

    // Reads the window id file; 0 when it could be opened, -1 otherwise.
    int getVtWs0Id();
    // Embeds the window of the id read; true when the page now holds it.
    bool connectVtWs0();
    // The poll: true while it has to go on.
    bool reconnect();

    void plug_added();
    bool plug_removed();

    // The working-set window id, -1 while none is known.
    int windowId() const { return xid; }
    Gtk::Socket& vtSocket() { return socket; }
    bool polling() const { return poll.connected(); }
    int pollInterval() const { return pollIntervalMs; }

private:
    void startPolling();

    int xid;
    Gtk::Socket socket;
    QelK::QelGeneralMM* general;
    int pollIntervalMs;
    sigc::connection poll;
    sigc::connection plugAdded;
    sigc::connection plugRemoved;
};

} // namespace dorovozez
