// Editing and saving the settings file: values round-trip through the file,
// the previous version stays as backup, and no failure, kill or full disk
// leaves the terminal without a complete settings file.
#include "vtconfig/VtConfig.h"

#include "ForkedChild.h"
#include "StoreSandbox.h"

#include <gtest/gtest.h>
#include <libconfig.h++>

#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <ostream>
#include <random>
#include <thread>

namespace vtconfig_test {
namespace {

// Builds a store with its recovery messages captured and optionally hands them to the caller. A
// constructor exception is not caught here.
std::unique_ptr<VTCONF::VtConfig> loadQuietly(Output* output = nullptr)
{
    std::unique_ptr<VTCONF::VtConfig> store;
    const Output seen = captureOutput([&] { store = std::make_unique<VTCONF::VtConfig>(); });
    if (output != nullptr)
        *output = seen;
    return store;
}

// Each save turns the previous settings file into the backup. After the first save the backup
// holds the original, and the older backup is gone. After the second it holds the first save's
// output.
TEST(Save, KeepsPreviousVersionAsBackup)
{
    StoreSandbox sandbox;
    const std::string original = settingsText("de");
    writeBytes(sandbox.configFile(), original);
    writeBytes(sandbox.backupFile(), settingsText("older"));
    VTCONF::VtConfig store;

    store.setGeneral(VTCONF::Language, "fr");
    ASSERT_EQ(store.save(), VTCONF::VtConfig::SaveOk);
    EXPECT_EQ(readBytes(sandbox.backupFile()), original);
    const std::string first = readBytes(sandbox.configFile());

    store.setGeneral(VTCONF::Language, "it");
    ASSERT_EQ(store.save(), VTCONF::VtConfig::SaveOk);
    EXPECT_EQ(readBytes(sandbox.backupFile()), first);
    EXPECT_FALSE(fileExists(sandbox.temporaryFile()));

    const auto reloaded = loadQuietly();
    EXPECT_EQ(reloaded->getGeneral(VTCONF::Language), "it");
}

// Starts from a file where AuxMode is a number. After setGeneral and save, the test checks the key
// is stored as a libconfig string. The quote, backslash, tab, braces, semicolon and hash must
// round-trip byte for byte.
TEST(Save, WritesEveryValueAsTextThatReloadsUnchanged)
{
    StoreSandbox sandbox;
    std::string text = settingsText("de", "38", "AuxMode");
    text += "AuxMode = 2;\n"; // a number, from a hand-edited file
    writeBytes(sandbox.configFile(), text);
    VTCONF::VtConfig store;

    // Texts the libconfig syntax must escape.
    const std::string awkward = "a \"quoted\" back\\slash\tand ; { } # end";
    store.setGeneral(VTCONF::Language, awkward);
    store.setGeneral(VTCONF::AuxMode, "Learning");
    store.setGeneral(VTCONF::DateFormat, "MMDDYYYY");
    store.setUtSetting(1, VTCONF::SendTime, "true");
    store.setUtSetting(0, VTCONF::VTFuncInst, "31");
    ASSERT_EQ(store.save(), VTCONF::VtConfig::SaveOk);

    libconfig::Config file;
    file.readFile(sandbox.configFile().c_str());
    EXPECT_EQ(file.lookup("AuxMode").getType(), libconfig::Setting::TypeString);
    const auto reloaded = loadQuietly();
    EXPECT_EQ(reloaded->getGeneral(VTCONF::Language), awkward);
    EXPECT_EQ(reloaded->getGeneral(VTCONF::AuxMode), "Learning");
    EXPECT_EQ(reloaded->getGeneral(VTCONF::DateFormat), "MMDDYYYY");
    EXPECT_EQ(reloaded->getUtSetting(1, VTCONF::SendTime), "true");
    EXPECT_EQ(reloaded->getUtSetting(0, VTCONF::VTFuncInst), "31");
    // UT 1 keeps the "1" that settingsText wrote, showing the write to UT 0 did not spread.
    EXPECT_EQ(reloaded->getUtSetting(1, VTCONF::VTFuncInst), "1") << "other UT untouched";
}

// Every out-of-range index is ignored: general 13 and -1, UT 2 and -1, and UT key 3 and -1.
// Getters return "" for them, and a save writes the same bytes as before.
TEST(Save, IgnoresSettingsOutsideTheTables)
{
    StoreSandbox sandbox;
    writeBytes(sandbox.configFile(), settingsText("de"));
    VTCONF::VtConfig store;
    ASSERT_EQ(store.save(), VTCONF::VtConfig::SaveOk);
    // Taken after a first save, so the later comparison is between two outputs of save rather than
    // against settingsText's layout.
    const std::string before = readBytes(sandbox.configFile());

    store.setGeneral(13, "x");
    store.setGeneral(-1, "x");
    store.setUtSetting(2, 0, "x");
    store.setUtSetting(-1, 0, "x");
    store.setUtSetting(0, 3, "x");
    store.setUtSetting(0, -1, "x");
    EXPECT_EQ(store.getGeneral(13), "");
    EXPECT_EQ(store.getUtSetting(2, 0), "");
    ASSERT_EQ(store.save(), VTCONF::VtConfig::SaveOk);
    EXPECT_EQ(readBytes(sandbox.configFile()), before);
}

// Another writer leaves a file where ut2 is a plain string. readFile rejects it and memory keeps
// its groups, so both UT setters still work and the next save writes ut2 as a group again.
TEST(Save, RecreatesUtGroupLostByAnotherWriter)
{
    StoreSandbox sandbox;
    writeBytes(sandbox.configFile(), settingsText("de"));
    VTCONF::VtConfig store;
    writeBytes(sandbox.configFile(), "Language = \"de\";\nut2 = \"not a group\";\n");
    bool taken = true;
    captureOutput([&] { taken = store.readFile(store.configPath); });
    EXPECT_FALSE(taken) << "an incomplete file is not taken; the groups stay as they were";

    store.setUtSetting(0, VTCONF::VTAddr, "50");
    store.setUtSetting(1, VTCONF::VTAddr, "51");
    EXPECT_EQ(store.getUtSetting(0, VTCONF::VTAddr), "50");
    EXPECT_EQ(store.getUtSetting(1, VTCONF::VTAddr), "51");
    ASSERT_EQ(store.save(), VTCONF::VtConfig::SaveOk);
    libconfig::Config file;
    file.readFile(sandbox.configFile().c_str());
    EXPECT_TRUE(file.lookup("ut2").isGroup());
}

// A non-empty directory at the backup name makes moving the settings file there fail. save returns
// SaveRenameFailed, leaves the settings file as it was, and the new text stays in the temporary
// file and in memory.
TEST(SaveFailure, RenameToBackupFailsKeepsSettingsFile)
{
    StoreSandbox sandbox;
    const std::string original = settingsText("de");
    writeBytes(sandbox.configFile(), original);
    VTCONF::VtConfig store;
    // A name the old file cannot be renamed onto.
    ASSERT_EQ(::mkdir(sandbox.backupFile().c_str(), 0755), 0);
    writeBytes(sandbox.backupFile() + "/keep", "x");

    store.setGeneral(VTCONF::Language, "fr");
    int result = -1;
    const Output output = captureOutput([&] { result = store.save(); });
    EXPECT_EQ(result, VTCONF::VtConfig::SaveRenameFailed);
    EXPECT_EQ(output.err, "Error renaming to backup file.\n");
    EXPECT_EQ(readBytes(sandbox.configFile()), original);
    EXPECT_NE(readBytes(sandbox.temporaryFile()).find("\"fr\""), std::string::npos)
        << "the new contents wait in the temporary file";
    EXPECT_EQ(store.getGeneral(VTCONF::Language), "fr");
}

// Regression: with the settings file gone, the save deleted the backup (the
// only complete version left) before its rename failed.
TEST(SaveFailure, WithoutSettingsFileKeepsBackup)
{
    // The settings file is deleted after loading, so the rename to the backup fails. The backup,
    // now the only complete file, must keep its bytes, and the next load takes it.
    StoreSandbox sandbox;
    writeBytes(sandbox.configFile(), settingsText("de"));
    const std::string backup = settingsText("bk");
    writeBytes(sandbox.backupFile(), backup);
    VTCONF::VtConfig store;
    ASSERT_EQ(::unlink(sandbox.configFile().c_str()), 0);

    store.setGeneral(VTCONF::Language, "fr");
    int result = -1;
    const Output output = captureOutput([&] { result = store.save(); });
    EXPECT_EQ(result, VTCONF::VtConfig::SaveRenameFailed);
    EXPECT_EQ(output.err, "Error renaming to backup file.\n");
    EXPECT_EQ(readBytes(sandbox.backupFile()), backup);

    // The next start is back on the backup.
    const auto reloaded = loadQuietly();
    EXPECT_EQ(reloaded->getGeneral(VTCONF::Language), "bk");
}

// Ways of making the temporary file impossible to write. Each runs in a child
// process so that limits and mounts end with it.
struct WriteFailureCase {
    const char* name;
    // Runs in the child before the store is built; false with a reason when
    // this machine cannot provide the condition.
    bool (*prepare)(const StoreSandbox& sandbox, std::string& reason);
    // Expected kindOf result for the temporary path after the failed save.
    const char* temporaryLeft;
};

std::ostream& operator<<(std::ostream& stream, const WriteFailureCase& c)
{
    return stream << c.name;
}

// Cuts the config path at its last slash, so "/a/.vqel/vt.config" gives "/a/.vqel".
std::string settingsDirectory(const StoreSandbox& sandbox)
{
    const std::string config = sandbox.configFile();
    return config.substr(0, config.rfind('/'));
}

// Gives the child its own mount namespace, then marks every mount under / as private so later bind
// and tmpfs mounts do not spread to the host. Without the needed privilege either call fails and
// the case is skipped.
bool privateMountNamespace(std::string& reason)
{
    if (::unshare(CLONE_NEWNS) != 0) {
        reason = std::string("no private mount namespace: ") + std::strerror(errno);
        return false;
    }
    // Nothing mounted from here on reaches the host's namespace.
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        reason = std::string("cannot make mounts private: ") + std::strerror(errno);
        return false;
    }
    return true;
}

// A directory at the temporary name keeps the file from being opened for writing, and it stays
// there as a directory afterwards.
bool temporaryNameTaken(const StoreSandbox& sandbox, std::string& reason)
{
    if (::mkdir(sandbox.temporaryFile().c_str(), 0755) == 0)
        return true;
    reason = std::strerror(errno);
    return false;
}

// Root ignores directory permissions, so the directory is made read-only
// the way root cannot write to it either: a read-only bind mount.
bool readOnlyDirectory(const StoreSandbox& sandbox, std::string& reason)
{
    if (!privateMountNamespace(reason))
        return false;
    const std::string directory = settingsDirectory(sandbox);
    if (::mount(directory.c_str(), directory.c_str(), nullptr, MS_BIND, nullptr) != 0
        || ::mount(nullptr, directory.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr)
            != 0) {
        reason = std::string("cannot mount read-only: ") + std::strerror(errno);
        return false;
    }
    return true;
}

// Caps every file the child writes at 2048 bytes, below the 8002-byte value. SIGXFSZ is ignored so
// that going over the cap fails the write with an error instead of killing the process.
bool fileSizeLimit(const StoreSandbox&, std::string& reason)
{
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit { 2048, 2048 };
    if (::setrlimit(RLIMIT_FSIZE, &limit) == 0)
        return true;
    reason = std::strerror(errno);
    return false;
}

// A small file system of the test's own, filled to the last block, holding
// the settings directory.
bool fullFileSystem(const StoreSandbox& sandbox, std::string& reason)
{
    const std::string config = readBytes(sandbox.configFile());
    const std::string backup = readBytes(sandbox.backupFile());
    if (!privateMountNamespace(reason))
        return false;
    const std::string directory = settingsDirectory(sandbox);
    if (::mount("tmpfs", directory.c_str(), "tmpfs", 0, "size=64k") != 0) {
        reason = std::string("cannot mount tmpfs: ") + std::strerror(errno);
        return false;
    }
    writeBytes(sandbox.configFile(), config);
    writeBytes(sandbox.backupFile(), backup);
    std::FILE* filler = std::fopen((directory + "/filler").c_str(), "w");
    const std::string block(4096, 'f');
    while (std::fwrite(block.data(), 1, block.size(), filler) == block.size()
        && std::fflush(filler) == 0) { }
    std::fclose(filler);
    return true;
}

// Uses lstat, so a symlink is reported as a file and not followed.
std::string kindOf(const std::string& path)
{
    struct stat info { };
    if (::lstat(path.c_str(), &info) != 0)
        return "absent";
    return S_ISDIR(info.st_mode) ? "directory" : "file";
}

class WriteFailure : public testing::TestWithParam<WriteFailureCase> { };

// Each cause is set up in a forked child, which prints one summary line. If prepare fails, the
// child prints the reason and the parent skips the case with it. The line expects the save result
// 2 with the I/O error message, the new value still in memory, and both files unchanged.
TEST_P(WriteFailure, ReportsErrorAndLeavesFilesIntact)
{
    const WriteFailureCase& c = GetParam();
    StoreSandbox sandbox;
    const std::string config = settingsText("de");
    const std::string backup = settingsText("bk");
    writeBytes(sandbox.configFile(), config);
    writeBytes(sandbox.backupFile(), backup);

    ForkedChild child([&] {
        std::string reason;
        if (!c.prepare(sandbox, reason)) {
            std::printf("%s\n", reason.c_str());
            return ForkedChild::unsupported;
        }
        VTCONF::VtConfig store;
        // Larger than the file size limit and the free space.
        const std::string value = "fr" + std::string(8000, '.');
        store.setGeneral(VTCONF::Language, value);
        const int result = store.save();
        // "intact" only when the file still exists with the same bytes.
        const auto same = [](const std::string& path, const std::string& before) {
            return fileExists(path) && readBytes(path) == before ? "intact" : "changed";
        };
        std::printf("save=%d memory=%s config=%s backup=%s temporary=%s\n", result,
            store.getGeneral(VTCONF::Language) == value ? "kept" : "lost",
            same(sandbox.configFile(), config), same(sandbox.backupFile(), backup),
            kindOf(sandbox.temporaryFile()).c_str());
        return 0;
    });
    const int status = child.wait();
    if (status == ForkedChild::unsupported)
        GTEST_SKIP() << child.output();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(child.output(),
        std::string("I/O error while writing config file.\n"
                    "save=2 memory=kept config=intact backup=intact temporary=")
            + c.temporaryLeft + "\n");
    // What the parent sees after the child and its mounts are gone.
    EXPECT_EQ(readBytes(sandbox.configFile()), config);
    EXPECT_EQ(readBytes(sandbox.backupFile()), backup);
}

INSTANTIATE_TEST_SUITE_P(Causes, WriteFailure,
    testing::Values(
        WriteFailureCase { "TemporaryNameIsDirectory", temporaryNameTaken, "directory" },
        WriteFailureCase { "ReadOnlyDirectory", readOnlyDirectory, "absent" },
        WriteFailureCase { "FileSizeLimit", fileSizeLimit, "absent" },
        WriteFailureCase { "FullFileSystem", fullFileSystem, "absent" }),
    [](const testing::TestParamInfo<WriteFailureCase>& info) {
        return std::string(info.param.name);
    });

// Versions written by the saver below: every version changes two settings
// and carries a long value, so a torn write cannot pass for a version.
std::string versionText(int version)
{
    return "v" + std::to_string(version) + ":" + std::string(20000, char('a' + version % 26));
}

// atoi stops at the ':', so "v3:ddd" gives 3. Text without a leading 'v' gives -1.
int versionNumber(const std::string& language)
{
    return language.size() > 1 && language[0] == 'v' ? std::atoi(language.c_str() + 1) : -1;
}

// The version a settings file holds; -1 when it is not a complete version.
int versionIn(const std::string& path)
{
    libconfig::Config file;
    try {
        file.readFile(path.c_str());
    } catch (const libconfig::ConfigException&) {
        return -1;
    }
    std::string language;
    std::string address;
    if (!file.lookupValue("Language", language) || !file.lookupValue("ut1.VTAddr", address)
        || !file.exists("ut2.SendTime"))
        return -1;
    const int version = versionNumber(language);
    if (language != versionText(version) || address != std::to_string(version))
        return -1;
    return version;
}

// Starts with backup v0 and settings file v1. Each round forks a saver that writes ever-higher
// versions until it is killed after a random 0 to 40 ms. Then both files must be complete
// versions, the settings file must be the backup or one newer, and the newest version must never
// go back. The seed is traced so a failing run can be repeated.
TEST(KilledSaver, AlwaysLeavesACompleteVersion)
{
    StoreSandbox sandbox;
    writeBytes(sandbox.backupFile(), settingsText(versionText(0), "0"));
    writeBytes(sandbox.configFile(), settingsText(versionText(1), "1"));
    // No default file: a start that needed it would fail loudly.

    const unsigned seed = std::random_device {}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayUs(0, 40000);
    int newest = 1;
    int completedSaves = 0;
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ForkedChild saver([] {
            VTCONF::VtConfig store;
            // Continues from the version the previous round left, so if the settings file holds
            // v7, this saver writes v8 first.
            int version = versionNumber(store.getGeneral(VTCONF::Language));
            std::printf("ready\n");
            std::fflush(stdout);
            for (;;) {
                ++version;
                store.setGeneral(VTCONF::Language, versionText(version));
                store.setUtSetting(0, VTCONF::VTAddr, std::to_string(version));
                // Exit code 3 marks a failed save. The parent then sees it instead of the kill
                // status.
                if (store.save() != VTCONF::VtConfig::SaveOk)
                    return 3;
            }
        });
        ASSERT_TRUE(saver.waitForOutput("ready\n")) << saver.output();
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        saver.kill();
        // The status the test expects for a child ended by SIGKILL.
        ASSERT_EQ(saver.wait(), 128 + SIGKILL) << saver.output();

        const bool haveConfig = fileExists(sandbox.configFile());
        const bool haveBackup = fileExists(sandbox.backupFile());
        ASSERT_TRUE(haveConfig || haveBackup);
        // -2 marks an absent file, apart from -1 for a torn one. std::max ignores it whenever the
        // other file exists.
        const int config = haveConfig ? versionIn(sandbox.configFile()) : -2;
        const int backup = haveBackup ? versionIn(sandbox.backupFile()) : -2;
        if (haveConfig) {
            ASSERT_GE(config, 0) << "torn settings file";
        }
        if (haveBackup) {
            ASSERT_GE(backup, 0) << "torn backup";
        }
        if (haveConfig && haveBackup) {
            // Just after a save, or just after a start restored the backup.
            EXPECT_TRUE(config == backup + 1 || config == backup)
                << "config " << config << " backup " << backup;
        }
        const int latest = std::max(config, backup);
        EXPECT_GE(latest, newest) << "a completed save was lost";
        // If newest was 5 and the files now hold v9 and v8, four completed saves are counted.
        completedSaves += latest - newest;
        newest = latest;
    }
    // Kills landed after some saves, not all before the first.
    EXPECT_GT(completedSaves, 0);

    Output output;
    // There is no default file, so this load must take the newest version from the settings file
    // or the backup. Its stderr is shown on failure.
    const auto store = loadQuietly(&output);
    EXPECT_EQ(store->getGeneral(VTCONF::Language), versionText(newest)) << output.err;
}

} // namespace
} // namespace vtconfig_test
