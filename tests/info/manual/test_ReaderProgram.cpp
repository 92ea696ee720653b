// The reader program on its own: its command line, its pipe and id file,
// the commands it follows, and how it ends.
#include "ManualSandbox.h"

#include "harness/ChildProcess.h"
#include "harness/MainLoop.h"
#include "harness/XWindows.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

using manual_test::ManualSandbox;
using testing_harness::ChildProcess;

namespace {

class ReaderProgram : public testing::Test {
protected:
    std::vector<std::string> readerArgs() const
    {
        return { QOPDFREADER_BIN, "-p", sandbox.pipePath(), "-w", "qopdf_dorovozez", "-c",
            sandbox.idFilePath() };
    }

    // Writes one command as the manual tab does: open, one write, close.
    bool send(const std::string& line) const
    {
        const int fd = open(sandbox.pipePath().c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return false;
        const bool whole = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
        close(fd);
        return whole;
    }

    ManualSandbox sandbox;
};

} // namespace

TEST_F(ReaderProgram, CreatesAnOwnerOnlyPipeAndPublishesItsNamedWindow)
{
    ChildProcess reader(readerArgs());
    ASSERT_TRUE(reader.waitForOutput("qopdfreader: window ")) << reader.output();

    struct stat status { };
    ASSERT_EQ(stat(sandbox.pipePath().c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    const std::string idText
        = sandbox.readFile("/var/lib/qelmenu/vrm_wm_config/XID/XID_pdf_dorovozez");
    ASSERT_FALSE(idText.empty());
    EXPECT_EQ(idText.back(), '\n');
    const unsigned long id = std::stoul(idText);
    EXPECT_EQ(testing_harness::findWindowByTitle("qopdf_dorovozez"), id);
    EXPECT_NE(reader.output().find("qopdfreader: window " + std::to_string(id) + "\n"),
        std::string::npos);
    // Not on the screen by itself: only an embedder shows it.
    EXPECT_FALSE(testing_harness::isWindowMapped(id));
}

// The embedder takes an open pipe as the sign that the window is there: by
// then the X server must know the window as an XEmbed client, not only the
// reader's own output buffer.
TEST_F(ReaderProgram, WindowIsOnTheServerAsAnXEmbedClientOnceThePipeListens)
{
    ChildProcess reader(readerArgs());
    // Asked without pause, as the reader could flush its X requests at once.
    const gint64 deadline = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
    int writer = -1;
    while (writer < 0 && g_get_monotonic_time() < deadline)
        writer = open(sandbox.pipePath().c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(writer, 0) << reader.output();
    // Held where the embedder would look: nothing it sends later counts.
    reader.sendSignal(SIGSTOP);
    close(writer);

    const unsigned long id
        = std::stoul(sandbox.readFile("/var/lib/qelmenu/vrm_wm_config/XID/XID_pdf_dorovozez"));
    EXPECT_TRUE(testing_harness::announcesXEmbed(id));
    reader.sendSignal(SIGCONT);
}

class ReaderEnding : public ReaderProgram, public testing::WithParamInterface<int> { };

TEST_P(ReaderEnding, TerminationSignalEndsItCleanlyAndRemovesTheIdFile)
{
    ChildProcess reader(readerArgs());
    ASSERT_TRUE(reader.waitForOutput("qopdfreader: window ")) << reader.output();
    ASSERT_TRUE(sandbox.exists("/var/lib/qelmenu/vrm_wm_config/XID/XID_pdf_dorovozez"));

    reader.sendSignal(GetParam());

    EXPECT_EQ(reader.wait(5000), 0) << reader.output();
    EXPECT_FALSE(sandbox.exists("/var/lib/qelmenu/vrm_wm_config/XID/XID_pdf_dorovozez"));
    EXPECT_TRUE(sandbox.exists("/tmp/qopdf_dorovozez0_pipe"))
        << "the pipe stays for the next reader";
}

INSTANTIATE_TEST_SUITE_P(Signals, ReaderEnding, testing::Values(SIGTERM, SIGINT, SIGHUP),
    [](const testing::TestParamInfo<int>& info) { return std::string(sigabbrev_np(info.param)); });

TEST_F(ReaderProgram, WithoutAnyWriterEndsPromptlyOnSigterm)
{
    ChildProcess reader(readerArgs());
    // Listening on its pipe, which no writer has opened yet.
    ASSERT_TRUE(reader.waitForOutput("qopdfreader: window ")) << reader.output();
    testing_harness::runMainLoopFor(300);

    reader.sendSignal(SIGTERM);

    EXPECT_EQ(reader.wait(1000), 0) << reader.output();
    EXPECT_FALSE(sandbox.exists("/var/lib/qelmenu/vrm_wm_config/XID/XID_pdf_dorovozez"));
}

TEST_F(ReaderProgram, FollowsAWriterThatComesLate)
{
    ChildProcess reader(readerArgs());
    ASSERT_TRUE(reader.waitForOutput("qopdfreader: window ")) << reader.output();
    // A while without any writer.
    testing_harness::runMainLoopFor(500);

    ASSERT_TRUE(send(":close::\n"));

    EXPECT_TRUE(reader.waitForOutput("qopdfreader: close\n")) << reader.output();
}

TEST_F(ReaderProgram, IdFileReplacedByAPipeDoesNotHoldItsEnd)
{
    ChildProcess reader(readerArgs());
    ASSERT_TRUE(reader.waitForOutput("qopdfreader: window ")) << reader.output();
    // Another program has put a named pipe where the reader left its id.
    ASSERT_EQ(unlink(sandbox.idFilePath().c_str()), 0);
    ASSERT_EQ(mkfifo(sandbox.idFilePath().c_str(), 0600), 0);

    reader.sendSignal(SIGTERM);

    EXPECT_EQ(reader.wait(1000), 0) << reader.output();
    struct stat status { };
    ASSERT_EQ(stat(sandbox.idFilePath().c_str(), &status), 0) << "not the reader's to remove";
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

TEST_F(ReaderProgram, EndsWhenTheProgramThatStartedItIsKilled)
{
    // A stand-in for the settings program: starts the reader as a child of
    // its own, as the program does (fork and exec), says its process id,
    // and waits.
    std::vector<std::string> starter = { "sh", "-c", "\"$@\" & echo \"reader $!\"; wait", "sh" };
    for (const std::string& arg : readerArgs())
        starter.push_back(arg);
    ChildProcess program(starter);
    ASSERT_TRUE(program.waitForOutput("qopdfreader: window ")) << program.output();
    const std::string output = program.output();
    const size_t at = output.find("reader ");
    ASSERT_NE(at, std::string::npos) << output;
    const pid_t reader = static_cast<pid_t>(std::stol(output.substr(at + 7)));
    ASSERT_TRUE(manual_test::processAlive(reader));

    program.sendSignal(SIGKILL);
    program.wait();

    const bool ended = testing_harness::runMainLoopUntil(
        [&] { return !manual_test::processAlive(reader); }, 2000);
    if (!ended)
        kill(reader, SIGKILL);
    EXPECT_TRUE(ended) << "the reader outlived the program that started it";
    EXPECT_TRUE(testing_harness::runMainLoopUntil([&] {
        return !sandbox.exists("/var/lib/qelmenu/vrm_wm_config/XID/XID_pdf_dorovozez");
    })) << "it ended cleanly, taking its id file with it";
}

TEST_F(ReaderProgram, LeavesAnIdFileNamingAnotherWindowInPlace)
{
    ChildProcess reader(readerArgs());
    ASSERT_TRUE(reader.waitForOutput("qopdfreader: window ")) << reader.output();
    // A newer reader has published its window meanwhile.
    sandbox.writeFile("/var/lib/qelmenu/vrm_wm_config/XID/XID_pdf_dorovozez", "99\n");

    reader.sendSignal(SIGTERM);

    EXPECT_EQ(reader.wait(5000), 0);
    EXPECT_EQ(sandbox.readFile("/var/lib/qelmenu/vrm_wm_config/XID/XID_pdf_dorovozez"), "99\n");
}

TEST_F(ReaderProgram, RefusesANameThatIsNoPipe)
{
    sandbox.writeFile("/tmp/qopdf_dorovozez0_pipe", "not a pipe\n");
    ChildProcess reader(readerArgs());

    EXPECT_EQ(reader.wait(5000), 1);
    EXPECT_NE(reader.output().find("is not a named pipe"), std::string::npos) << reader.output();
    EXPECT_EQ(sandbox.readFile("/tmp/qopdf_dorovozez0_pipe"), "not a pipe\n");
    EXPECT_FALSE(sandbox.exists("/var/lib/qelmenu/vrm_wm_config/XID/XID_pdf_dorovozez"));
}

TEST_F(ReaderProgram, LeavesThePipeToAReaderAlreadyServingIt)
{
    ChildProcess first(readerArgs());
    ASSERT_TRUE(first.waitForOutput("qopdfreader: window ")) << first.output();
    const std::string firstId
        = sandbox.readFile("/var/lib/qelmenu/vrm_wm_config/XID/XID_pdf_dorovozez");

    ChildProcess second(readerArgs());

    EXPECT_EQ(second.wait(5000), 1);
    EXPECT_NE(
        second.output().find("another reader serves " + sandbox.pipePath()), std::string::npos)
        << second.output();
    EXPECT_EQ(sandbox.readFile("/var/lib/qelmenu/vrm_wm_config/XID/XID_pdf_dorovozez"), firstId);
}

TEST_F(ReaderProgram, RejectsAnIncompleteCommandLine)
{
    ChildProcess noIdFile({ QOPDFREADER_BIN, "-p", sandbox.pipePath() });
    ChildProcess unknown(
        { QOPDFREADER_BIN, "-p", sandbox.pipePath(), "-c", sandbox.idFilePath(), "-x" });

    EXPECT_EQ(noIdFile.wait(5000), 2);
    EXPECT_NE(noIdFile.output().find("usage: qopdfreader -p PIPE [-w NAME] -c IDFILE"),
        std::string::npos);
    EXPECT_EQ(unknown.wait(5000), 2);
    EXPECT_FALSE(sandbox.exists("/tmp/qopdf_dorovozez0_pipe"));
}

TEST_F(ReaderProgram, FollowsCommandsFromOneWriterAfterAnother)
{
    std::string why;
    if (!sandbox.addSampleManuals({ "en", "de" }, why))
        GTEST_SKIP() << why;
    // A path with colons: only the first three separate fields.
    sandbox.makeDirectory("/var/lib/dorovozez-manual-metapackage/v1:2");
    ASSERT_EQ(link(sandbox.manualPath("manual_DE.pdf").c_str(),
                  sandbox.manualPath("v1:2/manual_DE.pdf").c_str()),
        0);
    ChildProcess reader(readerArgs());
    ASSERT_TRUE(reader.waitForOutput("qopdfreader: window ")) << reader.output();

    ASSERT_TRUE(send(":open:x:" + sandbox.manualPath("manual_EN.pdf") + "\n"));
    EXPECT_TRUE(reader.waitForOutput(
        "qopdfreader: open " + sandbox.manualPath("manual_EN.pdf") + " (4 pages)\n"))
        << reader.output();

    ASSERT_TRUE(send(":close::\n"));
    EXPECT_TRUE(reader.waitForOutput("qopdfreader: close\n")) << reader.output();

    // Two commands in one write, the second with colons in its path.
    ASSERT_TRUE(send(":bogus::\n:open:x:" + sandbox.manualPath("v1:2/manual_DE.pdf") + "\n"));
    EXPECT_TRUE(reader.waitForOutput(
        "qopdfreader: open " + sandbox.manualPath("v1:2/manual_DE.pdf") + " (4 pages)\n"))
        << reader.output();
    EXPECT_NE(reader.output().find("qopdfreader: unknown command \"bogus\"\n"), std::string::npos);

    ASSERT_TRUE(send(":open:x:" + sandbox.manualPath("manual_XX.pdf") + "\n"));
    EXPECT_TRUE(
        reader.waitForOutput("qopdfreader: cannot open " + sandbox.manualPath("manual_XX.pdf")))
        << reader.output();

    // Still there for the next command.
    ASSERT_TRUE(send(":open:x:" + sandbox.manualPath("manual_EN.pdf") + "\n"));
    const std::string opened = "qopdfreader: open " + sandbox.manualPath("manual_EN.pdf");
    EXPECT_TRUE(testing_harness::runMainLoopUntil(
        [&] {
            const std::string out = reader.output();
            return out.find(opened) != out.rfind(opened);
        },
        5000))
        << reader.output();
}
