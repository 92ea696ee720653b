/*
 * Shows eth0's IPv4 address in a label. The address is read from interfaceIpv4Address once at
 * construction, then again on a GLib timer that runs until the destructor removes it.
 */
#include "terminal/NetworkSettingWidget.h"

#include "terminal/InterfaceAddress.h"
#include "widgets/MethodTrace.h"

#include <gdkmm/color.h>

#include <string>

namespace dorovozez {

NetworkSettingWidget::NetworkSettingWidget(
    QelK::QelGeneralMM* general_, int enable, unsigned refreshMs_)
    : general(general_)
    , refreshMs(refreshMs_)
{
    MethodTrace trace(
        general, "NetworkSettingWidget::NetworkSettingWidget(QelK::QelGeneralMM*, int, unsigned)");
    label.set_alignment(0.0, 0.5);
    label.set_size_request(400, 48);
    label.modify_fg(Gtk::STATE_NORMAL, Gdk::Color("white"));
    label.set_text("");
    put(label, 0, 0);
    if (enable != 0) {
        refresh();
        // The timer keeps only this pointer as its data; timeout casts it back.
        timer = g_timeout_add(refreshMs, &NetworkSettingWidget::timeout, this);
    }
}

NetworkSettingWidget::~NetworkSettingWidget()
{
    // The timer names this widget; it must not outlive it.
    if (timer != 0)
        g_source_remove(timer);
}

gboolean NetworkSettingWidget::timeout(gpointer data)
{
    static_cast<NetworkSettingWidget*>(data)->refresh();
    // Returning TRUE keeps the timer repeating.
    return TRUE;
}

void NetworkSettingWidget::refresh()
{
    MethodTrace trace(general, "void NetworkSettingWidget::refresh()");
    const std::string address = interfaceIpv4Address(InterfaceName);
    if (address.empty()) {
        // When there is no address, the label is cleared.
        label.set_text("");
        return;
    }
    const std::string::size_type linkLocal = address.find("169.254");
    if (linkLocal != std::string::npos && linkLocal + 7 < address.size())
        return;
    label.set_text("IP: " + address);
}

} // namespace dorovozez
