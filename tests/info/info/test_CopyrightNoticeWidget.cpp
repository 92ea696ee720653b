#include "info/CopyrightNoticeWidget.h"

#include "InfoTestSupport.h"
#include "harness/MainLoop.h"
#include "harness/SandboxRoot.h"
#include "harness/XInput.h"

#include <qeltoolkit/QelGeneralMM.h>
#include <qeltoolkit/QelWindowMM.h>

#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <gtkmm/scrollbar.h>

#include <clocale>
#include <map>
#include <ostream>
#include <set>
#include <string>

using dorovozez::CopyrightNoticeWidget;
using info_test::bufferText;
using info_test::sameText;

namespace {

// Paths as seen inside the sandbox; sandbox.path turns them into real paths for direct file calls.
const char* const docDir = "/usr/share/doc";
const char* const commonDir = "/usr/share/common-licenses";

std::string heading(const std::string& package)
{
    // The exact heading the widget writes before each package: heading("both") gives a blank line,
    // the heading line, then another blank line.
    return "\nCopyright file for: " + package + "\n\n";
}

} // namespace

class CopyrightViewer : public testing::Test {
protected:
    void SetUp() override
    {
        sandbox.installData();
        sandbox.writeFile("/usr/share/dorovozez/files/copyright_notice_p1", "Notice one\n");
        sandbox.writeFile("/usr/share/dorovozez/files/copyright_notice_p2", "Notice two\n");
        // The third notice has no final newline, and the expected texts end with it exactly as
        // written, so nothing is appended after a file.
        sandbox.writeFile("/usr/share/dorovozez/files/copyright_notice_p3", "Notice three");
        // Both directories exist but are empty, so a test that writes no packages gets only the
        // notices. MissingSourcesAddNothing removes the second directory.
        sandbox.makeDirectory(docDir);
        sandbox.makeDirectory(commonDir);
    }

    // The text a directory of packages contributes: for each entry in the
    // directory's own order, what `contributions` says (no entry: nothing).
    std::string expectedFor(
        const std::string& dir, const std::map<std::string, std::string>& contributions) const
    {
        std::string text;
        // Names missing from contributions, such as plain files, FIFOs or dangling links, add
        // nothing, so only real packages need an entry.
        for (const std::string& name : info_test::directoryOrder(sandbox.path(dir))) {
            auto found = contributions.find(name);
            if (found != contributions.end())
                text += found->second;
        }
        return text;
    }

    testing_harness::SandboxRoot sandbox;
    // Both flags are false. The InfoGUI tests show that a first flag of true makes methods print
    // traces, so this context keeps output quiet.
    QelK::QelGeneralMM context { false, false };
};

TEST_F(CopyrightViewer, NoticesAndPackagesComeInTheirOrderWithOnlyTheirFirstLicence)
{
    // A package with two licence files gives only the first name's.
    sandbox.writeFile("/usr/share/doc/both/COPYING", "copying of both\n");
    // The LICENSE text is absent from the expected text, which shows that COPYING is tried first.
    sandbox.writeFile("/usr/share/doc/both/LICENSE", "licence of both\n");
    // Debian's own name is not among the licence names: heading only.
    sandbox.writeFile("/usr/share/doc/none/copyright", "debian copyright\n");
    // No final newline here: the next heading begins with a newline of its own, so the packages
    // still part.
    sandbox.writeFile("/usr/share/doc/multi/COPYING", "line 1\nline 2\nno newline at the end");
    // Plain files and entries that are no directory contribute nothing.
    sandbox.writeFile("/usr/share/doc/README.plain", "not a package\n");
    info_test::makeSymlink("/nowhere/at/all", sandbox.path("/usr/share/doc/dangling"));
    info_test::makeFifo(sandbox.path("/usr/share/doc/pipe"));
    // A licence that is a FIFO nobody writes to: chosen, as it exists, but
    // reading it must not wait; the package keeps its heading only.
    sandbox.makeDirectory("/usr/share/doc/fifo-licence");
    info_test::makeFifo(sandbox.path("/usr/share/doc/fifo-licence/COPYING"));
    sandbox.writeFile("/usr/share/doc/fifo-licence/LICENSE", "never read\n");
    // A dangling licence link does not exist; the next name is used.
    sandbox.makeDirectory("/usr/share/doc/dangling-copying");
    info_test::makeSymlink(
        "/nowhere/COPYING", sandbox.path("/usr/share/doc/dangling-copying/COPYING"));
    sandbox.writeFile("/usr/share/doc/dangling-copying/LICENSE", "licence after a dangling link\n");
    // A licence name that is a directory is no text.
    sandbox.makeDirectory("/usr/share/doc/dir-copying/COPYING");
    // Debian links the documentation of some packages to another's.
    sandbox.writeFile("/opt/elsewhere/COPYING", "linked copying\n");
    // The target is a real path inside the sandbox, so the link resolves to the COPYING written
    // there.
    info_test::makeSymlink(sandbox.path("/opt/elsewhere"), sandbox.path("/usr/share/doc/linked"));

    // Plain files directly in the common-licence directory are not packages; only the generic
    // directory below contributes.
    sandbox.writeFile("/usr/share/common-licenses/GPL-3", "plain licence text\n");
    sandbox.writeFile("/usr/share/common-licenses/Apache-2.0", "plain licence text\n");
    // generic_MIT is one of the licence names tried, as the next test's list shows.
    sandbox.writeFile("/usr/share/common-licenses/generic/generic_MIT", "MIT text\n");

    CopyrightNoticeWidget viewer(&context, 1);
    // loadNotices returns only after the whole load, so isLoading is already false.
    viewer.loadNotices();
    EXPECT_FALSE(viewer.isLoading());

    // expectedFor is called once per directory because each directory keeps its own entry order.
    const std::string expected = "Notice one\n"
        + expectedFor(docDir,
            {
                { "both", heading("both") + "copying of both\n" },
                { "none", heading("none") },
                { "multi", heading("multi") + "line 1\nline 2\nno newline at the end" },
                { "fifo-licence", heading("fifo-licence") },
                { "dangling-copying",
                    heading("dangling-copying") + "licence after a dangling link\n" },
                { "dir-copying", heading("dir-copying") },
                { "linked", heading("linked") + "linked copying\n" },
            })
        + "Notice two\n"
        + expectedFor(commonDir, { { "generic", heading("generic") + "MIT text\n" } })
        + "Notice three";
    EXPECT_TRUE(sameText(bufferText(viewer.getTextBuffer()), expected));
}

TEST_F(CopyrightViewer, FirstExistingLicenceNameWinsInTheFixedOrder)
{
    // The names in the order the widget tries them. Each file's text names both the file and the
    // package, so the buffer shows which file was read.
    const char* const names[] = { "COPYING", "COPYING.LIB", "COPYING.MIT", "COPYING.LESSER",
        "License.txt", "LICENSE", "generic_MIT", "generic_LGPLv2.1" };
    const int count = sizeof(names) / sizeof(names[0]);
    // Package k holds the names from k on, so name k must win.
    std::map<std::string, std::string> contributions;
    for (int k = 0; k < count; ++k) {
        const std::string package = "pkg" + std::to_string(k);
        // For example, pkg5 gets LICENSE, generic_MIT and generic_LGPLv2.1 and must show "LICENSE
        // of pkg5"; pkg0 gets all eight names.
        for (int n = k; n < count; ++n)
            sandbox.writeFile(std::string(docDir) + "/" + package + "/" + names[n],
                std::string(names[n]) + " of " + package + "\n");
        contributions[package] = heading(package) + names[k] + " of " + package + "\n";
    }

    CopyrightNoticeWidget viewer(&context, 1);
    viewer.loadNotices();
    EXPECT_TRUE(sameText(bufferText(viewer.getTextBuffer()),
        "Notice one\n" + expectedFor(docDir, contributions) + "Notice two\nNotice three"));
}

TEST_F(CopyrightViewer, MissingSourcesAddNothing)
{
    // An empty second notice, a missing third notice and a missing common-licence directory each
    // add nothing, with no error text.
    sandbox.writeFile("/usr/share/dorovozez/files/copyright_notice_p2", "");
    g_remove(sandbox.path("/usr/share/dorovozez/files/copyright_notice_p3").c_str());
    g_rmdir(sandbox.path(commonDir).c_str());
    sandbox.writeFile("/usr/share/doc/only/COPYING.LESSER", "lesser\n");

    CopyrightNoticeWidget viewer(&context, 1);
    viewer.loadNotices();
    EXPECT_TRUE(sameText(
        bufferText(viewer.getTextBuffer()), "Notice one\n" + heading("only") + "lesser\n"));
}

TEST_F(CopyrightViewer, NullInputsAddNothingButAGivenHeading)
{
    CopyrightNoticeWidget viewer(&context, 1);
    viewer.insertText(nullptr);
    viewer.insertConfigurableText(nullptr);
    viewer.insertCommonText(nullptr);
    // copyFileToTextBuf writes the heading before reading, so a null path or a missing file still
    // leaves the package's heading.
    viewer.copyFileToTextBuf(nullptr, "pkg");
    viewer.copyFileToTextBuf(sandbox.path("/no/such/file").c_str(), "gone");
    EXPECT_TRUE(sameText(bufferText(viewer.getTextBuffer()), heading("pkg") + heading("gone")));
}

TEST_F(CopyrightViewer, LineWithANulByteIsLeftOutAndTheRestKept)
{
    // The explicit length 22 keeps the NUL byte and what follows it; without it the literal would
    // end after "with". Only the line holding the NUL is dropped.
    sandbox.writeFile("/usr/share/doc/nul/COPYING", std::string("before\nwith\0nul\nafter\n", 22));
    CopyrightNoticeWidget viewer(&context, 1);
    viewer.copyFileToTextBuf(sandbox.path("/usr/share/doc/nul/COPYING").c_str(), "nul");
    EXPECT_TRUE(sameText(bufferText(viewer.getTextBuffer()), heading("nul") + "before\nafter\n"));
}

// Lines are converted from the locale's character set one by one.
class CopyrightViewerInUtf8Locale : public CopyrightViewer {
protected:
    void SetUp() override
    {
        CopyrightViewer::SetUp();
        // setlocale returns a pointer that a later call may overwrite, so the name is copied into
        // a string before the locale changes.
        saved = std::setlocale(LC_ALL, nullptr);
        if (std::setlocale(LC_ALL, "C.UTF-8") == nullptr)
            GTEST_SKIP() << "the C.UTF-8 locale is not available";
    }
    void TearDown() override { std::setlocale(LC_ALL, saved.c_str()); }

    std::string saved;
};

TEST_F(CopyrightViewerInUtf8Locale, LineThatDoesNotConvertIsLeftOutAndLongLinesStayWhole)
{
    // Two-byte characters from an odd offset on: any cut of the line into
    // pieces of under a thousand bytes falls inside one of them.
    std::string longLine = "a";
    for (int i = 0; i < 1500; ++i)
        longLine += "\xC3\xA9"; // é
    // The line is 1 + 3000 bytes plus its newline, far past a thousand bytes, and it must come out
    // in one piece.
    longLine += "\n";
    // The second line is dropped whole; the lines before and after it still arrive, so one bad
    // line does not end the file.
    sandbox.writeFile("/usr/share/doc/mixed/COPYING",
        "first line\n\xFF\xFE not text in any locale\n" + longLine + "Jürgen Müller\n");

    CopyrightNoticeWidget viewer(&context, 1);
    viewer.copyFileToTextBuf(sandbox.path("/usr/share/doc/mixed/COPYING").c_str(), "mixed");
    EXPECT_TRUE(sameText(bufferText(viewer.getTextBuffer()),
        heading("mixed") + "first line\n" + longLine + "Jürgen Müller\n"));
}

// A parent window's position and size, and the screen origin the viewer must get over that parent.
struct Placement {
    const char* name;
    int parentX, parentY, parentWidth, parentHeight;
    int expectedX, expectedY;
};

// gtest prints a parameter through this function, so failures name the case instead of dumping the
// struct's bytes.
void PrintTo(const Placement& placement, std::ostream* out) { *out << placement.name; }

class CopyrightViewerPlacement : public CopyrightViewer,
                                 public testing::WithParamInterface<Placement> { };

TEST_P(CopyrightViewerPlacement, ViewerIsCentredAcrossAndTwoHundredBelowTheParentsMiddle)
{
    const Placement& p = GetParam();
    QelK::QelWindowMM parent(&context, p.parentWidth, p.parentHeight);
    parent.move(p.parentX, p.parentY);
    // The parent is mapped first, so its position and size are the ones the viewer is placed
    // against.
    ASSERT_TRUE(info_test::showAndWait(parent));

    CopyrightNoticeWidget viewer(&context, 1);
    viewer.setParentWindow(&parent);
    EXPECT_EQ(viewer.get_transient_for(), &parent);
    ASSERT_TRUE(info_test::showAndWait(viewer));
    int x = -1, y = -1;
    // The origin of the viewer's own GdkWindow in root-window coordinates.
    gdk_window_get_origin(GTK_WIDGET(viewer.gobj())->window, &x, &y);
    EXPECT_EQ(x, p.expectedX);
    EXPECT_EQ(y, p.expectedY);
    int width = 0, height = 0;
    // The viewer is 400 by 400 whatever the parent's size; that 400 appears in each expected
    // offset.
    viewer.get_size(width, height);
    EXPECT_EQ(width, 400);
    EXPECT_EQ(height, 400);
}

// TallParentAtOrigin: (500 - 400) / 2 = 50 across and (800 - 400) / 2 + 200 = 400 down.
// MainWindowSized: (720 - 400) / 2 = 160 across and (736 - 400) / 2 + 200 = 368 down.
INSTANTIATE_TEST_SUITE_P(Parents, CopyrightViewerPlacement,
    testing::Values(Placement { "TallParentAtOrigin", 0, 0, 500, 800, 50, 400 },
        Placement { "MainWindowSized", 0, 0, 720, 736, 160, 368 },
        // (600 - 400) / 2 = 100 across; (500 - 400) / 2 + 200 = 250 down.
        Placement { "OffsetParent", 100, 80, 600, 500, 200, 330 },
        // Integer halves: (501 - 400) / 2 = 50.
        Placement { "OddWidth", 10, 0, 501, 401, 60, 200 }),
    [](const testing::TestParamInfo<Placement>& info) { return std::string(info.param.name); });

TEST_F(CopyrightViewer, WithoutParentSetPositionLeavesTheWindowWhereItIs)
{
    CopyrightNoticeWidget viewer(&context, 1);
    viewer.move(123, 45);
    // With no parent set, setPosition has nothing to centre on, so the earlier move stands.
    viewer.setPosition();
    ASSERT_TRUE(info_test::showAndWait(viewer));
    int x = -1, y = -1;
    gdk_window_get_origin(GTK_WIDGET(viewer.gobj())->window, &x, &y);
    EXPECT_EQ(x, 123);
    EXPECT_EQ(y, 45);
}

class CopyrightViewerFont : public CopyrightViewer, public testing::WithParamInterface<int> { };

TEST_P(CopyrightViewerFont, TextUsesTheTerminalMonoFontAtTheGivenSize)
{
    const int size = GetParam();
    // The third argument is the point size of the text.
    CopyrightNoticeWidget viewer(&context, 1, size);
    ASSERT_TRUE(info_test::showAndWait(viewer));
    const Pango::FontDescription font = viewer.getTextView().get_style()->get_font();
    EXPECT_EQ(font.get_family(), "VQel Mono 3x4");
    // Pango stores sizes in PANGO_SCALE units of a point, so a size of 11 expects 11 * 1024.
    EXPECT_EQ(font.get_size(), size * PANGO_SCALE);
    // A relative size means points, not device pixels.
    EXPECT_FALSE(font.get_size_is_absolute());
}

INSTANTIATE_TEST_SUITE_P(Sizes, CopyrightViewerFont, testing::Values(6, 11, 18));

TEST_F(CopyrightViewer, DefaultTextSizeIsSix)
{
    CopyrightNoticeWidget viewer(&context, 1);
    ASSERT_TRUE(info_test::showAndWait(viewer));
    // Without the third argument, the font string ends in size 6.
    EXPECT_EQ(viewer.getTextView().get_style()->get_font().to_string(), "VQel Mono 3x4 6");
}

TEST_F(CopyrightViewer, DisabledViewerLaysOutNothing)
{
    // A second argument of 0 builds the window without its contents: no child, an unparented OK
    // button, and no modality.
    CopyrightNoticeWidget viewer(&context, 0);
    EXPECT_EQ(viewer.get_child(), nullptr);
    EXPECT_EQ(viewer.getOkButton().get_parent(), nullptr);
    EXPECT_FALSE(viewer.get_modal());
}

TEST_F(CopyrightViewer, LayoutTitleAndOkButtonThatHidesButKeepsTheText)
{
    CopyrightNoticeWidget viewer(&context, 1);
    EXPECT_EQ(viewer.get_title(), "dorovozez_numpad");
    EXPECT_TRUE(viewer.get_modal());
    viewer.insertText("kept\n");
    ASSERT_TRUE(info_test::showAndWait(viewer));

    const Gtk::Allocation ok = viewer.getOkButton().get_allocation();
    // The OK button's corner at 328,328 plus its width of 48 ends at 376, the scrolled text's
    // width, and its top at 328 equals the text's height. So the text fills the area to the left
    // of and above the button.
    EXPECT_EQ(ok.get_x(), 328);
    EXPECT_EQ(ok.get_y(), 328);
    EXPECT_EQ(ok.get_width(), 48);
    const Gtk::Allocation text = viewer.getScrolledWindow().get_allocation();
    EXPECT_EQ(text.get_x(), 0);
    EXPECT_EQ(text.get_y(), 0);
    EXPECT_EQ(text.get_width(), 376);
    EXPECT_EQ(text.get_height(), 328);

    // OK hides the window but leaves the buffer as it was; calling the handler directly with null
    // does the same.
    testing_harness::clickWidget(viewer.getOkButton());
    EXPECT_FALSE(viewer.is_visible());
    EXPECT_TRUE(sameText(bufferText(viewer.getTextBuffer()), "kept\n"));
    viewer.btn_clicked(nullptr);
    EXPECT_TRUE(sameText(bufferText(viewer.getTextBuffer()), "kept\n"));
}

TEST_F(CopyrightViewer, WhileLoadingItIsPaintedScrolledAndClosedAndTapsKeepTheOrder)
{
    // Enough text that loading takes many main loop passes.
    std::string licence;
    // 400 packages of 80 lines each make the load last long enough for three timer firings.
    for (int line = 0; line < 80; ++line)
        licence += "Permission is hereby granted, line " + std::to_string(line) + "\n";
    std::map<std::string, std::string> contributions;
    for (int k = 0; k < 400; ++k) {
        const std::string package = "package-" + std::to_string(k);
        sandbox.writeFile(std::string(docDir) + "/" + package + "/COPYING", licence);
        contributions[package] = heading(package) + licence;
    }

    QelK::QelWindowMM parent(&context, 500, 800);
    parent.move(0, 0);
    ASSERT_TRUE(info_test::showAndWait(parent));
    CopyrightNoticeWidget viewer(&context, 1);
    viewer.setParentWindow(&parent);
    ASSERT_TRUE(info_test::showAndWait(viewer));

    // Shared with the capture-free timeout callback through its gpointer, since a C callback
    // cannot capture. It lives on this stack for the whole load.
    struct Observed {
        CopyrightNoticeWidget* viewer;
        int step = 0;
        int charsAtFirstStep = 0;
        bool textShownWhileLoading = false;
        bool tappedWhileLoading = false;
        double scrolledTo = 0;
        bool scrolledWhileLoading = false;
        bool hiddenWhileLoading = false;
    } observed { &viewer };

    // Each step waits for a pass of the main loop inside the load.
    const guint source = g_timeout_add(
        30,
        [](gpointer data) -> gboolean {
            auto* o = static_cast<Observed*>(data);
            CopyrightNoticeWidget& v = *o->viewer;
            // Nothing is done until the load has put text into the buffer.
            if (!v.isLoading() || v.getTextBuffer()->get_char_count() == 0)
                return TRUE;
            // A page down needs more text than one page; on a slow machine
            // the load may not have got that far yet.
            Gtk::Adjustment* scroll = v.getScrolledWindow().get_vadjustment();
            if (o->step == 1 && scroll->get_upper() <= scroll->get_page_size())
                return TRUE;
            // step++ advances only when a case runs, so each of the three steps gets its own
            // firing. After case 2, step is 3.
            switch (o->step++) {
            case 0:
                o->charsAtFirstStep = v.getTextBuffer()->get_char_count();
                // More than one colour in the text view means text was drawn, not just the
                // background.
                o->textShownWhileLoading = info_test::distinctColours(v.getTextView()) > 1;
                // Taps into the text put the cursor there.
                testing_harness::clickWidgetAt(v.getTextView(), 40, 20);
                testing_harness::clickWidgetAt(v.getTextView(), 100, 60);
                o->tappedWhileLoading = v.isLoading();
                break;
            case 1: {
                Gtk::Scrollbar& bar = *v.getScrolledWindow().get_vscrollbar();
                const Gtk::Allocation a = bar.get_allocation();
                // In the trough below the slider: a page down.
                testing_harness::clickWidgetAt(bar, a.get_width() / 2, a.get_height() - 25);
                break;
            }
            case 2:
                // Read a turn later: the press may reach the bar late.
                o->scrolledTo = scroll->get_value();
                o->scrolledWhileLoading = v.isLoading();
                testing_harness::clickWidget(v.getOkButton());
                // Hidden while still loading: the OK click takes effect even though the load has
                // not ended.
                o->hiddenWhileLoading = v.isLoading() && !v.is_visible();
                return FALSE;
            }
            return TRUE;
        },
        &observed);

    viewer.loadNotices();
    // If not all steps ran, the source is still attached and points at observed on this stack, so
    // it is removed before observed goes away. After step 3 it has already removed itself.
    if (observed.step < 3)
        g_source_remove(source);

    EXPECT_EQ(observed.step, 3) << "the load ended before every step had its turn";
    // The buffer grew after the first step, so that step ran in the middle of the load.
    EXPECT_LT(observed.charsAtFirstStep, viewer.getTextBuffer()->get_char_count());
    EXPECT_TRUE(observed.textShownWhileLoading) << "the text view showed no text during the load";
    EXPECT_TRUE(observed.tappedWhileLoading);
    EXPECT_TRUE(observed.scrolledWhileLoading);
    EXPECT_GT(observed.scrolledTo, 0.0);
    EXPECT_TRUE(observed.hiddenWhileLoading);
    EXPECT_FALSE(viewer.is_visible());
    // Taps, scrolling and hiding during the load leave the text complete and in order.
    EXPECT_TRUE(sameText(bufferText(viewer.getTextBuffer()),
        "Notice one\n" + expectedFor(docDir, contributions) + "Notice two\nNotice three"));
}
