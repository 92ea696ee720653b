// qopdfreader: shows the operator's manual inside the settings program.
//
// Started by the manual tab as "qopdfreader -p PIPE -w NAME -c IDFILE". It
// makes sure the pipe exists, creates its window (named NAME) and writes
// the window's id into IDFILE so that the tab can embed it, then opens the
// pipe and follows its commands (":open:x:PATH", ":close::") for as long as
// it runs. It ends on SIGTERM, SIGINT or SIGHUP, when the window that
// embedded it has gone, or when the program that started it has ended; it
// then removes its id file.
#include "CommandPipe.h"
#include "ReaderOptions.h"
#include "ReaderWindow.h"
#include "WindowIdFile.h"

#include <gdkmm/display.h>
#include <glib-unix.h>
#include <gtkmm/main.h>

#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

namespace {

// The reader serves the program that started it and nobody else, so it ends
// with that program: the kernel sends it SIGTERM then, handled like any
// other. The program may have gone before the request took hold; the
// reader then has another parent already and is not wanted any more.
bool endWithStarter()
{
    const pid_t starter = getppid();
    return prctl(PR_SET_PDEATHSIG, SIGTERM) == 0 && getppid() == starter;
}

gboolean quitOnSignal(gpointer)
{
    Gtk::Main::quit();
    return G_SOURCE_CONTINUE;
}

void follow(qopdf::ReaderWindow& window, const qopdf::ReaderCommand& command)
{
    switch (command.kind) {
    case qopdf::ReaderCommand::Open: {
        std::string error;
        if (window.view().open(command.path, error))
            std::printf("qopdfreader: open %s (%d pages)\n", command.path.c_str(),
                window.view().pageCount());
        else
            std::fprintf(stderr, "qopdfreader: cannot open %s\n", error.c_str());
        break;
    }
    case qopdf::ReaderCommand::Close:
        window.view().close();
        std::printf("qopdfreader: close\n");
        break;
    case qopdf::ReaderCommand::Unknown:
        std::fprintf(stderr, "qopdfreader: unknown command \"%s\"\n", command.name.c_str());
        break;
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (!endWithStarter()) {
        std::fprintf(stderr, "qopdfreader: the program that started it has gone\n");
        return 1;
    }
    Gtk::Main kit(argc, argv);

    qopdf::ReaderOptions options;
    std::string error;
    if (!qopdf::parseReaderOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "qopdfreader: %s\n%s", error.c_str(), qopdf::readerUsage);
        return 2;
    }

    qopdf::CommandPipe pipe(options.pipe);
    if (!pipe.prepare(error)) {
        std::fprintf(stderr, "qopdfreader: %s\n", error.c_str());
        return 1;
    }

    qopdf::ReaderWindow window(options.windowName);
    window.signal_unembedded().connect([] {
        std::printf("qopdfreader: embedder gone\n");
        Gtk::Main::quit();
    });
    window.show_all();
    // Before publishing the window: whoever reads its id may stop us at
    // once, and so may the end of the program that started us; the id file
    // must still be cleaned up then.
    g_unix_signal_add(SIGTERM, quitOnSignal, nullptr);
    g_unix_signal_add(SIGINT, quitOnSignal, nullptr);
    g_unix_signal_add(SIGHUP, quitOnSignal, nullptr);
    const unsigned long id = window.get_id();
    // Xlib holds the window and its XEmbed announcement in our output
    // buffer until the main loop runs; the embedder may look as soon as
    // the id is out, so the server must have both by then.
    Gdk::Display::get_default()->sync();
    if (!qopdf::writeWindowId(options.idFile, id, error)) {
        std::fprintf(stderr, "qopdfreader: cannot publish window %lu: %s\n", id, error.c_str());
        return 1;
    }
    // The embedder waits for the pipe to be open; the id is there by then.
    if (!pipe.open(
            [&window](const qopdf::ReaderCommand& command) { follow(window, command); }, error)) {
        std::fprintf(stderr, "qopdfreader: %s\n", error.c_str());
        qopdf::removeWindowId(options.idFile, id);
        return 1;
    }
    std::printf("qopdfreader: window %lu\n", id);
    Gtk::Main::run();

    qopdf::removeWindowId(options.idFile, id);
    return 0;
}
