// The columns of the WiFi network list: what one row of the home page's
// list holds for one ConnMan service.
#pragma once

#include <gdkmm/pixbuf.h>
#include <glibmm/ustring.h>
#include <gtkmm/treemodelcolumn.h>

namespace dorovozez {

class CWiFiListModel : public Gtk::TreeModelColumnRecord {
public:
    CWiFiListModel()
    {
        add(ssid);
        add(encryption);
        add(signal);
        add(path);
        add(color);
    }

    Gtk::TreeModelColumn<Glib::ustring> ssid;
    // The lock for secured networks, none for open ones.
    Gtk::TreeModelColumn<Glib::RefPtr<Gdk::Pixbuf>> encryption;
    Gtk::TreeModelColumn<Glib::RefPtr<Gdk::Pixbuf>> signal;
    // The service's object path; not shown.
    Gtk::TreeModelColumn<Glib::ustring> path;
    // Row background: "black", "grey", or "green" for the connected network.
    Gtk::TreeModelColumn<Glib::ustring> color;
};

} // namespace dorovozez
