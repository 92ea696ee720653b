// What other programs may leave at the store's file names: an incomplete
// rewrite, a FIFO, a directory, a file far beyond any real settings file.
// None of them may cost the operator's settings or stop the GUI thread.
#include "vtconfig/VtConfig.h"

#include "ForkedChild.h"
#include "StoreSandbox.h"

#include <gtest/gtest.h>
#include <libconfig.h++>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace vtconfig_test {
namespace {

using Clock = std::chrono::steady_clock;

// Whether a file holds every setting the store checks, as text; read with
// libconfig itself, not with the store under test.
bool passesCheck(const std::string& path)
{
    libconfig::Config file;
    try {
        // readFile throws exceptions derived from ConfigException both for an unreadable file and
        // for a parse error, so either one fails the check.
        file.readFile(path.c_str());
    } catch (const libconfig::ConfigException&) {
        return false;
    }
    std::string value;
    // General keys are checked up to, but not including, the AuxMode index. After that, each key
    // of each ut group is checked by its group.key path.
    for (int index = 0; index < VTCONF::AuxMode; ++index) {
        // lookupValue into a std::string fails for a missing setting and for one that is not text.
        if (!file.lookupValue(VTCONF::generalKeys[index], value))
            return false;
    }
    for (int ut = 0; ut < VTCONF::utCount; ++ut) {
        for (int key = 0; key < VTCONF::utKeyCount; ++key) {
            if (!file.lookupValue(
                    std::string(VTCONF::utGroups[ut]) + "." + VTCONF::utKeys[key], value))
                return false;
        }
    }
    return true;
}

// Another program writes `content` over the settings file in place, the way
// a careless writer does: truncate, then write.
void rewriteFromAnotherProcess(const std::string& path, const std::string& content)
{
    // The child works on its own copies of path and content after fork. Exit status 1 means the
    // open failed and 2 means the close failed.
    ForkedChild writer([&] {
        std::FILE* out = std::fopen(path.c_str(), "w");
        if (out == nullptr)
            return 1;
        std::fwrite(content.data(), 1, content.size(), out);
        return std::fclose(out) == 0 ? 0 : 2;
    });
    // The child's output is shown only when its status is not 0.
    ASSERT_EQ(writer.wait(), 0) << writer.output();
}

// Returns the text up to and including the count-th newline; for "a\nb\nc" and count 2, that is
// "a\nb\n".
std::string firstLines(const std::string& text, int count)
{
    std::string::size_type end = 0;
    for (int line = 0; line < count && end != std::string::npos; ++line)
        end = text.find('\n', end) + 1;
    return text.substr(0, end);
}

struct IncompleteRewrite {
    const char* name;
    // Maps the good file's text to what the other program writes over it.
    std::function<std::string(const std::string&)> cut;
};

std::ostream& operator<<(std::ostream& stream, const IncompleteRewrite& c)
{
    return stream << c.name;
}

class RereadAfterIncompleteRewrite : public testing::TestWithParam<IncompleteRewrite> { };

// Regression: the units page's re-read took the incomplete file, the next
// tap saved it and moved the good backup away; the next start fell back to
// the factory settings.
TEST_P(RereadAfterIncompleteRewrite, NeitherReachesTheFilesNorCostsTheOperatorsSettings)
{
    StoreSandbox sandbox;
    writeBytes(sandbox.configFile(), settingsText("de", "44"));
    writeBytes(sandbox.backupFile(), settingsText("de", "44"));
    writeBytes(sandbox.defaultFile(), canonicalDefault());
    VTCONF::VtConfig store;
    // An earlier tap of the operator: the backup is now the version before.
    store.setGeneral(VTCONF::DateFormat, "DDMMYYYY");
    ASSERT_EQ(store.save(), VTCONF::VtConfig::SaveOk);

    const std::string good = readBytes(sandbox.configFile());
    // The backup is captured so the end of the test can prove that no later save replaced it.
    const std::string backup = readBytes(sandbox.backupFile());
    rewriteFromAnotherProcess(sandbox.configFile(), GetParam().cut(good));
    ASSERT_FALSE(passesCheck(sandbox.configFile())) << "the rewrite must be incomplete";

    // The file monitor's re-read, then the operator taps distance -> Imperial.
    const Output reread = captureOutput([&] {
        // A second re-read of the same file must be refused too.
        EXPECT_FALSE(store.readFile(store.configPath));
        EXPECT_FALSE(store.readFile(store.configPath));
    });
    EXPECT_NE(reread.err.find("Keep current settings"), std::string::npos) << reread.err;
    // The setting from the earlier save survives the refused re-reads.
    EXPECT_EQ(store.getGeneral(VTCONF::DateFormat), "DDMMYYYY");
    store.setGeneral(VTCONF::DistUnit, "Imperial");
    int result = -1;
    captureOutput([&] { result = store.save(); });
    EXPECT_EQ(result, VTCONF::VtConfig::SaveOk);

    // The save must write a complete file while the backup stays the older one, not the incomplete
    // file.
    EXPECT_TRUE(passesCheck(sandbox.configFile()));
    EXPECT_TRUE(passesCheck(sandbox.backupFile()));
    EXPECT_EQ(readBytes(sandbox.backupFile()), backup) << "the good backup stays";
    std::unique_ptr<VTCONF::VtConfig> fresh;
    // A new store that reads the files, as at the next start, must take them without any message
    // and show every change: both taps and the address 44.
    const Output start = captureOutput([&] { fresh = std::make_unique<VTCONF::VtConfig>(); });
    EXPECT_EQ(start.err, "") << "the next start needs no recovery";
    EXPECT_EQ(fresh->getGeneral(VTCONF::Language), "de");
    EXPECT_EQ(fresh->getGeneral(VTCONF::DateFormat), "DDMMYYYY");
    EXPECT_EQ(fresh->getGeneral(VTCONF::DistUnit), "Imperial");
    EXPECT_EQ(fresh->getUtSetting(0, VTCONF::VTAddr), "44");
}

// FirstSixLines keeps the first six lines of the good file, TruncatedToNothing leaves it empty,
// and UtGroupsCut keeps only the general settings that come before the ut1 group.
INSTANTIATE_TEST_SUITE_P(Rewrites, RereadAfterIncompleteRewrite,
    testing::Values(IncompleteRewrite { "FirstSixLines",
                        [](const std::string& text) { return firstLines(text, 6); } },
        IncompleteRewrite {
            "TruncatedToNothing", [](const std::string&) { return std::string(); } },
        IncompleteRewrite { "UtGroupsCut",
            [](const std::string& text) { return text.substr(0, text.find("ut1")); } }),
    [](const testing::TestParamInfo<IncompleteRewrite>& info) {
        return std::string(info.param.name);
    });

// A save that comes before the re-read (the monitor's event still queued)
// must not move the incomplete file over the backup either.
TEST(SaveAfterIncompleteRewrite, ReplacesTheIncompleteFileAndKeepsTheBackup)
{
    StoreSandbox sandbox;
    // older differs from good in both language and address, so a backup replaced by any version of
    // the main file would show.
    const std::string good = settingsText("de", "44");
    writeBytes(sandbox.configFile(), good);
    const std::string older = settingsText("bk", "41");
    writeBytes(sandbox.backupFile(), older);
    VTCONF::VtConfig store;
    // The store still holds the good settings it read at construction, while the file on disk now
    // holds only six lines.
    rewriteFromAnotherProcess(sandbox.configFile(), firstLines(good, 6));

    store.setGeneral(VTCONF::DistUnit, "Imperial");
    int result = -1;
    const Output output = captureOutput([&] { result = store.save(); });
    EXPECT_EQ(result, VTCONF::VtConfig::SaveOk);
    EXPECT_NE(output.err.find("WARNING: Something is wrong on config file. Keep backup file !!!"),
        std::string::npos)
        << output.err;
    // The incomplete file is not moved over the backup, the main file is complete again, and no
    // temporary file is left.
    EXPECT_EQ(readBytes(sandbox.backupFile()), older);
    EXPECT_TRUE(passesCheck(sandbox.configFile()));
    EXPECT_FALSE(fileExists(sandbox.temporaryFile()));
}

// Not a regular file -----------------------------------------------------

enum class Planted { Directory, Fifo };

std::ostream& operator<<(std::ostream& stream, Planted planted)
{
    return stream << (planted == Planted::Directory ? "Directory" : "Fifo");
}

// The path is unlinked first because mkdir and mkfifo fail on a path that exists. The directory
// gets a file inside so that it is not empty.
void plant(Planted what, const std::string& path)
{
    ::unlink(path.c_str());
    if (what == Planted::Directory) {
        ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
        writeBytes(path + "/inside", "x");
    } else {
        ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
    }
}

bool isPlanted(Planted what, const std::string& path)
{
    struct stat info { };
    if (::lstat(path.c_str(), &info) != 0)
        return false;
    // The file inside proves this is still the planted directory and not a new, empty one. lstat
    // keeps a symbolic link from passing as either kind.
    return what == Planted::Directory ? S_ISDIR(info.st_mode) && fileExists(path + "/inside")
                                      : S_ISFIFO(info.st_mode);
}

class NotARegularFile : public testing::TestWithParam<Planted> { };

// Regression: a directory named vt.config was renamed into the backup's
// place after the good backup had been deleted.
TEST_P(NotARegularFile, AtTheSettingsFileIsLeftAloneBySave)
{
    StoreSandbox sandbox;
    const std::string good = settingsText("de", "44");
    writeBytes(sandbox.configFile(), good);
    writeBytes(sandbox.backupFile(), good);
    // The store reads the good file before it is replaced.
    VTCONF::VtConfig store;
    plant(GetParam(), sandbox.configFile());

    store.setGeneral(VTCONF::DistUnit, "Imperial");
    // Two saves show that a refused save leaves nothing behind that changes the next one.
    for (int save = 0; save < 2; ++save) {
        int result = -1;
        const Output output = captureOutput([&] { result = store.save(); });
        // Each save reports the rename as failed and names the path it left alone.
        EXPECT_EQ(result, VTCONF::VtConfig::SaveRenameFailed);
        EXPECT_EQ(
            output.err, "WARNING: Not a regular file, left alone: " + sandbox.configFile() + "\n");
    }
    EXPECT_TRUE(isPlanted(GetParam(), sandbox.configFile()));
    EXPECT_EQ(readBytes(sandbox.backupFile()), good);
    EXPECT_FALSE(fileExists(sandbox.temporaryFile()));
}

// The store works in a child: a blocking open would hang it, not the test.
TEST_P(NotARegularFile, AtTheSettingsFileIsUnreadableAtStart)
{
    StoreSandbox sandbox;
    writeBytes(sandbox.backupFile(), settingsText("bk", "41"));
    plant(GetParam(), sandbox.configFile());

    // Opening a FIFO for reading blocks until a writer opens it, and no writer ever does here. In
    // that case wait returns -1 after 2 s and the destructor kills the child.
    ForkedChild starter([] {
        VTCONF::VtConfig store;
        std::printf("started with %s\n", store.getGeneral(VTCONF::Language).c_str());
        return 0;
    });
    ASSERT_EQ(starter.wait(2000), 0) << "the store blocked on " << GetParam() << "\n"
                                     << starter.output();
    const std::string output = starter.output();
    EXPECT_NE(output.find("VT Config file missing: " + sandbox.configFile()), std::string::npos)
        << output;
    // bk comes only from the backup, so the start fell back to it.
    EXPECT_NE(output.find("started with bk\n"), std::string::npos) << output;
}

TEST_P(NotARegularFile, AtTheSettingsFileIsRefusedByTheReread)
{
    StoreSandbox sandbox;
    writeBytes(sandbox.configFile(), settingsText("de", "44"));
    // The store is built in the parent, and the child works on its own copy, so a blocked re-read
    // hangs only the child.
    VTCONF::VtConfig store;
    plant(GetParam(), sandbox.configFile());

    ForkedChild monitor([&] {
        const bool taken = store.readFile(store.configPath);
        // The leading newline puts the result on its own line after whatever the store printed.
        std::printf("\nre-read %s, %s\n", taken ? "taken" : "refused",
            store.getGeneral(VTCONF::Language).c_str());
        return 0;
    });
    ASSERT_EQ(monitor.wait(2000), 0) << "the re-read blocked on " << GetParam() << "\n"
                                     << monitor.output();
    const std::string output = monitor.output();
    EXPECT_NE(output.find("VT Config file missing: " + sandbox.configFile()), std::string::npos)
        << output;
    // de shows the store kept the settings it read before the file was replaced.
    EXPECT_NE(output.find("re-read refused, de\n"), std::string::npos) << output;
    EXPECT_TRUE(isPlanted(GetParam(), sandbox.configFile()));
}

TEST_P(NotARegularFile, AtTheBackupIsSkippedForTheDefault)
{
    StoreSandbox sandbox;
    // Only Language is set, so this file is incomplete and the store has to recover.
    writeBytes(sandbox.configFile(), "Language = \"de\";\n");
    plant(GetParam(), sandbox.backupFile());
    writeBytes(sandbox.defaultFile(), canonicalDefault());

    ForkedChild starter([] {
        VTCONF::VtConfig store;
        std::printf("started with %s\n", store.getGeneral(VTCONF::Language).c_str());
        return 0;
    });
    ASSERT_EQ(starter.wait(2000), 0) << "the store blocked on " << GetParam() << "\n"
                                     << starter.output();
    EXPECT_NE(starter.output().find("started with en\n"), std::string::npos) << starter.output();
    // Recovery wrote the default file's bytes over the settings file, and the store started with
    // that file's en language.
    EXPECT_EQ(readBytes(sandbox.configFile()), canonicalDefault());
}

INSTANTIATE_TEST_SUITE_P(Kinds, NotARegularFile, testing::Values(Planted::Directory, Planted::Fifo),
    [](const testing::TestParamInfo<Planted>& info) { return testing::PrintToString(info.param); });

// Far beyond any real settings file ------------------------------------------

struct HugeCase {
    const char* name;
    std::function<std::string()> content; // every one holds all settings
};

std::ostream& operator<<(std::ostream& stream, const HugeCase& c) { return stream << c.name; }

std::string withManySettings(int count)
{
    // hg marks the huge file in the checks, just as bk marks the backup.
    std::string text = settingsText("hg");
    for (int i = 0; i < count; ++i)
        text += "Extra" + std::to_string(i) + " = \"x\";\n";
    return text;
}

class FarTooLargeFile : public testing::TestWithParam<HugeCase> { };

TEST_P(FarTooLargeFile, IsUnusableLikeATornOneAndQuicklyRejected)
{
    StoreSandbox sandbox;
    const std::string config = sandbox.configFile();
    writeBytes(config, GetParam().content());
    writeBytes(sandbox.backupFile(), settingsText("bk", "41"));

    std::unique_ptr<VTCONF::VtConfig> store;
    const auto begin = Clock::now();
    // The constructor is timed, so rejecting the file must take less than 500 ms.
    const Output output = captureOutput([&] { store = std::make_unique<VTCONF::VtConfig>(); });
    const auto took = Clock::now() - begin;
    EXPECT_LT(took, std::chrono::milliseconds(500));
    // Only the messages before the first "WARNING: Something" are compared exactly; what recovery
    // prints after them is not fixed here.
    EXPECT_EQ(output.err.substr(0, output.err.find("WARNING: Something")),
        "WARNING: Config file too large: " + config + "\nTry read config: Setting not found.\n");
    EXPECT_EQ(store->getGeneral(VTCONF::Language), "bk");
    EXPECT_EQ(readBytes(config), readBytes(sandbox.backupFile()))
        << "recovered as any unusable file";

    // The huge file is planted again to test the re-read path on the same store.
    writeBytes(config, GetParam().content());
    bool taken = true;
    const auto rereadBegin = Clock::now();
    captureOutput([&] { taken = store->readFile(store->configPath); });
    EXPECT_LT(Clock::now() - rereadBegin, std::chrono::milliseconds(500));
    EXPECT_FALSE(taken);
    // The refused re-read keeps the backup's settings in memory.
    EXPECT_EQ(store->getGeneral(VTCONF::Language), "bk");
}

// The cases grow a file by one 2 MiB value, by fifty 1 MiB values, or by twenty thousand short
// settings, so both very long values and very many settings must be rejected.
INSTANTIATE_TEST_SUITE_P(Files, FarTooLargeFile,
    testing::Values(HugeCase { "TwoMebibyteValue",
                        [] {
                            std::string text = settingsText("hg");
                            return text + "Note = \"" + std::string(2 * 1024 * 1024, 'n') + "\";\n";
                        } },
        HugeCase { "FiftyMebibyteStrings",
            [] {
                std::string text = settingsText("hg");
                for (int i = 0; i < 50; ++i)
                    text += "Note" + std::to_string(i) + " = \"" + std::string(1024 * 1024, 'n')
                        + "\";\n";
                return text;
            } },
        HugeCase { "TwentyThousandSettings", [] { return withManySettings(20000); } }),
    [](const testing::TestParamInfo<HugeCase>& info) { return std::string(info.param.name); });

// A long value or a few extra settings are still a settings file.
TEST(LargeButPlausibleFile, IsTaken)
{
    StoreSandbox sandbox;
    // 200 extra settings and a 100 KiB value must still be taken, so whatever rejects the huge
    // files has to let this size and count through.
    writeBytes(sandbox.configFile(),
        withManySettings(200) + "Note = \"" + std::string(100 * 1024, 'n') + "\";\n");
    std::unique_ptr<VTCONF::VtConfig> store;
    const Output output = captureOutput([&] { store = std::make_unique<VTCONF::VtConfig>(); });
    // No message at all means the file was taken without recovery.
    EXPECT_EQ(output.err, "");
    EXPECT_EQ(store->getGeneral(VTCONF::Language), "hg");
}

} // namespace
} // namespace vtconfig_test
