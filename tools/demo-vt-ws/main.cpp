// demo-vt-ws: a stand-in for the VT application's first working-set window,
// for the desktop simulator and the tests of the working-set tab.
//
//     demo-vt-ws [-c IDFILE]
//
// Shows a plug window and writes its id into IDFILE, by default the VT
// application's "/var/lib/qelmenu/vrm_wm_config/XID/XID_VQel_0 WS 0" (under
// DOROVOZEZ_ROOT when that is set). SIGUSR1 replaces the window as the VT
// application does when it rebuilds its working set: the old window goes,
// and once the embedder has deleted the old id (or after three seconds) the
// new window's id is written. SIGTERM, SIGINT and SIGHUP end the program,
// which then removes the id file if it still names its window.
#include "WorkingSetWindow.h"

#include "system/SystemPath.h"

#include <glib-unix.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <glibmm/main.h>
#include <gtkmm/main.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr int releasePollMs = 50;
constexpr gint64 releaseWaitUs = 3 * G_USEC_PER_SEC;

class WorkingSetDemo {
public:
    explicit WorkingSetDemo(std::string idFile)
        : idFile_(std::move(idFile))
    {
    }

    ~WorkingSetDemo()
    {
        release_.disconnect();
        forgetId();
    }

    bool showNewWindow()
    {
        window_ = std::make_unique<demo_vt_ws::WorkingSetWindow>(++generation_);
        window_->show_all();
        id_ = window_->get_id();
        const std::string text = std::to_string(id_) + "\n";
        GError* error = nullptr;
        if (!g_file_set_contents(idFile_.c_str(), text.c_str(), -1, &error)) {
            std::fprintf(
                stderr, "demo-vt-ws: cannot publish window %lu: %s\n", id_, error->message);
            g_error_free(error);
            return false;
        }
        std::printf("demo-vt-ws: window %lu (%d)\n", id_, generation_);
        return true;
    }

    void replace()
    {
        if (release_.connected())
            return;
        std::printf("demo-vt-ws: replacing window %lu\n", id_);
        window_.reset();
        releaseDeadline_ = g_get_monotonic_time() + releaseWaitUs;
        release_ = Glib::signal_timeout().connect(
            sigc::mem_fun(*this, &WorkingSetDemo::awaitRelease), releasePollMs);
    }

private:
    // The embedder deletes the id of a window that went away; writing the
    // new id before that would lose it.
    bool awaitRelease()
    {
        const bool released = !g_file_test(idFile_.c_str(), G_FILE_TEST_EXISTS);
        if (!released && g_get_monotonic_time() < releaseDeadline_)
            return true;
        std::printf(released ? "demo-vt-ws: old id released by the embedder\n"
                             : "demo-vt-ws: old id still published, overwriting it\n");
        if (!showNewWindow())
            Gtk::Main::quit();
        return false;
    }

    void forgetId()
    {
        gchar* text = nullptr;
        if (id_ == 0 || !g_file_get_contents(idFile_.c_str(), &text, nullptr, nullptr))
            return;
        const bool ours = std::strtoul(text, nullptr, 10) == id_;
        g_free(text);
        if (ours)
            g_unlink(idFile_.c_str());
    }

    std::string idFile_;
    std::unique_ptr<demo_vt_ws::WorkingSetWindow> window_;
    int generation_ = 0;
    unsigned long id_ = 0;
    sigc::connection release_;
    gint64 releaseDeadline_ = 0;
};

gboolean quitOnSignal(gpointer)
{
    Gtk::Main::quit();
    return G_SOURCE_CONTINUE;
}

gboolean replaceOnSignal(gpointer demo)
{
    static_cast<WorkingSetDemo*>(demo)->replace();
    return G_SOURCE_CONTINUE;
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    Gtk::Main kit(argc, argv);

    std::string idFile
        = dorovozez::systemPath("/var/lib/qelmenu/vrm_wm_config/XID/XID_VQel_0 WS 0");
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-c") == 0 && i + 1 < argc) {
            idFile = argv[++i];
        } else {
            std::fprintf(stderr, "usage: demo-vt-ws [-c IDFILE]\n");
            return 2;
        }
    }

    WorkingSetDemo demo(idFile);
    if (!demo.showNewWindow())
        return 1;
    g_unix_signal_add(SIGUSR1, replaceOnSignal, &demo);
    g_unix_signal_add(SIGTERM, quitOnSignal, nullptr);
    g_unix_signal_add(SIGINT, quitOnSignal, nullptr);
    g_unix_signal_add(SIGHUP, quitOnSignal, nullptr);
    Gtk::Main::run();
    return 0;
}
