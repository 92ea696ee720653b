/*
 * Tests the CLocale reader. parseLine is checked on single KEY=value lines, and readVariables on
 * merging the `locale` command's output with /etc/default/locale inside a sandbox. Keys in `names`
 * and `values` are upper-cased, `names` keeps the spelling as written, and the first source to set
 * a key wins, the command before the file. Failing to open the file or to run the command prints
 * one error line to stdout, and only the command's failure makes readVariables return false.
 */
#include "regional/CLocale.h"

#include "LocaleStandIn.h"
#include "harness/SandboxRoot.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <ostream>

using dorovozez::CLocale;
using regional_test::installLocaleCommand;

namespace {

// One parsed line: `key` is the expected map key, `name` the spelling kept in `names`, and `value`
// the text left after trimming and quote removal.
struct LineCase {
    const char* line;
    const char* key;
    const char* name;
    const char* value;
};

// Prints the input line in quotes, so a failing case names the line it was given.
std::ostream& operator<<(std::ostream& out, const LineCase& c)
{
    return out << '"' << c.line << '"';
}

class ParseLine : public testing::TestWithParam<LineCase> { };

// Each line, comments and blank lines included, must produce exactly one entry, stored in both
// maps under the same key.
TEST_P(ParseLine, StoresNameAndValueUnderUpperCasedKey)
{
    const LineCase& c = GetParam();
    CLocale reader;
    EXPECT_TRUE(reader.parseLine(c.line, CLocale::FromFile));
    ASSERT_EQ(reader.names.size(), 1u);
    // On failure, prints the key that was actually stored.
    ASSERT_EQ(reader.values.count(c.key), 1u) << "keys: " << reader.names.begin()->first;
    EXPECT_EQ(reader.names.at(c.key), c.name);
    EXPECT_EQ(reader.values.at(c.key), c.value);
}

// The cases show that blanks around the key and the value are trimmed, that the split is at the
// first '=' only ("A=b=c" gives "b=c"), and that a line of blanks gives an empty key.
INSTANTIATE_TEST_SUITE_P(Lines, ParseLine,
    testing::Values(LineCase { "LANG=de_DE.UTF-8", "LANG", "LANG", "de_DE.UTF-8" },
        LineCase { "LANG=\"de_DE.UTF-8\"\n", "LANG", "LANG", "de_DE.UTF-8" },
        LineCase { "lc_all='C'", "LC_ALL", "lc_all", "C" },
        LineCase { "  LANGUAGE = \"en_GB:en\"  ", "LANGUAGE", "LANGUAGE", "en_GB:en" },
        LineCase { "LANG=\"\"", "LANG", "LANG", "" }, LineCase { "LANG=", "LANG", "LANG", "" },
        // Only a matching pair of quotes is removed.
        LineCase { "LANG=\"", "LANG", "LANG", "\"" }, LineCase { "LANG='", "LANG", "LANG", "'" },
        LineCase { "LANG=\"de'", "LANG", "LANG", "\"de'" },
        LineCase { "LANG=de\"", "LANG", "LANG", "de\"" }, LineCase { "A=b=c", "A", "A", "b=c" },
        // Comments and empty lines are kept as names without a value.
        LineCase { "# default locale", "# DEFAULT LOCALE", "# default locale", "" },
        LineCase { "\t\r\n", "", "", "" }));

// The second line has the same key in another case and comes from another source; parseLine
// returns false and keeps the first value.
TEST(CLocale, FirstLineThatSetsAVariableWins)
{
    CLocale reader;
    EXPECT_TRUE(reader.parseLine("LANG=de_DE.UTF-8", CLocale::FromCommand));
    EXPECT_FALSE(reader.parseLine("lang=\"fr_FR.UTF-8\"", CLocale::FromFile));
    EXPECT_EQ(reader.names.at("LANG"), "LANG");
    EXPECT_EQ(reader.values.at("LANG"), "de_DE.UTF-8");
}

TEST(CLocale, LocaleCommandTakesPrecedenceOverTheFileEvenWhenEmpty)
{
    testing_harness::SandboxRoot sandbox;
    // The command reports LANG as empty, yet that empty value still beats the file's de_DE.UTF-8.
    installLocaleCommand(sandbox, {}, "LANG=\nLC_CTYPE=\"C.UTF-8\"\nLC_ALL=\n");
    sandbox.writeFile("/etc/default/locale",
        "# written by the settings program\nLANG=\"de_DE.UTF-8\"\nLANGUAGE=\"de_DE:de\"\n");
    CLocale reader;
    EXPECT_TRUE(reader.readVariables());
    EXPECT_EQ(reader.values.at("LANG"), "");
    EXPECT_EQ(reader.values.at("LC_CTYPE"), "C.UTF-8");
    // What only the file sets is still read from it.
    EXPECT_EQ(reader.values.at("LANGUAGE"), "de_DE:de");
    // The file's comment line is stored under its upper-cased text, as in the parseLine cases.
    EXPECT_EQ(reader.names.count("# WRITTEN BY THE SETTINGS PROGRAM"), 1u);
}

// What may stand at the locale file instead of one: nothing, a FIFO that
// no program writes (opening it for reading would wait for ever), a folder.
enum class NoLocaleFile { Missing, Fifo, Directory };

class UnreadableLocaleFile : public testing::TestWithParam<NoLocaleFile> { };

// For each kind, readVariables prints one error and still returns true, with LANG taken from the
// command.
TEST_P(UnreadableLocaleFile, IsReportedButReadingSucceeds)
{
    testing_harness::SandboxRoot sandbox;
    installLocaleCommand(sandbox, {}, "LANG=fi_FI.UTF-8\n");
    const std::string file = sandbox.path("/etc/default/locale");
    sandbox.makeDirectory("/etc/default");
    if (GetParam() == NoLocaleFile::Fifo) {
        // A FIFO with no writer, so a blocking open for reading would never return.
        ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
    }
    if (GetParam() == NoLocaleFile::Directory) {
        ASSERT_EQ(::mkdir(file.c_str(), 0755), 0);
    }
    CLocale reader;
    testing::internal::CaptureStdout();
    ::alarm(10); // a blocked open ends the test here instead of at ctest's limit
    const bool ok = reader.readVariables();
    ::alarm(0);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(ok);
    EXPECT_EQ(reader.values.at("LANG"), "fi_FI.UTF-8");
    // The message names the full sandbox path of the locale file.
    EXPECT_EQ(output,
        "Error: Failed to open file '" + sandbox.path("/etc/default/locale")
            + "' for reading locales\n");
}

INSTANTIATE_TEST_SUITE_P(Kinds, UnreadableLocaleFile,
    testing::Values(NoLocaleFile::Missing, NoLocaleFile::Fifo, NoLocaleFile::Directory),
    [](const testing::TestParamInfo<NoLocaleFile>& info) {
        switch (info.param) {
        case NoLocaleFile::Missing:
            return std::string("Missing");
        case NoLocaleFile::Fifo:
            return std::string("Fifo");
        case NoLocaleFile::Directory:
            return std::string("Directory");
        }
        // Reached only for a value outside the three enumerators.
        return std::string("Unknown");
    });

// With PATH holding only an empty directory, `locale` cannot run, so readVariables returns false,
// yet LANG is still read from the file.
TEST(CLocale, UnrunnableLocaleCommandFailsButStillReadsTheFile)
{
    testing_harness::SandboxRoot sandbox;
    sandbox.writeFile("/etc/default/locale", "LANG=\"nl_NL.UTF-8\"\n");
    regional_test::NoCommandsOnPath noCommands(sandbox);
    CLocale reader;
    testing::internal::CaptureStdout();
    const bool ok = reader.readVariables();
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(ok);
    EXPECT_EQ(reader.values.at("LANG"), "nl_NL.UTF-8");
    EXPECT_EQ(
        output, "Error: Failed to run command to retrieve installed locale variables [locale]\n");
}

} // namespace
