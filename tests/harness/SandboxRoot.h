// A temporary sandbox root for one test.
//
// Creates a fresh directory, points DOROVOZEZ_ROOT at it and puts a directory
// of stand-in commands first on PATH; the destructor restores both variables
// and removes the directory. Stand-in commands record every call, one line of
// space-separated arguments per call, so a test sees exactly what the program
// asked for without anything happening on the host.
#pragma once

#include <string>
#include <vector>

namespace testing_harness {

class SandboxRoot {
public:
    SandboxRoot();
    ~SandboxRoot();
    SandboxRoot(const SandboxRoot&) = delete;
    SandboxRoot& operator=(const SandboxRoot&) = delete;

    const std::string& root() const { return root_; }

    // The real location of a terminal path ("/etc/system_version") inside
    // the sandbox.
    std::string path(const std::string& terminalPath) const;

    // Writes a file at a terminal path, creating its directories.
    void writeFile(const std::string& terminalPath, const std::string& content) const;
    std::string readFile(const std::string& terminalPath) const;
    bool exists(const std::string& terminalPath) const;
    void makeDirectory(const std::string& terminalPath) const;

    // Installs a stand-in for the command `name` that records its arguments,
    // prints `output` and exits with `status`.
    void addStubCommand(
        const std::string& name, const std::string& output = std::string(), int status = 0) const;
    // Installs a stand-in whose body is the given shell script; it records
    // its arguments first, like the plain stand-ins.
    void addScriptCommand(const std::string& name, const std::string& script) const;
    // The recorded calls of a stand-in, one entry per call.
    std::vector<std::string> stubCalls(const std::string& name) const;

    // Makes this build's data (/usr/share/dorovozez and /usr/share/zozevi)
    // visible inside the sandbox, as an installation would.
    void installData() const;

    // Lays out the simulated terminal's own files (identity, locale file,
    // factory VT settings) as the desktop simulator does. The factory
    // settings and a settings file made from them go to the home directory
    // the store derives from HOME.
    void installTerminalFiles() const;

private:
    std::string root_;
    std::string binDir_;
    std::string savedPath_;
    std::string savedRoot_;
    bool hadRoot_ = false;
};

} // namespace testing_harness
