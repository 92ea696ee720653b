/*
 * Runs connmand inside namespaces of its own through the helper script, with the fake iwd and the
 * networks as arguments, and controls it by writing command lines into the FIFO "control" in a
 * temporary work directory. start checks the prerequisites and returns a reason string, empty on
 * success. Since the helper's output accumulates, each command's completion is detected by
 * counting its answer line against a per-command counter, and readiness by asking the private
 * system bus whether net.connman has an owner. stop asks the helper to stop, kills it if that
 * fails, and removes the work directory.
 */
#include "RealConnman.h"

#include "WifiTestBus.h"

#include <dbus/dbus.h>
#include <glib.h>

#include <fcntl.h>
#include <ftw.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <utility>

#ifndef DOROVOZEZ_CONNMAN_NETNS
#error "DOROVOZEZ_CONNMAN_NETNS must name tests/wifi/real/connman-netns.sh"
#endif
#ifndef DOROVOZEZ_FAKE_IWD
#error "DOROVOZEZ_FAKE_IWD must name tests/wifi/real/fake-iwd"
#endif

namespace wifi_test {

namespace {

// The helper prints this before its reason; start copies the rest of that line as the skip reason.
const char* const cannotRun = "connman-netns cannot run: ";
const char* const ready = "connman-netns ready";
const char* const restarted = "connmand restarted";

// Tools of the system administrator live in sbin, which a test's PATH may
// lack; the helper looks there too.
bool installed(const char* program)
{
    gchar* found = g_find_program_in_path(program);
    const bool onPath = found != nullptr;
    g_free(found);
    if (onPath)
        return true;
    for (const char* dir : { "/usr/sbin/", "/sbin/" }) {
        const std::string candidate = std::string(dir) + program;
        if (access(candidate.c_str(), X_OK) == 0)
            return true;
    }
    return false;
}

// remove deletes files and empty directories alike; a nonzero return stops the walk.
int removeEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

void removeTree(const std::string& path)
{
    // FTW_DEPTH visits a directory's contents before the directory, so each is empty when removed;
    // FTW_PHYS keeps symlinks from being followed.
    nftw(path.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

bool connmanOnBus()
{
    DBusError error;
    dbus_error_init(&error);
    // A fresh private connection per check, so the answer does not depend on the main loop;
    // private connections must be closed before the last unref.
    DBusConnection* connection = dbus_connection_open_private(systemBusAddress().c_str(), &error);
    bool owned = false;
    if (connection != nullptr && dbus_bus_register(connection, &error))
        owned = dbus_bus_name_has_owner(connection, "net.connman", &error);
    dbus_error_free(&error);
    if (connection != nullptr) {
        dbus_connection_close(connection);
        dbus_connection_unref(connection);
    }
    return owned;
}

// Counts non-overlapping matches, e.g. "ab" in "ababab" gives 3.
int occurrences(const std::string& text, const std::string& what)
{
    int count = 0;
    for (std::string::size_type at = text.find(what); at != std::string::npos;
         at = text.find(what, at + what.size()))
        ++count;
    return count;
}

// Walks back over count newlines; "a\nb\nc" with count 2 gives "\nb\nc", and text with fewer
// newlines is returned whole.
std::string lastLines(const std::string& text, int count)
{
    std::string::size_type at = text.size();
    while (count-- > 0 && at > 0) {
        const std::string::size_type newline = text.rfind('\n', at - 1);
        if (newline == std::string::npos)
            return text;
        at = newline;
    }
    return text.substr(at);
}

} // namespace

RealConnman::RealConnman(std::vector<std::string> networks)
    : networks_(std::move(networks))
{
}

RealConnman::~RealConnman() { stop(); }

std::string RealConnman::start()
{
    if (geteuid() != 0)
        return "needs root: connmand runs in network and mount namespaces of its own";
    if (!installed("connmand"))
        return "connmand is not installed (scripts/install-connman.sh installs it)";
    for (const char* tool : { "unshare", "setpriv", "nsenter", "ip", "ethtool", "dnsmasq" })
        if (!installed(tool))
            return std::string(tool) + " is not installed (scripts/install-connman.sh installs it)";
    if (access("/usr/bin/python3", X_OK) != 0)
        return "/usr/bin/python3 is not installed (the fake iwd needs it)";

    gchar* dir = g_dir_make_tmp("dorovozez-connman-XXXXXX", nullptr);
    if (dir == nullptr)
        return "no temporary directory for the daemon's namespaces";
    workDir_ = dir;
    g_free(dir);

    // setpriv: the helper dies with this process even when it is killed;
    // unshare --kill-child: and the helper's namespaces with the helper.
    std::vector<std::string> argv { "setpriv", "--pdeathsig", "KILL", "unshare", "--pid", "--fork",
        "--kill-child", "--mount-proc", "--net", "--mount", "--uts", "--propagation", "private",
        DOROVOZEZ_CONNMAN_NETNS, workDir_, DOROVOZEZ_FAKE_IWD };
    argv.insert(argv.end(), networks_.begin(), networks_.end());
    helper_ = std::make_unique<testing_harness::ChildProcess>(argv);

    std::string reason;
    if (!helper_->waitForOutput(ready, 20000)) {
        const std::string out = helper_->output();
        const std::string::size_type at = out.find(cannotRun);
        if (at != std::string::npos) {
            // When the line has no newline, find returns npos and substr takes everything to the
            // end.
            const std::string::size_type from = at + std::char_traits<char>::length(cannotRun);
            reason = out.substr(from, out.find('\n', from) - from);
        } else {
            reason = "the daemon's namespaces could not be made: " + lastLines(out, 5);
        }
    } else if (!waitUntil(connmanOnBus, 20000)) {
        reason = "connmand did not take net.connman on the private bus: "
            + lastLines(helper_->output(), 10);
    }
    if (!reason.empty())
        stop();
    return reason;
}

bool RealConnman::restart()
{
    // The counter goes up only once the command is sent, so the second restart waits for a second
    // "connmand restarted" line rather than matching the first.
    return sendCommand("restart") && waitForAnswer(restarted, ++restarts_)
        && waitUntil(connmanOnBus, 20000);
}

bool RealConnman::stopConnmand()
{
    return sendCommand("stop-connmand") && waitForAnswer("connmand stopped", ++stops_)
        && waitUntil([] { return !connmanOnBus(); }, 20000);
}

bool RealConnman::startConnmand()
{
    return sendCommand("start-connmand") && waitForAnswer("connmand started", ++starts_)
        && waitUntil(connmanOnBus, 20000);
}

bool RealConnman::waitForAnswer(const std::string& answer, int expected)
{
    // Captures by reference, which holds because waitUntil returns before this frame ends.
    return waitUntil([&] { return occurrences(helper_->output(), answer) >= expected; }, 20000);
}

std::string RealConnman::output() const
{
    return helper_ != nullptr ? helper_->output() : std::string();
}

bool RealConnman::sendCommand(const std::string& command)
{
    if (helper_ == nullptr)
        return false;
    // The helper holds the FIFO open for reading and writing, so this open
    // never blocks, and fails only when the helper has gone.
    const int fd = open((workDir_ + "/control").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const std::string line = command + "\n";
    // A short write counts as failure.
    const bool written = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    close(fd);
    return written;
}

void RealConnman::stop()
{
    if (helper_ != nullptr) {
        // When the command cannot be sent or the wait gives a negative result, SIGKILL; the second
        // wait then collects the process either way.
        if (!sendCommand("stop") || helper_->wait(10000) < 0)
            helper_->sendSignal(SIGKILL); // unshare's child and namespaces go with it
        helper_->wait(10000);
        helper_.reset();
    }
    // Empty when start never made the directory or stop already ran, so the destructor's call
    // after an explicit stop does nothing more.
    if (!workDir_.empty()) {
        removeTree(workDir_);
        workDir_.clear();
    }
}

} // namespace wifi_test
