// The working-set tab with the stand-in of the VT application's window:
// the id-file poll, embedding, the window going away or being replaced,
// checked on the page's messages, the id file and what the X server shows.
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

#include <gdk/gdkx.h>
#include <signal.h>

#include <cstdio>
#include <memory>
#include <string>

using dorovozez::EmbedVtWs0;
using testing_harness::ChildProcess;

namespace {

constexpr int workingSetTab = 3;
const std::string idFile = "/var/lib/qelmenu/vrm_wm_config/XID/XID_VQel_0 WS 0";
const std::string noFileMessage = "cannot open file " + idFile + " :(\n";

int count(const std::string& text, const std::string& part)
{
    int found = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++found;
    return found;
}

// The id of the newest window the stand-in reported, 0 if none yet.
unsigned long demoWindow(const ChildProcess& demo)
{
    const std::string output = demo.output();
    const std::string marker = "demo-vt-ws: window ";
    const size_t at = output.rfind(marker);
    return at == std::string::npos ? 0 : std::stoul(output.substr(at + marker.size()));
}

// Collects what the page prints while the main loop runs.
class StdoutCapture {
public:
    StdoutCapture() { testing::internal::CaptureStdout(); }
    ~StdoutCapture()
    {
        if (!taken_)
            take();
    }
    std::string take()
    {
        std::fflush(stdout);
        taken_ = true;
        return testing::internal::GetCapturedStdout();
    }

private:
    bool taken_ = false;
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
    void buildPage()
    {
        page = std::make_unique<EmbedVtWs0>(&general);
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

    bool waitForEmbedded(unsigned long window, int timeoutMs = 3000)
    {
        return testing_harness::runMainLoopUntil(
            [&] { return embedded() && page->windowId() == static_cast<int>(window); }, timeoutMs);
    }

    testing_harness::SandboxRoot sandbox;
    QelK::QelGeneralMM general { false, false };
    std::unique_ptr<EmbedVtWs0> page;
    std::unique_ptr<tab_test::TabHost> host;
};

} // namespace

TEST_F(WorkingSetTab, WithoutIdFileReportsOncePerSecondThenEmbedsTheWindowOnce)
{
    StdoutCapture waiting;
    buildPage();
    testing_harness::runMainLoopFor(3500);
    const std::string whileWaiting = waiting.take();

    // One at construction, then one a second.
    EXPECT_GE(count(whileWaiting, noFileMessage), 4) << whileWaiting;
    EXPECT_LE(count(whileWaiting, noFileMessage), 5) << whileWaiting;
    EXPECT_FALSE(embedded());
    EXPECT_TRUE(page->polling());

    StdoutCapture attaching;
    std::unique_ptr<ChildProcess> demo = startDemo();
    const unsigned long window = demoWindow(*demo);
    EXPECT_TRUE(waitForEmbedded(window));
    testing_harness::runMainLoopFor(2500);
    const std::string afterwards = attaching.take();

    const std::string attached = "vtws0_xid: " + std::to_string(window) + "\nconnectVtWs0\n";
    ASSERT_NE(afterwards.find(attached), std::string::npos) << afterwards;
    EXPECT_EQ(afterwards.find(noFileMessage, afterwards.find(attached)), std::string::npos)
        << "the poll stops once the window is embedded: " << afterwards;
    EXPECT_EQ(count(afterwards, "vtws0_xid: "), 1);
    EXPECT_FALSE(page->polling());
}

TEST_F(WorkingSetTab, ClosedWindowDeletesTheIdFileAndPollingResumes)
{
    std::unique_ptr<ChildProcess> demo = startDemo();
    buildPage();
    ASSERT_TRUE(waitForEmbedded(demoWindow(*demo)));

    demo->sendSignal(SIGKILL);
    ASSERT_TRUE(testing_harness::runMainLoopUntil([&] { return !embedded(); }, 3000));
    EXPECT_FALSE(sandbox.exists(idFile));
    EXPECT_TRUE(page->polling());

    StdoutCapture polling;
    testing_harness::runMainLoopFor(2300);
    const std::string output = polling.take();
    EXPECT_GE(count(output, noFileMessage), 2) << output;
}

TEST_F(WorkingSetTab, ReplacedWindowIsEmbeddedAgain)
{
    std::unique_ptr<ChildProcess> demo = startDemo();
    buildPage();
    const unsigned long first = demoWindow(*demo);
    ASSERT_TRUE(waitForEmbedded(first));

    demo->sendSignal(SIGUSR1);
    ASSERT_TRUE(testing_harness::runMainLoopUntil(
        [&] { return demoWindow(*demo) != first && embedded(); }, 6000))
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
    testing_harness::runMainLoopFor(2500);
    const std::string output = capture.take();

    // Read at construction and by the first poll, which then stops.
    EXPECT_EQ(count(output, "vtws0_xid: 0\n"), 2) << output;
    EXPECT_EQ(count(output, "connectVtWs0\n"), 1) << output;
    EXPECT_EQ(count(output, noFileMessage), 0);
    EXPECT_FALSE(page->polling());
    EXPECT_FALSE(embedded());
}

INSTANTIATE_TEST_SUITE_P(FirstLines, IdWithoutWindow, testing::Values("0\n", "none\n"),
    [](const testing::TestParamInfo<const char*>& info) {
        return std::string(info.param[0] == '0' ? "Zero" : "NotANumber");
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
    sandbox.writeFile(idFile, std::to_string(gone) + "\n");
    buildPage();
    testing_harness::runMainLoopFor(2500);
    EXPECT_FALSE(embedded());
    EXPECT_TRUE(page->polling());

    std::unique_ptr<ChildProcess> demo = startDemo();
    EXPECT_TRUE(waitForEmbedded(demoWindow(*demo)));
    EXPECT_FALSE(page->polling());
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
