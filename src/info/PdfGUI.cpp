#include "info/PdfGUI.h"

#include "info/PdfManual.h"
#include "info/PdfReaderPipe.h"
#include "info/SocketEmbed.h"
#include "info/WindowIdFile.h"
#include "system/SystemPath.h"
#include "widgets/MethodTrace.h"

#include <glibmm/main.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace dorovozez {
namespace {

const char* const readerProgram = "qopdfreader";
const char* const readerWindowName = "qopdf_dorovozez";
const char* const pipePattern = "/tmp/qopdf_dorovozez%d_pipe";
const char* const windowIdFile = "/var/lib/qelmenu/vrm_wm_config/XID/XID_pdf_dorovozez";

const char* const setLanguageName = "void PdfGUI::setLanguage(PdfGUI::PDF_LANG_ENUM, char*)";
const char* const getPdfIdName = "int PdfGUI::getPdfId()";

// How long a freshly started reader is given to open its pipe.
constexpr gint64 readerStartUs = 10 * G_USEC_PER_SEC;

std::string pipeName()
{
    char name[64];
    std::snprintf(name, sizeof name, pipePattern, 0);
    return systemPath(name);
}

} // namespace

PdfGUI::PdfGUI(QelK::QelGeneralMM* general, int readerPollIntervalMs)
    : xid(-1)
    , general(general)
    , readerPollIntervalMs(readerPollIntervalMs)
{
    MethodTrace trace(general, "PdfGUI::PdfGUI(QelK::QelGeneralMM*, int)");

    getPdfId();
    put(socket, 0, 0);
    socket.set_size_request(embeddedWidth, embeddedHeight);
    plugAdded = socket.signal_plug_added().connect(sigc::mem_fun(*this, &PdfGUI::plug_added));
    plugRemoved = socket.signal_plug_removed().connect(sigc::mem_fun(*this, &PdfGUI::plug_removed));
    shown = signal_show().connect(sigc::mem_fun(*this, &PdfGUI::show_event));
    hidden = signal_hide().connect(sigc::mem_fun(*this, &PdfGUI::hide_event));
    show_all_children();
}

PdfGUI::~PdfGUI()
{
    MethodTrace trace(general, "virtual PdfGUI::~PdfGUI()");
    // The socket goes after us: nothing it reports may reach this page.
    plugAdded.disconnect();
    plugRemoved.disconnect();
    shown.disconnect();
    hidden.disconnect();
    readerPoll.disconnect();
    for (const auto& reader : readers) {
        g_source_remove(reader.second);
        g_spawn_close_pid(reader.first);
    }
}

void PdfGUI::reloadManual()
{
    MethodTrace trace(general, "void PdfGUI::reloadManual()");
    ManualLanguage language = systemManualLanguage();
    setLanguage(static_cast<PDF_LANG_ENUM>(language.index), language.code);
}

void PdfGUI::setLanguage(PDF_LANG_ENUM, char* code)
{
    MethodTrace trace(general, setLanguageName);

    const std::string command = readerCommand(findManual(code));
    const std::string pipe = pipeName();

    if (xid == -1) {
        // The reader being started gets the newest command once it listens.
        pendingCommand = command;
        if (!readerPoll.connected())
            startReader(pipe);
        return;
    }

    const ReaderPipeStatus status = sendReaderCommand(pipe, command, setLanguageName);
    // Nobody reads the pipe, so the window we know belongs to a reader that
    // has gone; the next reload starts a new one.
    if (status == ReaderPipeStatus::NoReader && !socket.get_plug_window())
        xid = -1;
}

void PdfGUI::startReader(const std::string& pipe)
{
    const std::string idFile = systemPath(windowIdFile);
    gchar* argv[] = {
        const_cast<gchar*>(readerProgram),
        const_cast<gchar*>("-p"),
        const_cast<gchar*>(pipe.c_str()),
        const_cast<gchar*>("-w"),
        const_cast<gchar*>(readerWindowName),
        const_cast<gchar*>("-c"),
        const_cast<gchar*>(idFile.c_str()),
        nullptr,
    };
    GPid pid = 0;
    GError* error = nullptr;
    const GSpawnFlags flags
        = static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD);
    if (!g_spawn_async(nullptr, argv, nullptr, flags, nullptr, nullptr, &pid, &error)) {
        std::fprintf(
            stderr, "%s - cannot start %s: %s\n", setLanguageName, readerProgram, error->message);
        g_error_free(error);
        pendingCommand.clear();
        return;
    }
    readers[pid] = g_child_watch_add(pid, &PdfGUI::onReaderExited, this);
    startingReader = pid;
    readerDeadline = g_get_monotonic_time() + readerStartUs;
    readerPoll = Glib::signal_timeout().connect(
        sigc::mem_fun(*this, &PdfGUI::awaitReader), readerPollIntervalMs);
}

bool PdfGUI::awaitReader()
{
    const std::string pipe = pipeName();
    if (!readerListening(pipe)) {
        if (g_get_monotonic_time() < readerDeadline)
            return true;
        std::fprintf(
            stderr, "%s - %s did not open %s\n", setLanguageName, readerProgram, pipe.c_str());
        startingReader = 0;
        pendingCommand.clear();
        return false;
    }

    // The reader publishes its window before it opens the pipe.
    startingReader = 0;
    getPdfId();
    connectPdf();
    const std::string command = pendingCommand;
    pendingCommand.clear();
    sendReaderCommand(pipe, command, setLanguageName);
    return false;
}

void PdfGUI::onReaderExited(GPid pid, gint, gpointer self)
{
    auto* page = static_cast<PdfGUI*>(self);
    page->readers.erase(pid);
    g_spawn_close_pid(pid);
    if (pid != page->startingReader)
        return;
    page->startingReader = 0;
    // A reader that found another one serving the pipe leaves at once; the
    // wait then ends with that one. Otherwise there is nothing to wait for.
    if (!readerListening(pipeName())) {
        page->readerPoll.disconnect();
        page->pendingCommand.clear();
    }
}

int PdfGUI::getPdfId()
{
    MethodTrace trace(general, getPdfIdName);

    if (WindowIdFile::read(windowIdFile, xid) == ValueFileRead::Unopened) {
        std::fprintf(stderr, "%s - %s\n", getPdfIdName, std::strerror(errno));
        return -1;
    }
    return 0;
}

bool PdfGUI::connectPdf()
{
    MethodTrace trace(general, "bool PdfGUI::connectPdf()");

    // A socket not yet in a window is tried again by show_event.
    const SocketEmbed embedded = embedWindow(socket, xid);
    // The id file outlived its reader, or names a window that is no reader's.
    if (embedded == SocketEmbed::Gone)
        xid = -1;
    return embedded == SocketEmbed::Embedded;
}

void PdfGUI::plug_added()
{
    MethodTrace trace(general, "void PdfGUI::plug_added()");
    if (Glib::RefPtr<Gdk::Window> plug = socket.get_plug_window())
        plug->resize(embeddedWidth, embeddedHeight);
}

bool PdfGUI::plug_removed()
{
    MethodTrace trace(general, "bool PdfGUI::plug_removed()");
    xid = -1;
    // Keep the socket for the next reader window.
    return true;
}

void PdfGUI::show_event()
{
    MethodTrace trace(general, "void PdfGUI::show_event()");
    if (xid == -1)
        getPdfId();
    connectPdf();
}

void PdfGUI::hide_event() { MethodTrace trace(general, "void PdfGUI::hide_event()"); }

} // namespace dorovozez
