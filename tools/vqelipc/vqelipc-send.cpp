// vqelipc-send EVENT: announces one event to every program registered on the
// VQel IPC bus, as if one of the terminal's programs had sent it.
//
// Exit status: 0 delivered, 1 delivery failed, 2 bad command line.
#include <vqelipc/VQelIPC.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char kUsage[] = "usage: vqelipc-send EVENT   (EVENT: a decimal number from 0 to %d)\n";

// Only plain decimal digits: no sign, no blanks, no hexadecimal.
bool parseEvent(const std::string& text, int& event)
{
    if (text.empty() || text.size() > 9)
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    event = std::stoi(text);
    return event < VQELIPC_EVENT_COUNT;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "vqelipc-send: expected exactly one argument, got %d\n", argc - 1);
        std::fprintf(stderr, kUsage, VQELIPC_EVENT_COUNT - 1);
        return 2;
    }
    int event = 0;
    if (!parseEvent(argv[1], event)) {
        std::fprintf(stderr, "vqelipc-send: \"%s\" is not an event number\n", argv[1]);
        std::fprintf(stderr, kUsage, VQELIPC_EVENT_COUNT - 1);
        return 2;
    }

    int rc = VQelIPCInit(VQELIPC_APP_TOOL, false);
    if (rc != 0) {
        std::fprintf(stderr, "vqelipc-send: cannot join the bus: %s\n", std::strerror(-rc));
        return 1;
    }
    rc = VQelIPCSend(static_cast<vqelipcevent>(event));
    VQelIPCExit();
    if (rc != 0) {
        std::fprintf(stderr, "vqelipc-send: event %d not delivered to every program: %s\n", event,
            std::strerror(-rc));
        return 1;
    }
    return 0;
}
