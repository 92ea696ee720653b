// The terminal's IP address on the VT settings page: "IP: 192.168.1.5",
// the IPv4 address of eth0 as the kernel has it, refreshed every five
// seconds while the widget exists. Without an address the line is empty. A
// link-local address (169.254.x.x, what the terminal takes while it waits
// for DHCP) does not replace what the line shows.
#pragma once

#include <glib.h>
#include <gtkmm/fixed.h>
#include <gtkmm/label.h>

namespace QelK {
class QelGeneralMM;
}

namespace dorovozez {

class NetworkSettingWidget : public Gtk::Fixed {
public:
    static constexpr unsigned RefreshMs = 5000;
    static constexpr const char* InterfaceName = "eth0";

    // enable 0: the line stays empty and nothing is refreshed. refreshMs:
    // the product refreshes every RefreshMs; only tests shorten it.
    NetworkSettingWidget(QelK::QelGeneralMM* general, int enable, unsigned refreshMs = RefreshMs);
    ~NetworkSettingWidget() override;
    NetworkSettingWidget(const NetworkSettingWidget&) = delete;
    NetworkSettingWidget& operator=(const NetworkSettingWidget&) = delete;

    // Reads the address now and shows it.
    void refresh();
    const Gtk::Label& getLabel() const { return label; }
    bool isRefreshing() const { return timer != 0; }
    unsigned getRefreshMs() const { return refreshMs; }

    // The refresh timer's callback; data is the widget.
    static gboolean timeout(gpointer data);

private:
    QelK::QelGeneralMM* general;
    Gtk::Label label;
    unsigned refreshMs;
    guint timer = 0;
};

} // namespace dorovozez
