// vqelipc-monitor: registers on the VQel IPC bus and prints every event it
// receives as one decimal line on standard output, until SIGTERM or SIGINT.
// "vqelipc-monitor: ready" on standard error says it is registered, so a
// script knows from when on nothing is missed.
//
// Exit status: 0 after a signal, 1 when it cannot register, 2 on any
// argument.
#include <vqelipc/VQelIPC.h>

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

void printEvent(vqelipcevent event)
{
    // One write per line, straight to the descriptor: nothing waits in a
    // buffer, and lines never interleave.
    char line[16];
    const int length = std::snprintf(line, sizeof(line), "%d\n", static_cast<int>(event));
    if (length > 0 && write(STDOUT_FILENO, line, static_cast<size_t>(length)) < 0)
        std::fprintf(stderr, "vqelipc-monitor: cannot write: %s\n", std::strerror(errno));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 1) {
        std::fprintf(stderr, "vqelipc-monitor: takes no arguments, got \"%s\"\n", argv[1]);
        std::fprintf(stderr, "usage: vqelipc-monitor\n");
        return 2;
    }

    // Taken by sigwait below, never by a handler, so they must be blocked
    // before the library's thread exists.
    sigset_t endSignals;
    sigemptyset(&endSignals);
    sigaddset(&endSignals, SIGTERM);
    sigaddset(&endSignals, SIGINT);
    sigprocmask(SIG_BLOCK, &endSignals, nullptr);

    int rc = VQelIPCInit(VQELIPC_APP_TOOL, true);
    for (int event = 0; rc == 0 && event < VQELIPC_EVENT_COUNT; ++event)
        rc = VQelIPCSetCallback(static_cast<vqelipcevent>(event), printEvent);
    if (rc != 0) {
        std::fprintf(
            stderr, "vqelipc-monitor: cannot register on the bus: %s\n", std::strerror(-rc));
        VQelIPCExit();
        return 1;
    }
    std::fprintf(stderr, "vqelipc-monitor: ready\n");

    int received = 0;
    while (sigwait(&endSignals, &received) != 0) { }
    VQelIPCExit();
    return 0;
}
