// The working-set tab with the stand-in of the VT application's window:
// the id-file poll, embedding, the window going away or being replaced, ids
// that name no window to embed, checked on the page's messages, the id file
// and what the X server shows.
#include "ScreenArea.h"
#include "TabHost.h"

#include "harness/ChildProcess.h"
#include "harness/MainLoop.h"
#include "harness/SandboxRoot.h"
#include "harness/Screenshot.h"
#include "info/EmbedVtWs0.h"

#include <gtest/gtest.h>
#include <gtkmm/window.h>
#include <qeltoolkit/QelGeneralMM.h>

// Xlib after gtkmm and GoogleTest.
#include "StrangerWindow.h"
#include <gdk/gdkx.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

using dorovozez::EmbedVtWs0;
using testing_harness::ChildProcess;

namespace {

constexpr int workingSetTab = 3;
// The poll of these tests: short, so that a test waits for polls to happen
// instead of for seconds to pass.
constexpr int shortPollMs = 20;
// Long enough for everything the page waits for, even on a busy machine.
constexpr int patienceMs = 10000;
const std::string idFile = "/var/lib/qelmenu/vrm_wm_config/XID/XID_VQel_0 WS 0";
const std::string noFileMessage = "cannot open file " + idFile + " :(\n";

int count(const std::string& text, const std::string& part)
{
    int found = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++found;
    return found;
}

// True when text is part, said once or more and nothing else.
bool onlyRepeats(const std::string& text, const std::string& part)
{
    if (text.empty() || text.size() % part.size() != 0)
        return false;
    for (size_t at = 0; at < text.size(); at += part.size()) {
        if (text.compare(at, part.size(), part) != 0)
            return false;
    }
    return true;
}

// The id of the newest window the stand-in reported, 0 if none yet.
unsigned long demoWindow(const ChildProcess& demo)
{
    const std::string output = demo.output();
    const std::string marker = "demo-vt-ws: window ";
    const size_t at = output.rfind(marker);
    return at == std::string::npos ? 0 : std::stoul(output.substr(at + marker.size()));
}

// Collects what the page prints while the main loop runs; what has come so
// far can be read at any time, so a test can wait for the page to say
// something.
class StdoutCapture {
public:
    StdoutCapture()
        : file_(std::tmpfile())
    {
        std::fflush(stdout);
        saved_ = dup(STDOUT_FILENO);
        dup2(fileno(file_), STDOUT_FILENO);
    }
    ~StdoutCapture()
    {
        if (saved_ >= 0)
            take();
    }
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

    std::string peek() const
    {
        std::fflush(stdout);
        std::string text;
        char chunk[4096];
        ssize_t n = 0;
        for (off_t at = 0; (n = pread(fileno(file_), chunk, sizeof chunk, at)) > 0; at += n)
            text.append(chunk, static_cast<size_t>(n));
        return text;
    }
    std::string take()
    {
        const std::string text = peek();
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
        saved_ = -1;
        std::fclose(file_);
        return text;
    }

private:
    std::FILE* file_;
    int saved_ = -1;
};

class WorkingSetTab : public testing::Test {
protected:
    void SetUp() override
    {
        sandbox.installData();
        sandbox.makeDirectory("/var/lib/qelmenu/vrm_wm_config/XID");
    }

    void TearDown() override
    {
        host.reset();
        page.reset();
    }

    // The page in the program's notebook, its tab open.
    void buildPage(int pollMs = shortPollMs)
    {
        page = std::make_unique<EmbedVtWs0>(&general, pollMs);
        std::vector<Gtk::Widget*> pages(8, nullptr);
        pages[workingSetTab] = page.get();
        host = std::make_unique<tab_test::TabHost>(&general, pages,
            tab_test::programTabIcons(sandbox.path("/usr/share/dorovozez/pixmaps/")));
        host->notebook().set_current(workingSetTab);
        host->window().show_all();
        ASSERT_TRUE(testing_harness::runMainLoopUntil([this] {
            return host->window().get_window() && host->window().get_window()->is_viewable();
        }));
    }

    std::unique_ptr<ChildProcess> startDemo()
    {
        auto demo = std::make_unique<ChildProcess>(std::vector<std::string> { DEMO_VT_WS_BIN });
        EXPECT_TRUE(demo->waitForOutput("demo-vt-ws: window ")) << demo->output();
        return demo;
    }

    bool embedded() { return static_cast<bool>(page->vtSocket().get_plug_window()); }

    bool waitForEmbedded(unsigned long window)
    {
        return testing_harness::runMainLoopUntil(
            [&] { return embedded() && page->windowId() == static_cast<int>(window); }, patienceMs);
    }

    // The id file names a window the page is not to embed: the page tries
    // the id on every poll and embeds nothing, until the VT application
    // publishes its window, which is embedded at once.
    void expectTriedAgainUntilANewWindowIsPublished(unsigned long id)
    {
        sandbox.writeFile(idFile, std::to_string(id) + "\n");
        StdoutCapture output;
        buildPage();

        // Read at construction, then tried on every poll.
        const std::string read = "vtws0_xid: " + std::to_string(static_cast<int>(id)) + "\n";
        const std::string tried = read + "connectVtWs0\n";
        ASSERT_TRUE(waitForOutput(output, tried, 3)) << output.peek();
        const std::string whileRefused = output.take();
        EXPECT_EQ(whileRefused.substr(0, read.size()), read) << whileRefused;
        EXPECT_TRUE(onlyRepeats(whileRefused.substr(read.size()), tried)) << whileRefused;
        EXPECT_FALSE(embedded());
        EXPECT_TRUE(page->polling());

        std::unique_ptr<ChildProcess> demo = startDemo();
        EXPECT_TRUE(waitForEmbedded(demoWindow(*demo)));
        EXPECT_FALSE(page->polling());
    }

    // Runs the main loop until the page has printed part at least times.
    static bool waitForOutput(const StdoutCapture& output, const std::string& part, int times)
    {
        return testing_harness::runMainLoopUntil(
            [&] { return count(output.peek(), part) >= times; }, patienceMs);
    }

    testing_harness::SandboxRoot sandbox;
    QelK::QelGeneralMM general { false, false };
    std::unique_ptr<EmbedVtWs0> page;
    std::unique_ptr<tab_test::TabHost> host;
};

} // namespace

TEST_F(WorkingSetTab, PollsOncePerSecondByDefault)
{
    StdoutCapture quiet;
    EmbedVtWs0 defaultPage(&general);
    EXPECT_EQ(defaultPage.pollInterval(), 1000);
}

TEST_F(WorkingSetTab, EachPollWithoutIdFileReportsTheMissingFileOnce)
{
    StdoutCapture construction;
    buildPage(3600 * 1000); // this test polls by hand
    construction.take();

    for (int poll = 0; poll < 3; ++poll) {
        StdoutCapture output;
        EXPECT_TRUE(page->reconnect()) << "the poll goes on without a file";
        EXPECT_EQ(output.take(), noFileMessage);
    }
    EXPECT_FALSE(embedded());
}

TEST_F(WorkingSetTab, IdFileWithoutALineYetKeepsThePollGoingQuietly)
{
    StdoutCapture construction;
    buildPage(3600 * 1000); // this test polls by hand
    construction.take();

    // The VT application has created the file but not written the id yet.
    sandbox.writeFile(idFile, "");
    StdoutCapture output;
    EXPECT_TRUE(page->reconnect());
    EXPECT_EQ(output.take(), "");
    EXPECT_EQ(page->windowId(), -1);
    EXPECT_FALSE(embedded());
}

TEST_F(WorkingSetTab, WithoutIdFileReportsOnEveryPollThenEmbedsTheWindowOnce)
{
    StdoutCapture output;
    buildPage();
    // One at construction, then one for every poll.
    ASSERT_TRUE(waitForOutput(output, noFileMessage, 4)) << output.peek();
    EXPECT_TRUE(onlyRepeats(output.peek(), noFileMessage)) << output.peek();
    EXPECT_FALSE(embedded());
    EXPECT_TRUE(page->polling());

    std::unique_ptr<ChildProcess> demo = startDemo();
    const unsigned long window = demoWindow(*demo);
    EXPECT_TRUE(waitForEmbedded(window));
    // Time for several more polls, had the poll gone on.
    testing_harness::runMainLoopFor(10 * shortPollMs);
    const std::string all = output.take();

    // The missing file on every poll, then the window embedded once, then
    // nothing: the poll has stopped.
    const std::string attached = "vtws0_xid: " + std::to_string(window) + "\nconnectVtWs0\n";
    ASSERT_GT(all.size(), attached.size()) << all;
    const std::string waiting = all.substr(0, all.size() - attached.size());
    EXPECT_TRUE(onlyRepeats(waiting, noFileMessage)) << all;
    EXPECT_EQ(all.substr(waiting.size()), attached) << all;
    EXPECT_FALSE(page->polling());
}

TEST_F(WorkingSetTab, ClosedWindowDeletesTheIdFileAndPollingResumes)
{
    std::unique_ptr<ChildProcess> demo = startDemo();
    buildPage();
    ASSERT_TRUE(waitForEmbedded(demoWindow(*demo)));

    demo->sendSignal(SIGKILL);
    ASSERT_TRUE(testing_harness::runMainLoopUntil([&] { return !embedded(); }, patienceMs));
    EXPECT_FALSE(sandbox.exists(idFile));
    EXPECT_TRUE(page->polling());

    StdoutCapture polling;
    ASSERT_TRUE(waitForOutput(polling, noFileMessage, 2)) << polling.peek();
    const std::string resumed = polling.take();
    EXPECT_TRUE(onlyRepeats(resumed, noFileMessage)) << resumed;
}

TEST_F(WorkingSetTab, ReplacedWindowIsEmbeddedAgain)
{
    std::unique_ptr<ChildProcess> demo = startDemo();
    buildPage();
    const unsigned long first = demoWindow(*demo);
    ASSERT_TRUE(waitForEmbedded(first));

    demo->sendSignal(SIGUSR1);
    ASSERT_TRUE(testing_harness::runMainLoopUntil(
        [&] { return demoWindow(*demo) != first && embedded(); }, patienceMs))
        << demo->output();

    EXPECT_EQ(page->windowId(), static_cast<int>(demoWindow(*demo)));
    EXPECT_NE(demo->output().find("demo-vt-ws: old id released by the embedder"), std::string::npos)
        << demo->output();
    EXPECT_FALSE(page->polling());
}

class IdWithoutWindow : public WorkingSetTab, public testing::WithParamInterface<const char*> { };

TEST_P(IdWithoutWindow, StopsThePollingWithoutEmbedding)
{
    sandbox.writeFile(idFile, GetParam());
    StdoutCapture capture;
    buildPage();
    ASSERT_TRUE(testing_harness::runMainLoopUntil([&] { return !page->polling(); }, patienceMs));
    // Time for several more polls, had the poll gone on.
    testing_harness::runMainLoopFor(10 * shortPollMs);
    const std::string output = capture.take();

    // Read at construction and by the first poll, which then stops.
    EXPECT_EQ(output,
        "vtws0_xid: 0\n"
        "vtws0_xid: 0\nconnectVtWs0\n");
    EXPECT_FALSE(page->polling());
    EXPECT_FALSE(embedded());
}

// Numbers beyond an X id's 29 bits name no window on either architecture.
const char* const firstLineNames[]
    = { "Zero", "NotANumber", "BeyondInt", "BeyondUnsignedInt", "Negative" };

INSTANTIATE_TEST_SUITE_P(FirstLines, IdWithoutWindow,
    testing::Values("0\n", "none\n", "2147483648\n", "4294967295\n", "-5\n"),
    [](const testing::TestParamInfo<const char*>& info) {
        return std::string(firstLineNames[info.index]);
    });

TEST_F(WorkingSetTab, IdOfAWindowThatIsGoneIsTriedAgainUntilANewOneIsPublished)
{
    unsigned long gone = 0;
    {
        Gtk::Window window;
        gtk_widget_realize(GTK_WIDGET(window.gobj()));
        gone = GDK_WINDOW_XID(window.get_window()->gobj());
    }
    gdk_display_sync(gdk_display_get_default());
    // Until GDK has seen the window go, it takes the id for a window of its
    // own; the page is to meet the id as the terminal would: a stranger's.
    ASSERT_TRUE(testing_harness::runMainLoopUntil(
        [&] { return gdk_window_lookup(static_cast<GdkNativeWindow>(gone)) == nullptr; },
        patienceMs));
    expectTriedAgainUntilANewWindowIsPublished(gone);
}

TEST_F(WorkingSetTab, IdOfTheRootWindowIsNeverEmbedded)
{
    expectTriedAgainUntilANewWindowIsPublished(GDK_WINDOW_XID(gdk_get_default_root_window()));
}

TEST_F(WorkingSetTab, IdOfAStrangersPlainWindowIsNeverEmbedded)
{
    tab_test::StrangerWindow stranger;
    ASSERT_NE(stranger.id(), 0ul) << "no second connection to the X server";

    expectTriedAgainUntilANewWindowIsPublished(stranger.id());

    EXPECT_TRUE(stranger.stillTopLevel()) << "the stranger's window was taken into the page";
}

TEST_F(WorkingSetTab, WorkingSetShowsInsideTheTab)
{
    std::unique_ptr<ChildProcess> demo = startDemo();
    buildPage();
    ASSERT_TRUE(waitForEmbedded(demoWindow(*demo)));
    testing_harness::runMainLoopFor(500);

    tab_test::ScreenArea titleBar(page->vtSocket(), 0, 50);
    const Gtk::Allocation socket = page->vtSocket().get_allocation();
    EXPECT_EQ(socket.get_x(), EmbedVtWs0::socketX);
    EXPECT_EQ(socket.get_y(), EmbedVtWs0::socketY);
    EXPECT_EQ(socket.get_width(), EmbedVtWs0::socketWidth);
    EXPECT_EQ(socket.get_height(), EmbedVtWs0::socketHeight);
    EXPECT_GT(titleBar.shareOf({ 46, 92, 59 }, 10), 0.7) << "the stand-in's title bar";

    const std::string dir = tab_test::screenshotDir();
    if (!dir.empty()) {
        EXPECT_TRUE(testing_harness::captureWindow(host->window(), dir + "/working-set.png"));
    }
}
