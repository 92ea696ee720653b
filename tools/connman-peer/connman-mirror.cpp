// connman-mirror: shows what the ConnMan client sees.
//
// Starts the client and the agent the way the WiFi page does, prints the
// manager state, the technologies and the services in ConnMan's order
// whenever they change, and rescans when ConnMan's state changes. With
// --connect SSID it joins that network, asking for the passphrase on the
// terminal without echo (or reading one line from standard input when that
// is not a terminal); the passphrase is never printed.
//
// Runs until SIGINT or SIGTERM. Uses the buses libdbus finds, so point
// DBUS_SYSTEM_BUS_ADDRESS and DBUS_SESSION_BUS_ADDRESS at private buses to
// watch tools/connman-peer.

#include "wifi/ConnmanAgent.h"
#include "wifi/ConnmanBus.h"
#include "wifi/ConnmanManager.h"
#include "wifi/ConnmanServices.h"
#include "wifi/ConnmanTechnologies.h"

#include <glib-unix.h>
#include <glib.h>

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

using namespace dorovozez;

namespace {

// Indexed directly by the state numbers manager_get_state and service_get_state return, so its
// order must match theirs.
const char* const stateNames[] = { "unknown", "offline", "idle", "ready", "online", "failure" };

// Shared by printServices, inputRequested and serviceRemoved: wantedSsid comes from --connect,
// connectingPath is set once a service with that name shows up.
std::string wantedSsid;
// Never cleared once set, so at most one connect attempt happens per run.
std::string connectingPath;

const char* orDash(const char* text) { return text != nullptr ? text : "-"; }

// Refresh callback: prints the whole picture each time and, for the first service whose name
// equals the wanted SSID, keeps it and starts connecting.
void printServices(void*)
{
    std::printf("manager: %s%s\n", stateNames[manager_get_state()],
        manager_get_offline_mode() ? " (offline mode)" : "");
    GList* technologies = technologies_list();
    for (GList* item = technologies; item != nullptr; item = item->next) {
        const char* path = static_cast<const char*>(item->data);
        std::printf("technology %s: %s %s\n", path, orDash(technology_get_type(path)),
            technology_get_powered(path) ? "powered" : "off");
    }
    g_list_free(technologies);
    GList* services = services_list();
    for (GList* item = services; item != nullptr; item = item->next) {
        const char* path = static_cast<const char*>(item->data);
        const char* name = service_get_name(path);
        const Ipv4Settings* ipv4 = service_get_ipv4(path);
        // A service with no name or an empty one prints as "(hidden)".
        std::printf("  %-8s %3u%% %-5s %-20s %s%s%s\n", stateNames[service_get_state(path)],
            service_get_strength(path), orDash(service_get_security(path)),
            name == nullptr || *name == '\0' ? "(hidden)" : name,
            ipv4 != nullptr && ipv4->address ? ipv4->address->c_str() : "",
            service_get_favorite(path) ? " remembered" : "",
            service_get_autoconnect(path) ? " auto" : "");
        if (!wantedSsid.empty() && connectingPath.empty() && name != nullptr
            && wantedSsid == name) {
            connectingPath = path;
            std::printf("connecting to %s\n", name);
            // Kept before connecting; serviceRemoved releases it again.
            service_keep(path);
            service_connect(path);
        }
    }
    g_list_free(services);
    std::fflush(stdout);
}

void scanFinished(void*)
{
    std::printf("scan finished\n");
    std::fflush(stdout);
}

void rescan() { services_refresh(printServices, scanFinished, nullptr); }

// Only a change of the State property reprints and rescans; other manager properties are ignored.
void managerChanged(const char*, const char* property, void*)
{
    if (std::strcmp(property, "State") == 0) {
        printServices(nullptr);
        rescan();
    }
}

// Every technology that appears is powered on, then scanned, so new radios list their services
// without user action.
void technologyAdded(const char* path)
{
    std::printf("technology added: %s\n", path);
    technology_set_powered(path, true);
    rescan();
}

void technologyRemoved(const char* path) { std::printf("technology removed: %s\n", path); }

void serviceRemoved(const char* path)
{
    std::printf("service removed: %s\n", path);
    // Releases the kept service when the one being connected disappears; connectingPath stays set.
    if (connectingPath == path)
        service_release_kept();
}

std::string readPassphrase(const std::string& ssid)
{
    std::string passphrase;
    // On a terminal, echo is off for the read and the saved settings restored after it; the
    // newline goes to stderr because the user's Enter was not echoed.
    if (isatty(STDIN_FILENO)) {
        std::fprintf(stderr, "Passphrase for %s: ", ssid.c_str());
        termios saved {};
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
        std::getline(std::cin, passphrase);
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::fprintf(stderr, "\n");
    } else {
        std::getline(std::cin, passphrase);
    }
    return passphrase;
}

// Agent input request: a request for any service other than the one being connected is canceled;
// the reply names the wanted SSID and carries a passphrase only when one was asked for.
void inputRequested(const char* service, bool name, bool, bool passphrase, const char*, bool,
    const char*, bool, void*)
{
    std::printf("agent: ConnMan asks for %s%s of %s\n", name ? "the name and " : "",
        passphrase ? "the passphrase" : "nothing we know", service);
    std::fflush(stdout);
    if (wantedSsid.empty() || connectingPath != service) {
        agent_error_canceled();
        return;
    }
    const std::string secret = passphrase ? readPassphrase(wantedSsid) : std::string();
    agent_reply_input(wantedSsid.c_str(), passphrase ? secret.c_str() : nullptr, false, nullptr);
}

void errorReported(const char* service, const char* error, void*)
{
    std::printf("agent: ConnMan reports %s for %s\n", error, service);
    std::fflush(stdout);
    // Every reported error is answered by canceling.
    agent_error_canceled();
}

// No-op used for both bus callbacks.
void nothing(void*) { }

gboolean quit(gpointer loop)
{
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    // G_SOURCE_REMOVE drops the signal source; the loop is quitting anyway.
    return G_SOURCE_REMOVE;
}

} // namespace

int main(int argc, char** argv)
{
    // Only "--connect SSID" is accepted; any other argument, or --connect without a value, prints
    // usage and exits with 2.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--connect") == 0 && i + 1 < argc) {
            wantedSsid = argv[++i];
        } else {
            std::fprintf(stderr, "usage: %s [--connect SSID]\n", argv[0]);
            return 2;
        }
    }
    // Returns a negative errno on failure, hence strerror(-opened).
    const int opened = connman_bus_open(nothing, nothing, nullptr);
    if (opened < 0) {
        std::fprintf(
            stderr, "connman-mirror: cannot open the buses (%s)\n", std::strerror(-opened));
        return 1;
    }
    manager_start(managerChanged, nullptr);
    services_start();
    technologies_start();
    agent_start();
    technologies_set_added_cb(technologyAdded);
    technologies_set_removed_cb(technologyRemoved);
    services_set_removed_cb(serviceRemoved);
    agent_set_input_cb(inputRequested, nullptr);
    agent_set_error_cb(errorReported, nullptr);
    // Initial scan; its results print through printServices.
    rescan();

    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    // SIGINT and SIGTERM end the loop so the cleanup below runs.
    g_unix_signal_add(SIGINT, quit, loop);
    g_unix_signal_add(SIGTERM, quit, loop);
    g_main_loop_run(loop);
    g_main_loop_unref(loop);

    // Shuts the parts down before closing the bus they use.
    agent_stop();
    services_stop();
    technologies_stop();
    manager_stop();
    connman_bus_close();
    return 0;
}
