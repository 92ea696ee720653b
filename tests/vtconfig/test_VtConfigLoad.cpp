// Loading the settings file: where it lives, and how a missing, torn or
// incomplete file is replaced from the backup or the default file.
#include "vtconfig/VtConfig.h"

#include "StoreSandbox.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <optional>
#include <ostream>

namespace vtconfig_test {
namespace {

// Each state picks one way to build a file's contents in contentFor.
enum class FileState {
    Good,
    Missing,
    Torn, // a write cut off half way
    LacksRootKey, // "UnitSyst" missing
    LacksUt0Key, // ut1 "VTAddr" missing
    LacksUt1Key, // ut2 "SendTime" missing
    LacksAuxMode, // only the unchecked "AuxMode" missing
    ValueNotText, // "DistUnit" written as a number
};

// Which file's values the store should end up holding. None means the constructor throws and
// nothing is restored.
enum class Source { Config, Backup, Default, None };

// One recovery scenario: the state of each of the three files, which file should win, and the
// exact stdout and stderr the constructor must print.
struct RecoveryCase {
    const char* name;
    FileState config;
    FileState backup;
    FileState defaults;
    Source loaded;
    const char* out; // {config}, {backup}, {default} stand for the paths
    // Expected stderr, built by joining the message constants below. It may hold placeholders, as
    // useBackup does.
    std::string err;
};

// gtest prints parameters with this, so a failure names the case instead of dumping its fields.
std::ostream& operator<<(std::ostream& stream, const RecoveryCase& c) { return stream << c.name; }

// Which file holds which values, so a test sees where the settings came from.
struct Identity {
    const char* language;
    const char* address;
};
// The three identities differ in both language and UT 0 address, so reading either value back
// after loading shows which file's contents were taken.
constexpr Identity configIdentity { "cf", "40" };
constexpr Identity backupIdentity { "bk", "41" };
constexpr Identity defaultIdentity { "en", "38" }; // the canonical default file

// Builds the bytes to write for one file in a given state, where nullopt means the file is not
// created at all. A good default file is canonicalDefault(), but every broken state, the default's
// too, is built by settingsText with that file's identity. Torn keeps the first half of the good
// text, so a 400-byte text leaves 200 bytes, and the table expects "Config parse error" for it.
// The Lacks states pass settingsText the key to leave out.
std::optional<std::string> contentFor(FileState state, const Identity& who, bool isDefault)
{
    const std::string good
        = isDefault ? canonicalDefault() : settingsText(who.language, who.address);
    switch (state) {
    case FileState::Good:
        return good;
    case FileState::Missing:
        return std::nullopt;
    case FileState::Torn:
        return good.substr(0, good.size() / 2);
    case FileState::LacksRootKey:
        return settingsText(who.language, who.address, "UnitSyst");
    case FileState::LacksUt0Key:
        return settingsText(who.language, who.address, "ut1.VTAddr");
    case FileState::LacksUt1Key:
        return settingsText(who.language, who.address, "ut2.SendTime");
    case FileState::LacksAuxMode:
        return settingsText(who.language, who.address, "AuxMode");
    // settingsText must emit exactly this substring. Otherwise find returns npos and replace
    // throws std::out_of_range, failing the case.
    case FileState::ValueNotText: {
        std::string text = settingsText(who.language, who.address);
        const std::string from = "DistUnit = \"Metric\";";
        return text.replace(text.find(from), from.size(), "DistUnit = 0;");
    }
    }
    // The switch covers every enumerator, so this is reached only for a value outside them. It
    // also keeps the function from flowing off its end.
    return std::nullopt;
}

// Swaps each placeholder in an expected message for the sandbox's real path. The inner loop
// searches again from the start after each swap, so every occurrence is replaced, as in
// NoFileAtAll's three paths.
std::string expand(std::string text, const StoreSandbox& sandbox)
{
    const std::pair<std::string, std::string> names[] = {
        { "{config}", sandbox.configFile() },
        { "{backup}", sandbox.backupFile() },
        { "{default}", sandbox.defaultFile() },
    };
    for (const auto& [placeholder, path] : names) {
        for (auto at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder))
            text.replace(at, placeholder.size(), path);
    }
    return text;
}

// A missing file stays absent rather than being written empty.
void place(const std::string& path, const std::optional<std::string>& content)
{
    if (content)
        writeBytes(path, *content);
}

// Gives nullopt for an absent file, so a comparison with contentFor's result treats Missing like
// any other state.
std::optional<std::string> contentOf(const std::string& path)
{
    if (!fileExists(path))
        return std::nullopt;
    return readBytes(path);
}

// Fixed stderr lines. The expected stderr of a case is these joined in the order the loader tries
// the files.
const std::string rootMissing = "Try read config: Setting not found.\n";
const std::string ut0Missing = "UT 0 setting not found.\n";
const std::string ut1Missing = "UT 1 setting not found.\n";
// Holds the {backup} placeholder, which expand fills with the sandbox path.
const std::string useBackup = "WARNING: Something is wrong on config file. Use backup file !!!\n"
                              "WARNING: Backup file: {backup}\n";
const std::string useDefault = "WARNING: Backup file is wrong. Use default !!!\n";

class Recovery : public testing::TestWithParam<RecoveryCase> { };

// Writes the three files, builds the store with its output captured, then checks the messages,
// that the default file is untouched, and which files were overwritten. After a fallback to the
// backup, the settings file holds the backup's bytes. After a fallback to the default, both files
// hold the default's bytes.
TEST_P(Recovery, LoadsFirstUsableFileAndRepairsTheOthers)
{
    const RecoveryCase& c = GetParam();
    StoreSandbox sandbox;
    const auto config = contentFor(c.config, configIdentity, false);
    const auto backup = contentFor(c.backup, backupIdentity, false);
    const auto defaults = contentFor(c.defaults, defaultIdentity, true);
    place(sandbox.configFile(), config);
    place(sandbox.backupFile(), backup);
    place(sandbox.defaultFile(), defaults);

    std::unique_ptr<VTCONF::VtConfig> store;
    std::string error;
    // The exception is caught inside the lambda, so captureOutput still returns what was printed
    // before the constructor threw.
    const Output output = captureOutput([&] {
        try {
            store = std::make_unique<VTCONF::VtConfig>();
        } catch (const VTCONF::VtConfigError& raised) {
            error = raised.what();
        }
    });
    EXPECT_EQ(output.out, expand(c.out, sandbox));
    EXPECT_EQ(output.err, expand(c.err, sandbox));
    EXPECT_EQ(contentOf(sandbox.defaultFile()), defaults) << "the default file is read-only";

    // Starts empty and is filled by each branch that goes on past the switch.
    Identity expected {};
    switch (c.loaded) {
    case Source::Config:
        EXPECT_EQ(contentOf(sandbox.configFile()), config);
        EXPECT_EQ(contentOf(sandbox.backupFile()), backup);
        expected = configIdentity;
        break;
    case Source::Backup:
        EXPECT_EQ(contentOf(sandbox.configFile()), backup);
        EXPECT_EQ(contentOf(sandbox.backupFile()), backup);
        expected = backupIdentity;
        break;
    case Source::Default:
        EXPECT_EQ(contentOf(sandbox.configFile()), defaults);
        EXPECT_EQ(contentOf(sandbox.backupFile()), defaults);
        expected = defaultIdentity;
        break;
    // The constructor threw, so store is still null, both files keep their original bytes and
    // there is no store to query.
    case Source::None:
        EXPECT_EQ(store, nullptr);
        EXPECT_EQ(error, "ERROR: Default config is not OK too !!!");
        EXPECT_EQ(contentOf(sandbox.configFile()), config) << "nothing to restore from";
        EXPECT_EQ(contentOf(sandbox.backupFile()), backup);
        return;
    }
    // ASSERT rather than EXPECT because the lines below dereference store. The caught error text
    // explains an unexpected throw.
    ASSERT_NE(store, nullptr) << error;
    EXPECT_EQ(store->getGeneral(VTCONF::Language), expected.language);
    EXPECT_EQ(store->getUtSetting(0, VTCONF::VTAddr), expected.address);
    // Stops before AuxMode because SettingsFileLacksOnlyAuxMode loads a settings file without that
    // key and still expects Source::Config.
    for (int index = 0; index < VTCONF::AuxMode; ++index)
        EXPECT_NE(store->getGeneral(index), "") << VTCONF::generalKeys[index];
    for (int ut = 0; ut < VTCONF::utCount; ++ut) {
        for (int key = 0; key < VTCONF::utKeyCount; ++key)
            EXPECT_NE(store->getUtSetting(ut, key), "")
                << VTCONF::utGroups[ut] << "." << VTCONF::utKeys[key];
    }
    // Repairing files must not leave the temporary file behind.
    EXPECT_FALSE(fileExists(sandbox.temporaryFile()));

    // Whatever was repaired now loads without complaint.
    store.reset();
    // This second construction is not wrapped in try, so a throw here fails the test outright.
    const Output again = captureOutput([&] { store = std::make_unique<VTCONF::VtConfig>(); });
    EXPECT_EQ(again.out, "");
    EXPECT_EQ(again.err, "");
    EXPECT_EQ(store->getGeneral(VTCONF::Language), expected.language);
}

using S = FileState;

// The expected stdout messages end without a newline, so several of them run together. DefaultTorn
// prints "Config parse error" once for each of the three files. Cases whose default state is
// Missing only pass because the loader stops at a usable backup or settings file.
INSTANTIATE_TEST_SUITE_P(Files, Recovery,
    testing::Values(
        RecoveryCase { "SettingsFileGood", S::Good, S::Good, S::Good, Source::Config, "", "" },
        RecoveryCase { "SettingsFileLacksOnlyAuxMode", S::LacksAuxMode, S::Missing, S::Missing,
            Source::Config, "", "" },
        RecoveryCase { "SettingsFileMissing", S::Missing, S::Good, S::Good, Source::Backup,
            "VT Config file missing: {config}", rootMissing + useBackup },
        RecoveryCase { "SettingsFileTorn", S::Torn, S::Good, S::Good, Source::Backup,
            "Config parse error", rootMissing + useBackup },
        RecoveryCase { "SettingsFileLacksRootKey", S::LacksRootKey, S::Good, S::Good,
            Source::Backup, "", rootMissing + useBackup },
        RecoveryCase { "SettingsFileLacksUt0Key", S::LacksUt0Key, S::Good, S::Good, Source::Backup,
            "", ut0Missing + useBackup },
        RecoveryCase { "SettingsFileLacksUt1Key", S::LacksUt1Key, S::Good, S::Missing,
            Source::Backup, "", ut1Missing + useBackup },
        RecoveryCase { "SettingsFileValueNotText", S::ValueNotText, S::Good, S::Good,
            Source::Backup, "", rootMissing + useBackup },
        RecoveryCase { "BackupLacksOnlyAuxMode", S::Torn, S::LacksAuxMode, S::Missing,
            Source::Backup, "Config parse error", rootMissing + useBackup },
        RecoveryCase { "BackupMissingDefaultGood", S::Torn, S::Missing, S::Good, Source::Default,
            "Config parse errorVT Config file missing: {backup}",
            rootMissing + useBackup + rootMissing + useDefault },
        // The torn backup is not parsed into memory: the check sees the
        // settings file's contents again.
        RecoveryCase { "BackupTornDefaultGood", S::LacksUt1Key, S::Torn, S::Good, Source::Default,
            "Config parse error", ut1Missing + useBackup + ut1Missing + useDefault },
        RecoveryCase { "BackupLacksKeyDefaultGood", S::Missing, S::LacksRootKey, S::Good,
            Source::Default, "VT Config file missing: {config}",
            rootMissing + useBackup + rootMissing + useDefault },
        RecoveryCase { "DefaultTorn", S::Torn, S::Torn, S::Torn, Source::None,
            "Config parse errorConfig parse errorConfig parse error",
            rootMissing + useBackup + rootMissing + useDefault + rootMissing },
        RecoveryCase { "DefaultLacksUtKey", S::Missing, S::LacksRootKey, S::LacksUt0Key,
            Source::None, "VT Config file missing: {config}",
            rootMissing + useBackup + rootMissing + useDefault + ut0Missing },
        RecoveryCase { "NoFileAtAll", S::Missing, S::Missing, S::Missing, Source::None,
            "VT Config file missing: {config}VT Config file missing: {backup}"
            "VT Config file missing: {default}",
            rootMissing + useBackup + rootMissing + useDefault + rootMissing }),
    [](const testing::TestParamInfo<RecoveryCase>& info) { return std::string(info.param.name); });

// The config file is written first so construction succeeds without recovery. Both paths must sit
// in .vqel under the given home, inside the sandbox root.
TEST(StorePaths, FollowHome)
{
    StoreSandbox sandbox("/home/operator");
    writeBytes(sandbox.configFile(), canonicalDefault());
    VTCONF::VtConfig store;
    EXPECT_EQ(store.configPath, sandbox.root.path("/home/operator/.vqel/vt.config"));
    EXPECT_EQ(store.backupPath, sandbox.root.path("/home/operator/.vqel/vt.config.backup"));
}

// With no home given, the store uses /home/root.
TEST(StorePaths, WithoutHomeUseHomeRootAndCreateTheSettingsDirectory)
{
    StoreSandbox sandbox(nullptr);
    // Removing the settings directory the sandbox made shows the constructor creates it again. A
    // result of 0 also proves the directory existed and was empty.
    ASSERT_EQ(::rmdir(sandbox.root.path("/home/root/.vqel").c_str()), 0);
    // The constructor then finds no settings file and copies this default into both the settings
    // file and the backup.
    sandbox.root.writeFile("/home/root/vtconfig_default", canonicalDefault());

    std::unique_ptr<VTCONF::VtConfig> store;
    captureOutput([&] { store = std::make_unique<VTCONF::VtConfig>(); });

    EXPECT_EQ(store->configPath, sandbox.root.path("/home/root/.vqel/vt.config"));
    EXPECT_EQ(sandbox.root.readFile("/home/root/.vqel/vt.config"), canonicalDefault());
    EXPECT_EQ(sandbox.root.readFile("/home/root/.vqel/vt.config.backup"), canonicalDefault());
}

// The canonical default must load with empty stderr.
TEST(CanonicalDefault, PassesTheCheckWithEveryValueInItsTable)
{
    StoreSandbox sandbox;
    writeBytes(sandbox.configFile(), canonicalDefault());
    std::unique_ptr<VTCONF::VtConfig> store;
    const Output output = captureOutput([&] { store = std::make_unique<VTCONF::VtConfig>(); });
    EXPECT_EQ(output.err, "");
    // Every coded value is one the pages can show.
    for (int index = VTCONF::DecPoint; index <= VTCONF::AuxMode; ++index) {
        std::string text = store->getGeneral(index);
        const Output conversion = captureOutput([&] { VTCONF::VtConfig::stringToInt(text); });
        EXPECT_EQ(conversion.err, "") << VTCONF::generalKeys[index];
    }
}

// The units page re-reads the file when another program changed it.
TEST(Reread, PicksUpAnotherWritersValues)
{
    StoreSandbox sandbox;
    writeBytes(sandbox.configFile(), settingsText("de"));
    VTCONF::VtConfig store;
    writeBytes(sandbox.configFile(), settingsText("fr", "77"));

    EXPECT_TRUE(store.readFile(store.configPath));
    EXPECT_EQ(store.getGeneral(VTCONF::Language), "fr");
    EXPECT_EQ(store.getUtSetting(0, VTCONF::VTAddr), "77");
}

// Regression: a re-read of a torn file used to leave the parser's partial
// contents in memory, and the next save wrote that stripped file back.
TEST(Reread, OfTornFileKeepsSettingsAndNextSaveIsComplete)
{
    // The torn read must return false, report the parse error on stdout and keep "de" in memory.
    // Saving afterwards and reloading with empty stderr shows the saved file has every key.
    StoreSandbox sandbox;
    const std::string original = settingsText("de", "44");
    writeBytes(sandbox.configFile(), original);
    VTCONF::VtConfig store;
    writeBytes(sandbox.configFile(), original.substr(0, original.size() / 2));

    bool loaded = true;
    const Output output = captureOutput([&] { loaded = store.readFile(store.configPath); });
    EXPECT_FALSE(loaded);
    EXPECT_EQ(output.out, "Config parse error");
    EXPECT_EQ(store.getGeneral(VTCONF::Language), "de");

    store.setGeneral(VTCONF::DistUnit, "US");
    ASSERT_EQ(store.save(), VTCONF::VtConfig::SaveOk);
    std::unique_ptr<VTCONF::VtConfig> reloaded;
    const Output reload = captureOutput([&] { reloaded = std::make_unique<VTCONF::VtConfig>(); });
    EXPECT_EQ(reload.err, "") << "the saved file lacks settings";
    EXPECT_EQ(reloaded->getGeneral(VTCONF::Language), "de");
    EXPECT_EQ(reloaded->getGeneral(VTCONF::DistUnit), "US");
    EXPECT_EQ(reloaded->getUtSetting(0, VTCONF::VTAddr), "44");
}

// readFile on a path that does not exist returns false, names the path on stdout and leaves the
// loaded values as they were.
TEST(Reread, OfMissingFileKeepsSettings)
{
    StoreSandbox sandbox;
    writeBytes(sandbox.configFile(), settingsText("de"));
    VTCONF::VtConfig store;
    const std::string gone = sandbox.root.path("/home/operator/gone");

    bool loaded = true;
    const Output output = captureOutput([&] { loaded = store.readFile(gone); });
    EXPECT_FALSE(loaded);
    EXPECT_EQ(output.out, "VT Config file missing: " + gone);
    EXPECT_EQ(store.getGeneral(VTCONF::Language), "de");
}

} // namespace
} // namespace vtconfig_test
