// A sandbox root for a fuzzing process: one temporary directory, on tmpfs
// when there is one (the harnesses write a file per input), named by
// DOROVOZEZ_ROOT for the whole run so that the code under test never
// touches the host's files. Removed when the process ends normally; a crash
// leaves it for inspection.
#pragma once

#include <string>

namespace fuzzing {

class FuzzSandbox {
public:
    // Creates the directory and sets DOROVOZEZ_ROOT (and HOME, when given).
    explicit FuzzSandbox(const char* home = nullptr);
    ~FuzzSandbox();
    FuzzSandbox(const FuzzSandbox&) = delete;
    FuzzSandbox& operator=(const FuzzSandbox&) = delete;

    const std::string& root() const { return root_; }
    // The real location of a terminal path inside the sandbox.
    std::string path(const std::string& terminalPath) const { return root_ + terminalPath; }

    // Replaces the file at a terminal path by `content`, creating its
    // directories. Aborts when it cannot: a harness that feeds nothing
    // would only pretend to run.
    void writeFile(const std::string& terminalPath, const std::string& content) const;
    // Removes whatever is at a terminal path (a file or a directory tree).
    void remove(const std::string& terminalPath) const;
    std::string readFile(const std::string& terminalPath) const;

private:
    std::string root_;
};

// Aborts with the message when `condition` is false: the harnesses' own
// checks, reported by libFuzzer like any crash, in every build type.
void require(bool condition, const char* what);

} // namespace fuzzing
