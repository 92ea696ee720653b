// Which manual the tab asks the reader for, read from the reader's end of
// the pipe: the test holds the pipe open for reading as a reader does, and
// the page knows a reader window, so each reload sends one command.
#include "ManualSandbox.h"

#include "info/PdfGUI.h"

#include <qeltoolkit/QelGeneralMM.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

using dorovozez::PdfGUI;
using manual_test::ManualSandbox;

namespace {

// One row of the choice table: the locale file and manual files to lay out, and the single command
// the page must then send; `name` becomes the gtest case name.
struct ChoiceCase {
    const char* name;
    // First line of the locale file; null: no locale file at all.
    const char* localeLine;
    // File names placed in the sandbox's manual directory; an empty list means no manual of any
    // language exists.
    std::vector<std::string> manuals;
    // The manual to be opened; null: the reader is told to close.
    const char* expected;
};

// Lets gtest print a failing case by its name instead of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const ChoiceCase& c) { return out << c.name; }

// Each row's `expected` follows from the locale's language and the files present. For example,
// `ja_JP` with JA, ja and EN files still expects EN, and `sv_SE` with only DA and no files expects
// the close command, since neither a Swedish nor an English manual is there.
const ChoiceCase choiceCases[] = {
    { "UpperCaseBeforeLowerCase", "LANG=\"de_DE.UTF-8\"", { "manual_DE.pdf", "manual_de.pdf" },
        "manual_DE.pdf" },
    { "LowerCaseWhenOnlyThatExists", "LANG=\"de_DE.UTF-8\"", { "manual_de.pdf", "manual_EN.pdf" },
        "manual_de.pdf" },
    { "EnglishWhenTheLanguageHasNone", "LANG=\"de_DE.UTF-8\"", { "manual_EN.pdf", "manual_FR.pdf" },
        "manual_EN.pdf" },
    { "LowerCaseEnglishAsLastResort", "LANG=\"fr_FR.UTF-8\"", { "manual_en.pdf" },
        "manual_en.pdf" },
    { "BokmaalOpensNorwegian", "LANG=\"nb_NO.UTF-8\"", { "manual_NO.pdf", "manual_EN.pdf" },
        "manual_NO.pdf" },
    { "LanguageOutsideTheTableOpensEnglish", "LANG=\"ja_JP.UTF-8\"",
        { "manual_JA.pdf", "manual_ja.pdf", "manual_EN.pdf" }, "manual_EN.pdf" },
    { "FirstLanguageOfTheTable", "LANG=\"pl_PL.UTF-8\"", { "manual_PL.pdf", "manual_EN.pdf" },
        "manual_PL.pdf" },
    { "LastLanguageOfTheTable", "LANG=\"pt_BR.UTF-8\"", { "manual_pt.pdf", "manual_EN.pdf" },
        "manual_pt.pdf" },
    { "MissingLocaleFileOpensEnglish", nullptr, { "manual_DE.pdf", "manual_EN.pdf" },
        "manual_EN.pdf" },
    { "FirstLineNotLangOpensEnglish", "LANGUAGE=\"de:en\"", { "manual_DE.pdf", "manual_EN.pdf" },
        "manual_EN.pdf" },
    { "UnquotedLangOpensEnglish", "LANG=de_DE.UTF-8", { "manual_DE.pdf", "manual_EN.pdf" },
        "manual_EN.pdf" },
    { "EmptyLocaleFileOpensEnglish", "", { "manual_DE.pdf", "manual_EN.pdf" }, "manual_EN.pdf" },
    { "NoManualAtAllClosesTheReader", "LANG=\"de_DE.UTF-8\"", {}, nullptr },
    { "OtherLanguagesManualsDoNotCount", "LANG=\"sv_SE.UTF-8\"",
        { "manual_DA.pdf", "manual_no.pdf" }, nullptr },
};

} // namespace

class ManualChoice : public testing::TestWithParam<ChoiceCase> {
protected:
    void SetUp() override
    {
        // The pipe must not already exist in the sandbox, or mkfifo fails and the case stops here.
        ASSERT_EQ(mkfifo(sandbox.pipePath().c_str(), 0600), 0);
        // With O_NONBLOCK the open returns without waiting for a writer. Holding this read end
        // means the pipe has a reader when the page writes to it.
        readEnd = open(sandbox.pipePath().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(readEnd, 0);
        // A reader window the page has heard of.
        sandbox.writeFile("/var/lib/qelmenu/vrm_wm_config/XID/XID_pdf_dorovozez", "4242\n");
    }

    void TearDown() override
    {
        // `readEnd` stays -1 when SetUp stopped before the open succeeded, so only a real
        // descriptor is closed.
        if (readEnd >= 0)
            close(readEnd);
    }

    void layOut(const ChoiceCase& c)
    {
        // An empty `localeLine` writes an empty locale file, while a null one writes no file at
        // all; the two are separate cases in the table.
        if (c.localeLine != nullptr && *c.localeLine == '\0')
            sandbox.writeFile("/etc/default/locale", "");
        else if (c.localeLine != nullptr)
            sandbox.setSystemLanguage(c.localeLine);
        // Each listed name is added as a file, so an empty `manuals` leaves the directory without
        // any manual.
        for (const std::string& manual : c.manuals)
            sandbox.addManualFile(manual);
    }

    // Everything the reader would have read so far.
    std::string received()
    {
        // Drains everything now buffered in the pipe without blocking: the loop ends when read
        // returns 0 (no writer left) or -1 (nothing more while a writer is open).
        std::string text;
        char chunk[512];
        for (ssize_t n; (n = read(readEnd, chunk, sizeof chunk)) > 0;)
            text.append(chunk, static_cast<size_t>(n));
        return text;
    }

    ManualSandbox sandbox;
    int readEnd = -1;
};

TEST_P(ManualChoice, ReloadSendsOneCommandForTheChosenManual)
{
    const ChoiceCase& c = GetParam();
    layOut(c);
    // The id file written in SetUp must have been read when the page was built; the assert checks
    // the page took 4242 from "4242\n".
    PdfGUI page(nullptr);
    ASSERT_EQ(page.readerWindowId(), 4242);

    page.reloadManual();

    // The two command forms: ":open:x:" followed by the full manual path, or ":close::" when no
    // manual was found, each ending in a newline.
    const std::string expected = c.expected != nullptr
        ? ":open:x:" + sandbox.manualPath(c.expected) + "\n"
        : std::string(":close::\n");
    // Exact equality also proves that only one command was sent, with nothing before or after it.
    EXPECT_EQ(received(), expected);
}

TEST_P(ManualChoice, EveryReloadAsksAgain)
{
    const ChoiceCase& c = GetParam();
    layOut(c);
    PdfGUI page(nullptr);

    page.reloadManual();
    const std::string first = received();
    page.reloadManual();
    page.reloadManual();

    // Two more reloads must yield exactly two more copies of the first command, so a reload
    // repeats its request even when nothing has changed.
    EXPECT_EQ(received(), first + first);
}

// Each case is named from its row, so a failure shows, for example,
// "Languages/ManualChoice.BokmaalOpensNorwegian/...".
INSTANTIATE_TEST_SUITE_P(Languages, ManualChoice, testing::ValuesIn(choiceCases),
    [](const testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

TEST(ManualSearch, ReportsEachCandidateInTheOrderTried)
{
    ManualSandbox sandbox;
    // Only the language part of `de_AT` counts: the search below tries "de" files and never any
    // "AT" file.
    sandbox.setSystemLanguage("LANG=\"de_AT.UTF-8\"");
    sandbox.addManualFile("manual_en.pdf");
    // The read end is opened so the page's command finds a reader; its result is not checked
    // because this test only looks at stdout.
    ASSERT_EQ(mkfifo(sandbox.pipePath().c_str(), 0600), 0);
    const int readEnd = open(sandbox.pipePath().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    sandbox.writeFile("/var/lib/qelmenu/vrm_wm_config/XID/XID_pdf_dorovozez", "4242\n");
    PdfGUI page(nullptr);

    // Trace: with only `manual_en.pdf` present, the search tries DE, then de, then EN, then en,
    // and stops at the first file found. The expected text lists all four in that order.
    testing::internal::CaptureStdout();
    page.reloadManual();
    // Flushes stdio's buffer, so text printed by the page reaches the capture before it is
    // collected.
    std::fflush(stdout);
    const std::string output = testing::internal::GetCapturedStdout();
    close(readEnd);

    EXPECT_EQ(output,
        "Checking UPPERCASE file " + sandbox.manualPath("manual_DE.pdf") + "\n"
            + "Checking lowercase file " + sandbox.manualPath("manual_de.pdf") + "\n"
            + "Checking UPPERCASE file " + sandbox.manualPath("manual_EN.pdf") + "\n"
            + "Checking lowercase file " + sandbox.manualPath("manual_en.pdf") + "\n");
}

TEST(ManualSearch, SetLanguageTakesTheCodeInEitherCase)
{
    ManualSandbox sandbox;
    sandbox.addManualFile("manual_FR.pdf");
    ASSERT_EQ(mkfifo(sandbox.pipePath().c_str(), 0600), 0);
    const int readEnd = open(sandbox.pipePath().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    sandbox.writeFile("/var/lib/qelmenu/vrm_wm_config/XID/XID_pdf_dorovozez", "4242\n");
    PdfGUI page(nullptr);

    // A writable array, because `setLanguage` takes a non-const `char*`. The lower-case "fr" must
    // still find the upper-case `manual_FR.pdf`.
    char lower[] = "fr";
    page.setLanguage(PdfGUI::PDF_LANG_FR, lower);
    // The buffer is zero-filled and read leaves its last byte untouched, so the string built from
    // it is always terminated.
    char buffer[512] = {};
    const ssize_t n = read(readEnd, buffer, sizeof buffer - 1);
    close(readEnd);

    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(buffer), ":open:x:" + sandbox.manualPath("manual_FR.pdf") + "\n");
}

TEST(ManualTrace, MethodsTraceEntryAndExitOnlyWhenDebuggingIsOn)
{
    ManualSandbox sandbox;
    sandbox.setSystemLanguage("LANG=\"de_DE.UTF-8\"");
    sandbox.writeFile("/var/lib/qelmenu/vrm_wm_config/XID/XID_pdf_dorovozez", "4242\n");
    std::string traced[2];
    // The loop runs once with tracing off and once with it on; `traced[debug]` puts the first
    // output at index 0 and the second at index 1.
    for (bool debug : { false, true }) {
        QelK::QelGeneralMM general(debug, false);
        PdfGUI page(&general);
        testing::internal::CaptureStdout();
        // Stderr is captured and thrown away: no pipe exists here, so the page's reports would
        // otherwise reach the test output.
        testing::internal::CaptureStderr();
        page.reloadManual();
        std::fflush(stdout);
        traced[debug] = testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
    }

    EXPECT_EQ(traced[0].find("PdfGUI::"), std::string::npos) << traced[0];
    const std::string reload = "void PdfGUI::reloadManual()";
    const std::string setLanguage = "void PdfGUI::setLanguage(PdfGUI::PDF_LANG_ENUM, char*)";
    // The nesting is checked by order of appearance: the `reloadManual` entry, then the
    // `setLanguage` entry, then a second `setLanguage` line (its exit), then a later
    // `reloadManual` line (its exit).
    const size_t entry = traced[1].find(reload);
    ASSERT_NE(entry, std::string::npos) << traced[1];
    const size_t inner = traced[1].find(setLanguage, entry);
    ASSERT_NE(inner, std::string::npos) << traced[1];
    EXPECT_NE(traced[1].find(setLanguage, inner + 1), std::string::npos) << "its exit" << traced[1];
    EXPECT_NE(traced[1].find(reload, inner), std::string::npos) << "its exit" << traced[1];
}
