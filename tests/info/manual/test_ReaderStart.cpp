// The page's side of a reader that is missing, not listening, or just
// starting: it never waits on the pipe, reports what went wrong, starts a
// reader when it knows no reader window, and leaves no ended reader behind.
#include "ManualSandbox.h"

#include "harness/MainLoop.h"
#include "info/PdfGUI.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

using dorovozez::PdfGUI;
using manual_test::ManualSandbox;

namespace {

const std::string setLanguageName = "void PdfGUI::setLanguage(PdfGUI::PDF_LANG_ENUM, char*)";
// How often the page looks for a started reader's pipe in these tests.
constexpr int shortReaderPollMs = 10;
// Long enough for a reader to start and end even on a busy machine, and
// shorter than the time the page gives a reader to open its pipe.
constexpr int patienceMs = 5000;

class ReaderStart : public testing::Test {
protected:
    void SetUp() override
    {
        sandbox.setSystemLanguage("LANG=\"en_GB.UTF-8\"");
        sandbox.addManualFile("manual_EN.pdf");
    }

    void knowReaderWindow() const
    {
        sandbox.writeFile("/var/lib/qelmenu/vrm_wm_config/XID/XID_pdf_dorovozez", "4242\n");
    }

    ManualSandbox sandbox;
};

} // namespace

TEST_F(ReaderStart, ReloadDoesNotWaitForAPipeNobodyReads)
{
    ASSERT_EQ(mkfifo(sandbox.pipePath().c_str(), 0600), 0);
    knowReaderWindow();
    PdfGUI page(nullptr);

    // Should the page wait for a reader after all, a late reader frees it,
    // so the test fails on the time taken instead of hanging.
    std::atomic<bool> returned { false };
    std::thread rescuer([&] {
        for (int i = 0; i < 500 && !returned; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!returned) {
            const int fd = open(sandbox.pipePath().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            close(fd);
        }
    });
    testing::internal::CaptureStderr();
    const auto start = std::chrono::steady_clock::now();
    page.reloadManual();
    const auto took = std::chrono::steady_clock::now() - start;
    returned = true;
    rescuer.join();
    const std::string errors = testing::internal::GetCapturedStderr();

    EXPECT_LT(took, std::chrono::milliseconds(1000));
    EXPECT_NE(
        errors.find(setLanguageName + " - " + sandbox.pipePath() + ": No such device or address\n"),
        std::string::npos)
        << errors;
}

TEST_F(ReaderStart, PipeNobodyReadsMeansTheNextReloadStartsAReader)
{
    ASSERT_EQ(mkfifo(sandbox.pipePath().c_str(), 0600), 0);
    knowReaderWindow();
    sandbox.addStubCommand("qopdfreader");
    PdfGUI page(nullptr);

    testing::internal::CaptureStderr();
    page.reloadManual();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(page.readerWindowId(), -1);
    EXPECT_TRUE(sandbox.stubCalls("qopdfreader").empty());

    page.reloadManual();
    testing_harness::runMainLoopUntil(
        [&] { return !sandbox.stubCalls("qopdfreader").empty(); }, patienceMs);

    EXPECT_EQ(sandbox.stubCalls("qopdfreader"),
        std::vector<std::string> {
            "-p " + sandbox.pipePath() + " -w qopdf_dorovozez -c " + sandbox.idFilePath() });
}

TEST_F(ReaderStart, MissingPipeIsReportedAndTheCommandDropped)
{
    knowReaderWindow();
    PdfGUI page(nullptr);

    testing::internal::CaptureStderr();
    page.reloadManual();
    const std::string errors = testing::internal::GetCapturedStderr();

    EXPECT_EQ(errors,
        setLanguageName + " - No access to " + sandbox.pipePath()
            + ": No such file or directory\n");
    EXPECT_FALSE(sandbox.exists("/tmp/qopdf_dorovozez0_pipe"));
}

TEST_F(ReaderStart, SomethingElseThanAPipeAtItsNameGetsNoCommand)
{
    knowReaderWindow();
    sandbox.writeFile("/tmp/qopdf_dorovozez0_pipe", "keep me\n");
    PdfGUI page(nullptr);

    testing::internal::CaptureStderr();
    page.reloadManual();
    const std::string errors = testing::internal::GetCapturedStderr();

    EXPECT_EQ(
        errors, setLanguageName + " - No access to " + sandbox.pipePath() + ": not a named pipe\n");
    EXPECT_EQ(sandbox.readFile("/tmp/qopdf_dorovozez0_pipe"), "keep me\n");
}

TEST_F(ReaderStart, MissingIdFileIsReportedAndNoWindowKnown)
{
    testing::internal::CaptureStderr();
    PdfGUI page(nullptr);
    const std::string errors = testing::internal::GetCapturedStderr();

    EXPECT_EQ(errors, "int PdfGUI::getPdfId() - No such file or directory\n");
    EXPECT_EQ(page.readerWindowId(), -1);
    EXPECT_EQ(page.getPdfId(), -1);
}

TEST_F(ReaderStart, StartedReaderGetsTheNewestCommandOnceItListens)
{
    // A reader that takes its time to open the pipe: it stays until the
    // test, playing its part, has made the pipe (its second argument).
    sandbox.addScriptCommand("qopdfreader",
        "n=0; while [ ! -p \"$2\" ] && [ $n -lt 200 ]; do sleep 0.05; n=$((n+1)); done");
    sandbox.addManualFile("manual_DE.pdf");
    PdfGUI page(nullptr, shortReaderPollMs);

    page.reloadManual();
    ASSERT_TRUE(testing_harness::runMainLoopUntil(
        [&] { return !sandbox.stubCalls("qopdfreader").empty(); }, patienceMs));
    // The language changes while the reader is still starting.
    sandbox.setSystemLanguage("LANG=\"de_DE.UTF-8\"");
    page.reloadManual();
    // Several of the page's looks for the pipe.
    testing_harness::runMainLoopFor(10 * shortReaderPollMs);
    EXPECT_TRUE(page.waitingForReader());
    EXPECT_EQ(sandbox.stubCalls("qopdfreader").size(), 1u) << "one reader is enough";

    // The reader opens its pipe.
    ASSERT_EQ(mkfifo(sandbox.pipePath().c_str(), 0600), 0);
    const int readEnd = open(sandbox.pipePath().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    std::string received;
    testing_harness::runMainLoopUntil(
        [&] {
            char chunk[256];
            for (ssize_t n; (n = read(readEnd, chunk, sizeof chunk)) > 0;)
                received.append(chunk, static_cast<size_t>(n));
            return !received.empty();
        },
        patienceMs);
    // Several more looks, had the page gone on sending.
    testing_harness::runMainLoopFor(10 * shortReaderPollMs);
    char rest[256];
    const ssize_t more = read(readEnd, rest, sizeof rest);
    close(readEnd);

    EXPECT_EQ(received, ":open:x:" + sandbox.manualPath("manual_DE.pdf") + "\n");
    EXPECT_LE(more, 0);
    EXPECT_FALSE(page.waitingForReader());
    EXPECT_EQ(sandbox.stubCalls("qopdfreader").size(), 1u) << "one reader is enough";
}

TEST_F(ReaderStart, EndedReadersAreReaped)
{
    sandbox.addStubCommand("qopdfreader", "", 1);
    const std::vector<pid_t> zombiesBefore = manual_test::zombieChildren();
    PdfGUI page(nullptr, shortReaderPollMs);
    // The page has seen the reader it started end.
    const auto readerEnded = [&](size_t started) {
        return testing_harness::runMainLoopUntil(
            [&] {
                return sandbox.stubCalls("qopdfreader").size() == started
                    && !page.waitingForReader();
            },
            patienceMs);
    };

    page.reloadManual();
    ASSERT_TRUE(page.waitingForReader());
    ASSERT_TRUE(readerEnded(1));
    page.reloadManual();
    EXPECT_TRUE(page.waitingForReader())
        << "a reader that ended at once should not stop the next start";
    EXPECT_TRUE(readerEnded(2));

    EXPECT_EQ(sandbox.stubCalls("qopdfreader").size(), 2u);
    EXPECT_TRUE(manual_test::newZombies(zombiesBefore).empty());
}

TEST_F(ReaderStart, ReaderMissingFromPathIsReported)
{
    gchar* installed = g_find_program_in_path("qopdfreader");
    const bool onHostPath = installed != nullptr;
    g_free(installed);
    if (onHostPath)
        GTEST_SKIP() << "a qopdfreader is installed on this host's PATH";
    const std::vector<pid_t> zombiesBefore = manual_test::zombieChildren();
    PdfGUI page(nullptr);

    testing::internal::CaptureStderr();
    page.reloadManual();
    testing_harness::runMainLoopFor(200);
    const std::string errors = testing::internal::GetCapturedStderr();

    EXPECT_NE(errors.find(setLanguageName + " - cannot start qopdfreader: "), std::string::npos)
        << errors;
    EXPECT_TRUE(manual_test::newZombies(zombiesBefore).empty());
}
