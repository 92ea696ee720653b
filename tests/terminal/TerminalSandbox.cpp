/*
 * Builds the simulated terminal. The constructor points HOME at the terminal user's home before
 * installing the data and terminal files into the sandbox root, and the destructor restores HOME
 * or unsets it. Settings are written as libconfig text and read back through libconfig, so tests
 * see the file the way a libconfig parser does.
 */
#include "TerminalSandbox.h"

#include <libconfig.h++>

#include <cstdlib>

namespace terminal_test {
namespace {

std::string readSetting(const std::string& realPath, const char* group, const char* key)
{
    libconfig::Config config;
    try {
        // A missing or unparsable file and an absent key all give the same "<missing>" answer.
        config.readFile(realPath.c_str());
    } catch (const libconfig::ConfigException&) {
        return "<missing>";
    }
    std::string value;
    // The lookup path joins group and key with a dot, e.g. "ut1.VTAddr".
    if (!config.lookupValue(std::string(group) + "." + key, value))
        return "<missing>";
    return value;
}

} // namespace

TerminalSandbox::TerminalSandbox()
{
    const char* home = std::getenv("HOME");
    // The flag is kept apart from the value so the destructor can tell an unset HOME from an empty
    // one.
    hadHome_ = home != nullptr;
    savedHome_ = home ? home : "";
    setenv("HOME", "/home/root", 1);
    root.installData();
    root.installTerminalFiles();
}

TerminalSandbox::~TerminalSandbox()
{
    if (hadHome_)
        setenv("HOME", savedHome_.c_str(), 1);
    else
        unsetenv("HOME");
}

void TerminalSandbox::writeSettings(const std::string& ut1Addr, const std::string& ut1Inst,
    const std::string& ut1Send, const std::string& ut2Addr, const std::string& ut2Inst,
    const std::string& ut2Send) const
{
    root.writeFile(SettingsPath,
        "Language = \"en\";\nDecPoint = \".\";\nTimeFormat = \"24\";\nDateFormat = \"DDMMYYYY\";\n"
        "DistUnit = \"Metric\";\nAreaUnit = \"Metric\";\nVolUnit = \"Metric\";\n"
        "MassUnit = \"Metric\";\nTempUnit = \"Metric\";\nPressUnit = \"Metric\";\n"
        "ForceUnit = \"Metric\";\nUnitSyst = \"Metric\";\nAuxMode = \"Enabled\";\n"
        "ut1 : { VTAddr = \""
            + ut1Addr + "\"; VTFuncInst = \"" + ut1Inst + "\"; SendTime = \"" + ut1Send
            + "\"; };\n"
              "ut2 : { VTAddr = \""
            + ut2Addr + "\"; VTFuncInst = \"" + ut2Inst + "\"; SendTime = \"" + ut2Send
            + "\"; };\n");
}

std::string TerminalSandbox::setting(const char* group, const char* key) const
{
    return readSetting(root.path(SettingsPath), group, key);
}

std::string TerminalSandbox::backupSetting(const char* group, const char* key) const
{
    return readSetting(root.path(SettingsPath) + ".backup", group, key);
}

} // namespace terminal_test
