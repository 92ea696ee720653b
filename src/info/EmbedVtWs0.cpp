#include "info/EmbedVtWs0.h"

#include "info/SocketEmbed.h"
#include "info/WindowIdFile.h"
#include "system/SystemPath.h"
#include "widgets/MethodTrace.h"

#include <glibmm/main.h>

#include <unistd.h>

#include <cstdio>

namespace dorovozez {
namespace {

const char* const windowIdFile = "/var/lib/qelmenu/vrm_wm_config/XID/XID_VQel_0 WS 0";

} // namespace

EmbedVtWs0::EmbedVtWs0(QelK::QelGeneralMM* general, int pollIntervalMs)
    : xid(-1)
    , general(general)
    , pollIntervalMs(pollIntervalMs)
{
    MethodTrace trace(general, "EmbedVtWs0::EmbedVtWs0(QelK::QelGeneralMM*, int)");

    getVtWs0Id();
    put(socket, socketX, socketY);
    socket.set_size_request(socketWidth, socketHeight);
    plugAdded = socket.signal_plug_added().connect(sigc::mem_fun(*this, &EmbedVtWs0::plug_added));
    plugRemoved
        = socket.signal_plug_removed().connect(sigc::mem_fun(*this, &EmbedVtWs0::plug_removed));
    startPolling();
    show_all_children();
}

EmbedVtWs0::~EmbedVtWs0()
{
    MethodTrace trace(general, "virtual EmbedVtWs0::~EmbedVtWs0()");
    // The socket goes after us: nothing it reports may reach this page.
    plugAdded.disconnect();
    plugRemoved.disconnect();
    poll.disconnect();
}

void EmbedVtWs0::startPolling()
{
    // One poll at a time, however often the window comes and goes.
    if (!poll.connected())
        poll = Glib::signal_timeout().connect(
            sigc::mem_fun(*this, &EmbedVtWs0::reconnect), pollIntervalMs);
}

int EmbedVtWs0::getVtWs0Id()
{
    MethodTrace trace(general, "int EmbedVtWs0::getVtWs0Id()");

    const ValueFileRead result = WindowIdFile::read(windowIdFile, xid);
    if (result == ValueFileRead::Unopened) {
        std::printf("cannot open file %s :(\n", windowIdFile);
        return -1;
    }
    if (result == ValueFileRead::Line)
        std::printf("vtws0_xid: %d\n", xid);
    return 0;
}

bool EmbedVtWs0::connectVtWs0()
{
    MethodTrace trace(general, "bool EmbedVtWs0::connectVtWs0()");
    std::printf("connectVtWs0\n");
    return embedWindow(socket, xid) == SocketEmbed::Embedded;
}

bool EmbedVtWs0::reconnect()
{
    MethodTrace trace(general, "bool EmbedVtWs0::reconnect()");

    xid = -1;
    getVtWs0Id();
    if (xid == -1)
        return true;
    // An id of 0 (or no number) means there is nothing to show: stop until
    // a window comes and goes. Any other id that cannot be embedded (no
    // XEmbed client has it, or the page is not in a window yet) is tried
    // again.
    if (!connectVtWs0() && xid != 0)
        return true;
    return false;
}

void EmbedVtWs0::plug_added() { MethodTrace trace(general, "void EmbedVtWs0::plug_added()"); }

bool EmbedVtWs0::plug_removed()
{
    MethodTrace trace(general, "bool EmbedVtWs0::plug_removed()");

    unlink(systemPath(windowIdFile).c_str());
    startPolling();
    // Keep the socket for the next window.
    return true;
}

} // namespace dorovozez
