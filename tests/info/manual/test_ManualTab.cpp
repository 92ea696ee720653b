// The manual tab end to end: the page in the program's notebook, the real
// reader program embedded in it, real taps on the tabs and real drags on
// the page, checked on what the X server shows.
#include "ManualSandbox.h"
#include "ScreenArea.h"
#include "TabHost.h"

#include "harness/MainLoop.h"
#include "harness/Screenshot.h"
#include "harness/XInput.h"
#include "info/PdfGUI.h"

#include <gtest/gtest.h>
#include <qeltoolkit/QelGeneralMM.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>
#include <signal.h>

#include <memory>

using dorovozez::PdfGUI;
using manual_test::ManualSandbox;
using tab_test::Rgb;
using tab_test::ScreenArea;

namespace {

// Index of the manual page among the eight pages given to the host; the other indexes stay blank.
constexpr int manualTab = 2;
// The sample manuals' title band and page colours.
constexpr Rgb titleGreen { 0x2f, 0x5d, 0x3a };
// Pure white: the body area is measured against it with a tolerance of 8.
constexpr Rgb paper { 255, 255, 255 };

// Drags the pointer over the widget from one point to another in small
// steps, as a finger does.
void drag(Gtk::Widget& widget, int x, int fromY, int toY)
{
    // XTest moves the real pointer, so the events reach whichever window lies under the point, the
    // embedded reader included.
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    int sx = 0, sy = 0;
    testing_harness::widgetToScreen(widget, x, fromY, sx, sy);
    XTestFakeMotionEvent(display, -1, sx, sy, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XFlush(display);
    testing_harness::runMainLoopFor(30);
    const int steps = 20;
    for (int i = 1; i <= steps; ++i) {
        // The pointer moves in 20 equal steps. For example, from y 650 to 150 each step goes 25
        // pixels up, and step 20 lands exactly on 150.
        XTestFakeMotionEvent(display, -1, sx, sy + (toY - fromY) * i / steps, CurrentTime);
        XFlush(display);
        // The main loop runs between steps, so GTK and the reader see each motion on its own
        // instead of one jump.
        testing_harness::runMainLoopFor(15);
    }
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
    testing_harness::runMainLoopFor(100);
}

class ManualTab : public testing::Test {
protected:
    // The test is skipped when sample manuals cannot be made. The page is built before the host
    // because the host takes its raw pointer.
    void SetUp() override
    {
        std::string why;
        if (!prepareSandbox(why))
            GTEST_SKIP() << why;
        page = std::make_unique<PdfGUI>(&general);
        buildHost();
        showHost();
    }

    bool prepareSandbox(std::string& why)
    {
        if (!sandbox.addSampleManuals({ "en", "de", "no" }, why))
            return false;
        sandbox.installData();
        sandbox.installReader();
        sandbox.setSystemLanguage("LANG=\"de_DE.UTF-8\"");
        return true;
    }

    void buildHost()
    {
        // Eight pages, all blank except the manual tab, which gets the page.
        std::vector<Gtk::Widget*> pages(8, nullptr);
        pages[manualTab] = page.get();
        host = std::make_unique<tab_test::TabHost>(&general, pages,
            tab_test::programTabIcons(sandbox.path("/usr/share/dorovozez/pixmaps/")));
        // As the main window does: the manual tab reloads when it is opened.
        host->notebook().signal_page_changed().connect([this](int index) {
            if (index == manualTab)
                page->reloadManual();
        });
    }

    void showHost()
    {
        host->window().show_all();
        // Taps are only sent once the window is viewable, since XTest events need a mapped window
        // under the pointer.
        ASSERT_TRUE(testing_harness::runMainLoopUntil([this] {
            return host->window().get_window() && host->window().get_window()->is_viewable();
        }));
    }

    void TearDown() override
    {
        // The host goes first: its notebook was handed the page as a raw widget pointer.
        host.reset();
        page.reset();
    }

    // The page counts as showing the reader once its socket has a plug window, meaning the
    // reader's window is embedded.
    bool readerEmbedded() { return static_cast<bool>(page->readerSocket().get_plug_window()); }

    // Counts occurrences of the reader's open line in its log. With `times` set to 2, later steps
    // can wait for a second open of the same manual.
    bool readerOpened(const std::string& manual, int times = 1)
    {
        const std::string line = "qopdfreader: open " + sandbox.manualPath(manual);
        int found = 0;
        const std::string log = sandbox.readerLog();
        for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
            ++found;
        return found >= times;
    }

    // Opens the manual tab and waits until the reader shows the manual.
    void openManualTab(const std::string& manual, int times = 1)
    {
        // Waits up to 10 seconds for both embedding and the log line; on failure the reader's log
        // is printed.
        host->tapTab(manualTab);
        ASSERT_TRUE(testing_harness::runMainLoopUntil(
            [&] { return readerEmbedded() && readerOpened(manual, times); }, 10000))
            << sandbox.readerLog();
        // Time for the reader to draw.
        testing_harness::runMainLoopFor(700);
    }

    void keepScreenshot(const std::string& name)
    {
        const std::string dir = tab_test::screenshotDir();
        // Screenshots are kept only when a directory is configured; otherwise the step is skipped.
        if (dir.empty())
            return;
        EXPECT_TRUE(testing_harness::captureWindow(host->window(), dir + "/" + name)) << dir;
    }

    ManualSandbox sandbox;
    QelK::QelGeneralMM general { false, false };
    std::unique_ptr<PdfGUI> page;
    std::unique_ptr<tab_test::TabHost> host;
};

} // namespace

TEST_F(ManualTab, ShowsTheFirstPageOfTheManualInTheSystemLanguage)
{
    openManualTab("manual_DE.pdf");

    // Rows 0 to 200 of the socket hold the title band, and rows 260 to 700 the body of the first
    // page.
    ScreenArea titleBand(page->readerSocket(), 0, 200);
    ScreenArea body(page->readerSocket(), 260, 700);
    keepScreenshot("manual.png");

    EXPECT_GT(titleBand.shareOf(titleGreen, 12), 0.6) << "the title band of the first page";
    EXPECT_GT(body.shareOf(paper, 8), 0.5) << "the paper of the first page";
    EXPECT_GT(body.shareDarkerThan(80), 0.02) << "the terminal drawing and the text";
    // A single reader process confirms that opening the tab did not start a second one.
    EXPECT_EQ(sandbox.readerPids().size(), 1u);
    int width = 0, height = 0;
    page->readerSocket().get_plug_window()->get_size(width, height);
    EXPECT_EQ(width, PdfGUI::embeddedWidth);
    EXPECT_EQ(height, PdfGUI::embeddedHeight);
}

// Start-up: the language widget asks for the manual while it is built,
// before the main window holds the page or is shown.
class ManualTabAtStartUp : public ManualTab {
protected:
    // The page asks for the manual before the host exists and without showing the window, so the
    // reader starts while the page is in no window.
    void SetUp() override
    {
        std::string why;
        if (!prepareSandbox(why))
            GTEST_SKIP() << why;
        page = std::make_unique<PdfGUI>(&general);
        page->reloadManual();
        buildHost();
    }
};

TEST_F(ManualTabAtStartUp, ReaderStartedBeforeTheWindowShowsTheManualWhenTheTabOpens)
{
    ASSERT_TRUE(
        testing_harness::runMainLoopUntil([&] { return readerOpened("manual_DE.pdf"); }, 10000))
        << sandbox.readerLog();
    EXPECT_TRUE(readerEmbedded()) << "embedded once the page sat in the window";

    showHost();
    // The tab's own reload makes the reader log a second open of the same manual, so the count to
    // wait for is 2.
    openManualTab("manual_DE.pdf", 2);

    ScreenArea titleBand(page->readerSocket(), 0, 200);
    EXPECT_GT(titleBand.shareOf(titleGreen, 12), 0.6);
    EXPECT_EQ(sandbox.readerPids().size(), 1u);
}

TEST_F(ManualTab, DraggingThePageScrollsTheManualAndAReloadKeepsThePlace)
{
    openManualTab("manual_DE.pdf");
    ScreenArea before(page->readerSocket());

    // Drags upward over 500 pixels at x 255 to scroll the manual down.
    drag(page->readerSocket(), 255, 650, 150);
    testing_harness::runMainLoopFor(300);
    ScreenArea after(page->readerSocket());
    ScreenArea topAfter(page->readerSocket(), 0, 200);
    keepScreenshot("manual-scrolled.png");

    EXPECT_GT(after.differenceTo(before, 16), 0.2);
    // Under 10% green in the top rows shows the title band scrolled away.
    EXPECT_LT(topAfter.shareOf(titleGreen, 12), 0.1) << "the title band has moved out of view";

    // Opening the tab again asks for the same manual: the place is kept.
    page->reloadManual();
    ASSERT_TRUE(
        testing_harness::runMainLoopUntil([&] { return readerOpened("manual_DE.pdf", 2); }, 5000))
        << sandbox.readerLog();
    testing_harness::runMainLoopFor(300);
    ScreenArea afterReload(page->readerSocket());
    // Less than 1% of pixels changed after the reload, so the reader kept the scrolled position.
    EXPECT_LT(afterReload.differenceTo(after, 16), 0.01);
}

TEST_F(ManualTab, ConfirmedLanguageOpensItsManualInTheSameReader)
{
    openManualTab("manual_DE.pdf");

    // What the language widget does after writing the locale file.
    sandbox.setSystemLanguage("LANG=\"nb_NO.UTF-8\"");
    // The same page and reader get the new language: the reader process count stays at 1.
    page->reloadManual();

    EXPECT_TRUE(
        testing_harness::runMainLoopUntil([&] { return readerOpened("manual_NO.pdf"); }, 5000))
        << sandbox.readerLog();
    EXPECT_EQ(sandbox.readerPids().size(), 1u);
}

TEST_F(ManualTab, KilledReaderComesBackWhenTheTabIsOpenedAgain)
{
    openManualTab("manual_DE.pdf");
    const pid_t first = sandbox.readerPids().at(0);
    const std::vector<pid_t> zombiesBefore = manual_test::zombieChildren();
    // Stderr is captured to prove below that the page reported no failed write to the dead
    // reader's pipe.
    testing::internal::CaptureStderr();

    kill(first, SIGKILL);
    ASSERT_TRUE(testing_harness::runMainLoopUntil([&] { return !readerEmbedded(); }, 5000));
    EXPECT_EQ(page->readerWindowId(), -1);
    // Switching to tab 0 first makes tapping the manual tab a real page change, which is what
    // triggers the reload.
    host->tapTab(0);
    openManualTab("manual_DE.pdf", 2);
    const std::string errors = testing::internal::GetCapturedStderr();

    // The first reader is gone, so the second pid must belong to a newly started one.
    ASSERT_EQ(sandbox.readerPids().size(), 2u);
    EXPECT_NE(sandbox.readerPids().at(1), first);
    EXPECT_EQ(errors.find("PdfGUI::setLanguage"), std::string::npos)
        << "nothing was written to the dead reader's pipe: " << errors;
    ScreenArea titleBand(page->readerSocket(), 0, 200);
    EXPECT_GT(titleBand.shareOf(titleGreen, 12), 0.6);
    // No new zombie children means the killed reader was waited for.
    EXPECT_TRUE(manual_test::newZombies(zombiesBefore).empty()) << "the killed reader was reaped";
}

TEST_F(ManualTab, ReaderEndsWhenThePageGoes)
{
    openManualTab("manual_DE.pdf");
    const pid_t reader = sandbox.readerPids().at(0);

    // Destroying host and page must end the reader, which logs that its embedder is gone and
    // removes its id file.
    host.reset();
    page.reset();

    EXPECT_TRUE(testing_harness::runMainLoopUntil(
        [&] { return !manual_test::processAlive(reader); }, 5000));
    EXPECT_NE(sandbox.readerLog().find("qopdfreader: embedder gone"), std::string::npos)
        << sandbox.readerLog();
    EXPECT_FALSE(sandbox.exists("/var/lib/qelmenu/vrm_wm_config/XID/XID_pdf_dorovozez"));
}
