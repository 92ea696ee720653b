/*
 * Points HOME at a chosen path for the life of one store test and gives the real paths of the
 * store's files under that home inside a sandbox root. It also offers helpers that build settings
 * texts and read and write real files. The constructor saves the previous HOME, and the destructor
 * puts it back, or unsets HOME when there was none before.
 */
#include "StoreSandbox.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#ifndef VTCONFIG_TEST_DATA
#error "VTCONFIG_TEST_DATA must name the directory of the store's test files"
#endif

namespace vtconfig_test {

StoreSandbox::StoreSandbox(const char* home)
{
    const char* old = std::getenv("HOME");
    hadHome_ = old != nullptr;
    if (hadHome_)
        savedHome_ = old;
    if (home != nullptr) {
        setenv("HOME", home, 1);
        home_ = home;
    } else {
        unsetenv("HOME");
        // With HOME unset, the file paths are still built under /home/root in the sandbox.
        home_ = "/home/root";
    }
    // Tests write the store's files straight into .vqel, which would fail without this directory.
    root.makeDirectory(home_ + "/.vqel");
}

StoreSandbox::~StoreSandbox()
{
    if (hadHome_)
        setenv("HOME", savedHome_.c_str(), 1);
    else
        unsetenv("HOME");
}

std::string StoreSandbox::configFile() const { return root.path(home_ + "/.vqel/vt.config"); }

std::string StoreSandbox::backupFile() const { return configFile() + ".backup"; }

std::string StoreSandbox::temporaryFile() const { return configFile() + ".tmp"; }

std::string StoreSandbox::defaultFile() const { return root.path(home_ + "/vtconfig_default"); }

// Each general setting becomes a line such as DecPoint = ",";, and each ut group becomes a block
// name :{ ... }; with indented keys. omit is compared with the bare general key or with group.key,
// so "ut2.SendTime" drops only the ut2 line and "SendTime" alone drops nothing. An empty omit
// drops nothing.
std::string settingsText(
    const std::string& language, const std::string& address, const std::string& omit)
{
    const std::pair<const char*, std::string> general[] = {
        { "Language", language },
        { "DecPoint", "," },
        { "TimeFormat", "12" },
        { "DateFormat", "YYYYMMDD" },
        { "DistUnit", "Metric" },
        { "AreaUnit", "Imperial" },
        { "VolUnit", "US" },
        { "MassUnit", "Metric" },
        { "TempUnit", "Imperial" },
        { "PressUnit", "US" },
        { "ForceUnit", "Metric" },
        { "UnitSyst", "Imperial" },
        { "AuxMode", "Learning" },
    };
    const std::pair<const char*, std::string> ut1[]
        = { { "VTAddr", address }, { "VTFuncInst", "0" }, { "SendTime", "true" } };
    // ut2 has fixed values, so only ut1's address follows the caller.
    const std::pair<const char*, std::string> ut2[]
        = { { "VTAddr", "39" }, { "VTFuncInst", "1" }, { "SendTime", "false" } };

    std::ostringstream text;
    for (const auto& [key, value] : general) {
        if (omit != key)
            text << key << " = \"" << value << "\";\n";
    }
    const auto group = [&](const char* name, const auto& settings) {
        text << name << " :\n{\n";
        for (const auto& [key, value] : settings) {
            if (omit != std::string(name) + "." + key)
                text << "  " << key << " = \"" << value << "\";\n";
        }
        text << "};\n";
    };
    group("ut1", ut1);
    group("ut2", ut2);
    return text.str();
}

std::string canonicalDefault()
{
    return readBytes(std::string(VTCONFIG_TEST_DATA) + "/vtconfig_default");
}

std::string readBytes(const std::string& realPath)
{
    std::ifstream in(realPath, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + realPath);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeBytes(const std::string& realPath, const std::string& content)
{
    // Truncation makes the file hold exactly content. The stream state is checked after writing,
    // so a failed open or a failed write both throw.
    std::ofstream out(realPath, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out)
        throw std::runtime_error("cannot write " + realPath);
}

bool fileExists(const std::string& realPath)
{
    struct stat info { };
    // lstat does not follow symbolic links, so a link counts as existing even when its target does
    // not.
    return ::lstat(realPath.c_str(), &info) == 0;
}

} // namespace vtconfig_test
