// A terminal home for one store test: a sandbox root with HOME pointing
// into it, the store's file names, and settings files to put there.
#pragma once

#include "harness/SandboxRoot.h"

#include <gtest/gtest.h>

#include <string>

namespace vtconfig_test {

class StoreSandbox {
public:
    // HOME is `home` while the sandbox lives; nullptr leaves HOME unset.
    explicit StoreSandbox(const char* home = "/home/operator");
    ~StoreSandbox();
    StoreSandbox(const StoreSandbox&) = delete;
    StoreSandbox& operator=(const StoreSandbox&) = delete;

    // Real paths of the store's files inside the sandbox.
    std::string configFile() const;
    std::string backupFile() const;
    std::string temporaryFile() const;
    std::string defaultFile() const;

    testing_harness::SandboxRoot root;

private:
    bool hadHome_ = false;
    std::string savedHome_;
    std::string home_;
};

// The content of a settings file whose "Language" is `language` and whose
// ut1 "VTAddr" is `address`, every checked setting present except `omit`
// ("UnitSyst", "ut2.SendTime", ...).
std::string settingsText(const std::string& language, const std::string& address = "38",
    const std::string& omit = std::string());

// The factory default file kept beside the tests.
std::string canonicalDefault();

std::string readBytes(const std::string& realPath);
void writeBytes(const std::string& realPath, const std::string& content);
bool fileExists(const std::string& realPath);

struct Output {
    std::string out;
    std::string err;
};

// Runs `action` with standard output and error captured.
template <typename Action> Output captureOutput(Action&& action)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    action();
    Output output;
    output.out = testing::internal::GetCapturedStdout();
    output.err = testing::internal::GetCapturedStderr();
    return output;
}

} // namespace vtconfig_test
