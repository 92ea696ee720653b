// Feeds the settings store (VTCONF::VtConfig) three files at once from one
// input: the settings file, its backup and the platform's default file, each
// either fuzzed text, the factory file or missing, in a sandbox home. Then
// it loads the store as at start and re-reads fuzzed text as the units
// page's file monitor does.
//
// Beyond not crashing it asserts that
// - with the factory default in place the store always loads (no throw);
// - the settings file the load leaves behind always passes the store's
//   check, and so does the backup after a save;
// - a re-read that is refused leaves every setting as it was;
// - a text set and saved reads back unchanged from the file by a new store.
#include "FuzzSandbox.h"

#include "vtconfig/VtConfig.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

using VTCONF::VtConfig;

namespace {

const char* const home = "/home/root";
const std::string configFile = std::string(home) + "/.vqel/vt.config";
const std::string backupFile = configFile + ".backup";
const std::string defaultFile = std::string(home) + "/vtconfig_default";
const std::string monitoredCopy = "/tmp/vt.config.rewritten";

// The factory file as the terminal ships it (scripts/sandbox-files).
const char* const factoryFile = R"(Language = "en";
DecPoint = ".";
TimeFormat = "24";
DateFormat = "DDMMYYYY";
DistUnit = "Metric";
AreaUnit = "Metric";
VolUnit = "Metric";
MassUnit = "Metric";
TempUnit = "Metric";
PressUnit = "Metric";
ForceUnit = "Metric";
UnitSyst = "Metric";
AuxMode = "Enabled";
ut1 :
{
  VTAddr = "38";
  VTFuncInst = "0";
  SendTime = "true";
};
ut2 :
{
  VTAddr = "39";
  VTFuncInst = "1";
  SendTime = "false";
};
)";

fuzzing::FuzzSandbox& sandbox()
{
    static fuzzing::FuzzSandbox instance(home);
    return instance;
}

enum class FileChoice { Fuzzed, Factory, Missing };

void place(const std::string& terminalPath, FileChoice choice, const std::string& fuzzed)
{
    sandbox().remove(terminalPath);
    if (choice == FileChoice::Fuzzed)
        sandbox().writeFile(terminalPath, fuzzed);
    else if (choice == FileChoice::Factory)
        sandbox().writeFile(terminalPath, factoryFile);
}

constexpr int settingCount = VTCONF::generalKeyCount + VTCONF::utCount * VTCONF::utKeyCount;
using Settings = std::array<std::string, settingCount>;

Settings allSettings(const VtConfig& store)
{
    Settings settings;
    std::size_t next = 0;
    for (int index = 0; index < VTCONF::generalKeyCount; ++index)
        settings[next++] = store.getGeneral(index);
    for (int ut = 0; ut < VTCONF::utCount; ++ut) {
        for (int key = 0; key < VTCONF::utKeyCount; ++key)
            settings[next++] = store.getUtSetting(ut, key);
    }
    // The conversions take whatever text another program left there.
    for (const std::string& value : settings)
        VtConfig::stringToInt(value);
    return settings;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const auto backupChoice
        = input.PickValueInArray({ FileChoice::Fuzzed, FileChoice::Factory, FileChoice::Missing });
    const auto defaultChoice = input.PickValueInArray({ FileChoice::Fuzzed, FileChoice::Factory });
    std::string newValue = input.ConsumeRandomLengthString(64);
    const std::string rewrite = input.ConsumeRandomLengthString();
    const std::string backup = input.ConsumeRandomLengthString();
    const std::string defaults = input.ConsumeRandomLengthString();
    const std::string config = input.ConsumeRemainingBytesAsString();

    sandbox().remove(configFile + ".tmp");
    place(configFile, FileChoice::Fuzzed, config);
    place(backupFile, backupChoice, backup);
    place(defaultFile, defaultChoice, defaults);

    std::unique_ptr<VtConfig> store;
    try {
        store = std::make_unique<VtConfig>();
    } catch (const VTCONF::VtConfigError&) {
        fuzzing::require(defaultChoice == FileChoice::Fuzzed, "the factory default did not load");
        return 0;
    }
    fuzzing::require(
        store->readFile(store->configPath), "the recovered settings file fails the check");

    // The file monitor's re-read of whatever another program wrote.
    const Settings before = allSettings(*store);
    sandbox().writeFile(monitoredCopy, rewrite);
    if (!store->readFile(sandbox().path(monitoredCopy)))
        fuzzing::require(allSettings(*store) == before, "a refused re-read changed the settings");

    // libconfig keeps a value as a C string: it ends at the first NUL.
    newValue.erase(std::find(newValue.begin(), newValue.end(), '\0'), newValue.end());
    store->setGeneral(VTCONF::Language, newValue);
    store->setUtSetting(1, VTCONF::VTAddr, newValue);
    fuzzing::require(store->save() == VtConfig::SaveOk, "the save failed");
    fuzzing::require(store->readFile(store->backupPath), "the backup after a save fails the check");
    VtConfig reloaded;
    fuzzing::require(reloaded.getGeneral(VTCONF::Language) == newValue
            && reloaded.getUtSetting(1, VTCONF::VTAddr) == newValue,
        "a saved text did not read back unchanged");
    return 0;
}
