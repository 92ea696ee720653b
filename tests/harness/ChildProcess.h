// A real child process of a test: the program or a companion tool run with
// the test's environment. Standard output and error go to a file that the
// test reads while the child runs.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace testing_harness {

class ChildProcess {
public:
    // Starts argv[0] (looked up on PATH unless it has a slash).
    explicit ChildProcess(const std::vector<std::string>& argv);
    ~ChildProcess(); // kills a child that still runs
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    // Everything the child has written so far (standard output and error).
    std::string output() const;
    // Waits until the output contains `text`; false on timeout or exit.
    bool waitForOutput(const std::string& text, int timeoutMs = 5000) const;
    void sendSignal(int signal) const;
    // Waits for the child to end; returns its exit status, 128 + the signal
    // when a signal ended it, or -1 on timeout.
    int wait(int timeoutMs = 5000);

private:
    bool hasEnded() const;

    pid_t pid_ = -1;
    int exitStatus_ = -1;
    std::string outputFile_;
};

} // namespace testing_harness
