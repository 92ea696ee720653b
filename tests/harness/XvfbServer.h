// A private X server for one test process.
//
// GUI tests never use the developer's display: each test binary starts its
// own Xvfb on a free display number and points DISPLAY at it, so tests can
// run in parallel and real clicks land only on the test's own windows.
#pragma once

#include <string>
#include <sys/types.h>

namespace testing_harness {

class XvfbServer {
public:
    // Starts Xvfb with a 1280x1024 24-bit screen; throws std::runtime_error
    // when it cannot be started.
    XvfbServer();
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    const std::string& display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

} // namespace testing_harness
