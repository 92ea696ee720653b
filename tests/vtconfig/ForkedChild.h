// A forked copy of the test process that runs one function and exits with
// its result: for what a test must not do to itself (lower its file size
// limit, enter a private mount namespace, be killed in the middle of a
// save). Standard output and error of the child go to a file the test reads.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

namespace vtconfig_test {

class ForkedChild {
public:
    // Exit status of a child whose preparation needs something this machine
    // does not offer; its output says what.
    static constexpr int unsupported = 77;

    explicit ForkedChild(const std::function<int()>& body);
    ~ForkedChild(); // kills a child that still runs
    ForkedChild(const ForkedChild&) = delete;
    ForkedChild& operator=(const ForkedChild&) = delete;

    std::string output() const;
    // Waits until the output contains `text`; false on timeout or exit.
    bool waitForOutput(const std::string& text, int timeoutMs = 10000);
    void kill() const;
    // The exit status, 128 + the signal that ended the child, or -1 on
    // timeout.
    int wait(int timeoutMs = 30000);

private:
    bool poll();

    pid_t pid_ = -1;
    int status_ = -1;
    std::string outputFile_;
};

} // namespace vtconfig_test
