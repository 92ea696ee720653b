/*
 * Implements the locale helpers for the regional tests. installLocaleCommand writes both outputs
 * into /.standin in the sandbox and adds a `locale` script that prints one of them depending on
 * its first argument. NoCommandsOnPath and ProcessLocaleGuard are scope guards: the constructor
 * saves environment state and the destructor restores it, so they must live exactly as long as the
 * test that changes it.
 */
#include "LocaleStandIn.h"

#include <clocale>
#include <cstdlib>

namespace regional_test {

void installLocaleCommand(const testing_harness::SandboxRoot& sandbox,
    const std::vector<std::string>& installed, const std::string& variables)
{
    std::string list;
    for (const std::string& name : installed)
        list += name + "\n";
    sandbox.writeFile("/.standin/locale-a", list);
    sandbox.writeFile("/.standin/locale", variables);
    const std::string dir = sandbox.path("/.standin");
    // With -a the script prints the list of locales; with any other first argument, or none, it
    // prints the variables.
    sandbox.addScriptCommand("locale",
        "if [ \"$1\" = -a ]; then cat '" + dir + "/locale-a'; else cat '" + dir + "/locale'; fi");
}

NoCommandsOnPath::NoCommandsOnPath(const testing_harness::SandboxRoot& sandbox)
{
    const char* path = std::getenv("PATH");
    // An unset PATH is saved as an empty string and is put back as an empty PATH.
    savedPath_ = path ? path : "";
    sandbox.makeDirectory("/.empty-bin");
    setenv("PATH", sandbox.path("/.empty-bin").c_str(), 1);
}

NoCommandsOnPath::~NoCommandsOnPath() { setenv("PATH", savedPath_.c_str(), 1); }

ProcessLocaleGuard::ProcessLocaleGuard()
{
    for (const char* name : { "LANG", "LC_ALL", "LANGUAGE" }) {
        const char* value = std::getenv(name);
        // The flag records whether the variable existed, so the destructor can unset it again
        // rather than set it to an empty string.
        variables_.push_back({ name, value != nullptr, value ? value : "" });
    }
    // A null locale argument only asks for the current setting without changing it; "C" is the
    // fallback if nothing comes back.
    const char* current = std::setlocale(LC_ALL, nullptr);
    cLocale_ = current ? current : "C";
}

ProcessLocaleGuard::~ProcessLocaleGuard()
{
    for (const Saved& saved : variables_) {
        if (saved.set)
            setenv(saved.name, saved.value.c_str(), 1);
        else
            unsetenv(saved.name);
    }
    std::setlocale(LC_ALL, cLocale_.c_str());
}

std::string environmentValue(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "<unset>";
}

} // namespace regional_test
