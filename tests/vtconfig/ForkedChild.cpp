/*
 * Runs a function in a forked child whose standard output and error go to a temporary file. The
 * constructor forks at once. poll reaps the child without blocking and caches the decoded status
 * in status_, which wait and waitForOutput loop on with 1 ms sleeps. output rereads the whole file
 * on each call. The destructor kills and reaps a child that was never reaped, then removes the
 * file.
 */
#include "ForkedChild.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace vtconfig_test {

ForkedChild::ForkedChild(const std::function<int()>& body)
{
    // mkstemp rewrites the XXXXXX in place, so the template must be a writable array.
    char name[] = "/tmp/vtconfig-child-XXXXXX";
    const int out = ::mkstemp(name);
    if (out < 0)
        throw std::runtime_error("cannot create the child's output file");
    outputFile_ = name;

    // Flushing before fork keeps text buffered in the parent from being written a second time by
    // the child.
    std::fflush(stdout);
    std::fflush(stderr);
    pid_ = ::fork();
    if (pid_ < 0)
        throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        ::dup2(out, 1);
        ::dup2(out, 2);
        ::close(out);
        int status = 99;
        try {
            status = body();
        } catch (const std::exception& error) {
            std::printf("child threw: %s\n", error.what());
        } catch (...) {
            std::printf("child threw\n");
        }
        // _exit does not flush stdio buffers, so this flush is what gets the child's output into
        // the file.
        std::fflush(stdout);
        std::fflush(stderr);
        // No destructors and no test framework shutdown: they belong to the
        // parent.
        ::_exit(status);
    }
    ::close(out);
}

ForkedChild::~ForkedChild()
{
    if (pid_ > 0 && status_ < 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    ::unlink(outputFile_.c_str());
}

std::string ForkedChild::output() const
{
    std::ifstream in(outputFile_, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool ForkedChild::poll()
{
    if (status_ >= 0)
        return true;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) != pid_)
        return false;
    // Example: a child ended by SIGKILL (9) yields 137, while exit(3) yields 3.
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
}

bool ForkedChild::waitForOutput(const std::string& text, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (output().find(text) != std::string::npos)
            return true;
        // After exit the output is complete, so one last search decides without waiting out the
        // deadline.
        if (poll())
            return output().find(text) != std::string::npos;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

void ForkedChild::kill() const { ::kill(pid_, SIGKILL); }

int ForkedChild::wait(int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!poll()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return status_;
}

} // namespace vtconfig_test
