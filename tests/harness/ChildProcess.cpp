/*
 * Runs a child process with its stdout and stderr sent to a file in a private temporary directory,
 * and lets a test poll that file and the child's end. output() rereads the whole file on each
 * call, and waitForOutput polls it every 10 ms. hasEnded peeks at the child's end without reaping
 * it, so wait() can still reap the child and cache its status. The destructor kills and reaps a
 * child that wait() has not reaped, then removes the file and its directory.
 */
#include "harness/ChildProcess.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testing_harness {

ChildProcess::ChildProcess(const std::vector<std::string>& argv)
{
    gchar* dir = g_dir_make_tmp("dorovozez-child-XXXXXX", nullptr);
    if (dir == nullptr)
        throw std::runtime_error("cannot create a directory for the child's output");
    outputFile_ = std::string(dir) + "/output";
    g_free(dir);

    // The pointers refer to the caller's strings and only need to stay valid until execvp in the
    // child.
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    // O_CLOEXEC closes this descriptor at exec, while the dup2 copies on 1 and 2 do not inherit
    // the flag and stay open.
    const int out = open(outputFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    pid_ = fork();
    if (pid_ < 0)
        throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        dup2(out, 1);
        dup2(out, 2);
        execvp(args[0], args.data());
        // Exec failed: _exit skips the parent's atexit handlers and stdio flushes, and the exit
        // status reads 127.
        _exit(127);
    }
    // The parent keeps no handle on the output file; it reopens the file by name in output().
    close(out);
}

ChildProcess::~ChildProcess()
{
    // exitStatus_ below 0 means wait() never reaped the child, so it is killed and reaped here to
    // leave no zombie.
    if (pid_ > 0 && exitStatus_ < 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    g_unlink(outputFile_.c_str());
    gchar* dir = g_path_get_dirname(outputFile_.c_str());
    // rmdir succeeds only because the output file was just removed from the directory.
    g_rmdir(dir);
    g_free(dir);
}

std::string ChildProcess::output() const
{
    std::ifstream in(outputFile_, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool ChildProcess::waitForOutput(const std::string& text, int timeoutMs) const
{
    const gint64 deadline = g_get_monotonic_time() + gint64(timeoutMs) * 1000;
    while (g_get_monotonic_time() < deadline) {
        if (output().find(text) != std::string::npos)
            return true;
        // Once the child has ended, one last read catches text it wrote just before exiting.
        if (hasEnded())
            return output().find(text) != std::string::npos;
        g_usleep(10000);
    }
    return false;
}

bool ChildProcess::hasEnded() const
{
    if (exitStatus_ >= 0)
        return true;
    siginfo_t info {};
    // WNOWAIT: look without reaping, so wait() still gets the status.
    return waitid(P_PID, pid_, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid_;
}

void ChildProcess::sendSignal(int signal) const { kill(pid_, signal); }

int ChildProcess::wait(int timeoutMs)
{
    if (exitStatus_ >= 0)
        return exitStatus_;
    const gint64 deadline = g_get_monotonic_time() + gint64(timeoutMs) * 1000;
    while (g_get_monotonic_time() < deadline) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            // A child ended by a signal reports 128 plus the signal number, e.g. SIGKILL 9 gives
            // 137.
            exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return exitStatus_;
        }
        g_usleep(5000);
    }
    // On timeout exitStatus_ stays -1, so a later call polls again and the destructor still kills
    // the child.
    return -1;
}

} // namespace testing_harness
