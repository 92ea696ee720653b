/*
 * Runs a program synchronously through GLib, searching PATH for it. runCommand lets the child
 * share our standard output, while captureCommand collects the child's standard output into the
 * result.
 */
#include "system/ShellCommand.h"

#include <glib.h>
#include <sys/wait.h>

#include <cstdio>

namespace dorovozez {
namespace {

CommandResult spawn(const std::vector<std::string>& argv, bool capture)
{
    CommandResult result;
    // An empty argv starts nothing, and the default result is returned.
    if (argv.empty())
        return result;

    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    // Our own buffered output must not be overtaken by the child's.
    std::fflush(stdout);
    std::fflush(stderr);

    gchar* output = nullptr;
    gint waitStatus = 0;
    GError* error = nullptr;
    const GSpawnFlags flags = static_cast<GSpawnFlags>(
        G_SPAWN_SEARCH_PATH | (capture ? 0 : G_SPAWN_CHILD_INHERITS_STDOUT));
    if (!g_spawn_sync(nullptr, args.data(), nullptr, flags, nullptr, nullptr,
            capture ? &output : nullptr, nullptr, &waitStatus, &error)) {
        std::fprintf(stderr, "cannot run %s: %s\n", argv.front().c_str(), error->message);
        g_error_free(error);
        return result;
    }
    result.started = true;
    // A child that does not exit normally, for example one killed by a signal, keeps the default
    // exitStatus.
    if (WIFEXITED(waitStatus))
        result.exitStatus = WEXITSTATUS(waitStatus);
    if (output != nullptr) {
        // The text is copied into the std::string before GLib's buffer is freed.
        result.output = output;
        g_free(output);
    }
    return result;
}

} // namespace

CommandResult runCommand(const std::vector<std::string>& argv) { return spawn(argv, false); }

CommandResult captureCommand(const std::vector<std::string>& argv) { return spawn(argv, true); }

} // namespace dorovozez
