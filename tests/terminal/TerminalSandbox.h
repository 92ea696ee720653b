// A simulated terminal for the terminal settings tests: a sandbox root with
// the build's images, the terminal's own files (factory VT settings copied
// to the settings file) and HOME set to the terminal user's home, so that
// the VT configuration store opens the sandbox's settings file. HOME comes
// back when the sandbox goes.
#pragma once

#include "harness/SandboxRoot.h"

#include <string>

namespace terminal_test {

class TerminalSandbox {
public:
    static constexpr const char* SettingsPath = "/home/root/.vqel/vt.config";

    TerminalSandbox();
    ~TerminalSandbox();
    TerminalSandbox(const TerminalSandbox&) = delete;
    TerminalSandbox& operator=(const TerminalSandbox&) = delete;

    // A settings file with the factory values except the UT settings given.
    void writeSettings(const std::string& ut1Addr, const std::string& ut1Inst,
        const std::string& ut1Send, const std::string& ut2Addr, const std::string& ut2Inst,
        const std::string& ut2Send) const;

    // A UT setting ("ut1", "VTAddr") of the settings file or its backup,
    // read with libconfig; "<missing>" when absent or unreadable.
    std::string setting(const char* group, const char* key) const;
    std::string backupSetting(const char* group, const char* key) const;

    testing_harness::SandboxRoot root;

private:
    bool hadHome_ = false;
    std::string savedHome_;
};

} // namespace terminal_test
