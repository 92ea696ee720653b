// Stand-ins for the system's locale tools in a test sandbox, and a guard
// that gives the process its locale and environment back after a test.
#pragma once

#include "harness/SandboxRoot.h"

#include <string>
#include <vector>

namespace regional_test {

// Installs a stand-in "locale": "locale -a" prints `installed` (one name a
// line), plain "locale" prints `variables` as given.
void installLocaleCommand(const testing_harness::SandboxRoot& sandbox,
    const std::vector<std::string>& installed,
    const std::string& variables = "LANG=\nLANGUAGE=\nLC_ALL=\n");

// Makes every command unavailable: PATH holds only an empty directory of the
// sandbox while the object lives.
class NoCommandsOnPath {
public:
    explicit NoCommandsOnPath(const testing_harness::SandboxRoot& sandbox);
    ~NoCommandsOnPath();

private:
    std::string savedPath_;
};

// Saves LANG, LC_ALL, LANGUAGE and the C locale of the process and restores
// them on destruction, since applying a language changes all of them.
class ProcessLocaleGuard {
public:
    ProcessLocaleGuard();
    ~ProcessLocaleGuard();

private:
    struct Saved {
        const char* name;
        bool set;
        std::string value;
    };
    std::vector<Saved> variables_;
    std::string cLocale_;
};

// An environment variable's value, or "<unset>".
std::string environmentValue(const char* name);

} // namespace regional_test
