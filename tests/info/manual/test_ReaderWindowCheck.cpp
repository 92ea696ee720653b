// The manual tab and a window id file it did not get from its reader: an id
// naming the root window or a stranger's plain window is never embedded and
// counts as no reader window, so the page starts a reader of its own; a
// running reader's window is embedded as it is.
#include "ManualSandbox.h"
#include "TabHost.h"

#include "harness/ChildProcess.h"
#include "harness/MainLoop.h"
#include "info/PdfGUI.h"

#include <gtest/gtest.h>
#include <qeltoolkit/QelGeneralMM.h>

// Xlib after gtkmm and GoogleTest.
#include "StrangerWindow.h"
#include <gdk/gdkx.h>

#include <memory>
#include <string>
#include <vector>

using dorovozez::PdfGUI;
using manual_test::ManualSandbox;
using testing_harness::ChildProcess;

namespace {

constexpr int manualTab = 2;
constexpr int shortReaderPollMs = 10;
constexpr int patienceMs = 10000;
const std::string idFile = "/var/lib/qelmenu/vrm_wm_config/XID/XID_pdf_dorovozez";

class ReaderWindowCheck : public testing::Test {
protected:
    void SetUp() override
    {
        sandbox.installData();
        sandbox.installReader();
        sandbox.setSystemLanguage("LANG=\"en_GB.UTF-8\"");
        sandbox.addManualFile("manual_EN.pdf");
    }

    void TearDown() override
    {
        host.reset();
        page.reset();
    }

    // The page in the program's notebook, its tab open, with the id file
    // naming `window`.
    void openTabWithIdFile(unsigned long window)
    {
        sandbox.writeFile(idFile, std::to_string(window) + "\n");
        testing::internal::CaptureStderr();
        page = std::make_unique<PdfGUI>(&general, shortReaderPollMs);
        std::vector<Gtk::Widget*> pages(8, nullptr);
        pages[manualTab] = page.get();
        host = std::make_unique<tab_test::TabHost>(&general, pages,
            tab_test::programTabIcons(sandbox.path("/usr/share/dorovozez/pixmaps/")));
        host->notebook().set_current(manualTab);
        host->window().show_all();
        const bool shown = testing_harness::runMainLoopUntil([this] {
            return host->window().get_window() && host->window().get_window()->is_viewable();
        });
        errors = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(shown);
    }

    bool readerEmbedded() { return static_cast<bool>(page->readerSocket().get_plug_window()); }

    // The page, refusing the window of the id file, knows no reader window
    // and starts a reader of its own on the next reload, whose window it
    // embeds.
    void expectRefusedThenOwnReaderEmbedded()
    {
        EXPECT_TRUE(testing_harness::runMainLoopUntil([&] { return page->readerWindowId() == -1; }))
            << "the window of the id file still counts as the reader's";
        EXPECT_FALSE(readerEmbedded());

        page->reloadManual();
        ASSERT_TRUE(testing_harness::runMainLoopUntil([&] { return readerEmbedded(); }, patienceMs))
            << sandbox.readerLog();
        EXPECT_EQ(sandbox.readerPids().size(), 1u);
        EXPECT_EQ(page->readerWindowId(), std::stoi(sandbox.readFile(idFile)));
    }

    ManualSandbox sandbox;
    QelK::QelGeneralMM general { false, false };
    std::unique_ptr<PdfGUI> page;
    std::unique_ptr<tab_test::TabHost> host;
    std::string errors;
};

} // namespace

TEST_F(ReaderWindowCheck, IdOfTheRootWindowIsNeverEmbedded)
{
    openTabWithIdFile(GDK_WINDOW_XID(gdk_get_default_root_window()));

    expectRefusedThenOwnReaderEmbedded();
    EXPECT_EQ(errors.find("CRITICAL"), std::string::npos) << errors;
}

TEST_F(ReaderWindowCheck, IdOfAStrangersPlainWindowIsNeverEmbedded)
{
    tab_test::StrangerWindow stranger;
    ASSERT_NE(stranger.id(), 0ul) << "no second connection to the X server";
    openTabWithIdFile(stranger.id());

    expectRefusedThenOwnReaderEmbedded();
    EXPECT_TRUE(stranger.stillTopLevel()) << "the stranger's window was taken into the page";
}

TEST_F(ReaderWindowCheck, RunningReadersWindowIsEmbedded)
{
    ChildProcess reader({ QOPDFREADER_BIN, "-p", sandbox.pipePath(), "-w", "qopdf_dorovozez", "-c",
        sandbox.idFilePath() });
    ASSERT_TRUE(reader.waitForOutput("qopdfreader: window ")) << reader.output();
    const int window = std::stoi(sandbox.readFile(idFile));
    openTabWithIdFile(static_cast<unsigned long>(window));

    EXPECT_TRUE(testing_harness::runMainLoopUntil([&] { return readerEmbedded(); }, patienceMs));
    EXPECT_EQ(page->readerWindowId(), window);
}
