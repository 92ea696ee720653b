/*
 * Drives QelNoteBookMM through real pointer input and screen reads: a page area on the left and a
 * column of square tabs on the right, with a scroll tab in the last slot when there are more tabs
 * than slots. The NoteBook fixture builds numbered Gtk::Fixed pages and writes one icon file per
 * tab. It hands raw tables of widgets, icon paths and drawables to the constructor, and it records
 * every page-changed index in `changes`. Helpers tap a slot at its centre or scroll the column
 * until a tab shows. Tests then check geometry, the current index, which pages are visible and
 * mapped, or pixel colours. Two tests build notebooks without the fixture to cover null tables and
 * page lifetimes.
 */
#include "qeltoolkit/QelGeneralMM.h"
#include "qeltoolkit/QelNoteBookMM.h"
#include "qeltoolkit/QelWindowMM.h"

#include "XpmFixture.h"
#include "harness/SandboxRoot.h"
#include "harness/ScreenPixels.h"
#include "harness/Screenshot.h"
#include "harness/XInput.h"

#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/fixed.h>
#include <gtkmm/label.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using QelK::QelNoteBookMM;
using testing_harness::colourName;
using testing_harness::screenPixel;

namespace {

// Side of one tab slot. Slots stack down the column, so slot n spans n * Tab to (n + 1) * Tab, and
// tests aim at Tab / 2 inside a slot.
constexpr int Tab = QelNoteBookMM::TabSize;
// The main window's arguments.
constexpr int Visible = 7;
constexpr int Width = 624;
constexpr int Height = 64;
// Width the page area should get inside the 612-pixel window; the tab column starts at this x.
constexpr int PageAreaWidth = 516;

// A page as the program builds them: a Gtk::Fixed without a window, with a
// child to see whether the page was shown with its children.
struct TestPage {
    explicit TestPage(int index)
        : label("page " + std::to_string(index))
    {
        // The label is the child whose visibility tells whether showing the page also showed its
        // children.
        page.put(label, 20, 20);
        page.set_size_request(480, 672);
    }
    Gtk::Fixed page;
    Gtk::Label label;
};

} // namespace

class NoteBook : public testing::Test {
protected:
    // Builds a notebook of `count` tabs and waits until it is on screen. Call it once per test,
    // since every vector here only grows. `pages` keeps each TestPage at a fixed address,
    // `pageWidgets` holds the raw GtkWidget pointers the constructor takes, and each icon is
    // written 40 x 40 with a 2-pixel frame in the tab's own colour.
    void build(int count, bool withIcons = true)
    {
        for (int i = 0; i < count; ++i) {
            pages.push_back(std::make_unique<TestPage>(i));
            pageWidgets.push_back(GTK_WIDGET(pages.back()->page.gobj()));
            iconPaths.push_back(images.write("icon" + std::to_string(i), 40, 40, iconColour(i), 2));
        }
        // The c_str pointers are taken only after every path is in iconPaths, since growing that
        // vector could move the strings and leave earlier pointers dangling.
        for (const std::string& path : iconPaths)
            icons.push_back(path.c_str());
        // Every tab gets a null drawable except tab 1, which gets drawableForTab1; that stays null
        // unless a test sets it before build.
        drawables.assign(static_cast<size_t>(count), nullptr);
        if (count > 1)
            drawables[1] = drawableForTab1;
        // The tables are passed by their data pointers, so these vectors must not change while the
        // notebook lives. A null icon table is passed when withIcons is false.
        notebook = std::make_unique<QelNoteBookMM>(&context, pageWidgets.data(),
            withIcons ? icons.data() : nullptr, drawables.data(), count, Visible, Width, Height);
        // Records each reported index in order, so tests can compare `changes` with the taps they
        // made.
        notebook->signal_page_changed().connect([this](int index) { changes.push_back(index); });
        window.add(*notebook);
        window.show_all();
        // The pointer helpers and pixel reads need the notebook mapped.
        ASSERT_TRUE(testing_harness::waitUntilMapped(*notebook));
    }

    // Gives each tab its own colour: index 0 is 0x204000 and index 3 is 0x204030, so a pixel read
    // tells which tab's icon is in a slot.
    static unsigned iconColour(int index) { return 0x204000u + unsigned(index) * 0x10u; }

    void tapSlot(int slot)
    {
        // Clicks the centre of a slot: x is mid-column and y is mid-slot, so slot 2 is hit at 2 *
        // Tab + Tab / 2.
        testing_harness::clickWidgetAt(notebook->get_tab_column(), Tab / 2, slot * Tab + Tab / 2);
    }

    // Taps the scroll tab until the tab shows, then taps the tab.
    void tapTab(int index)
    {
        // Four rounds is only a bound. With nine tabs and seven slots, the first view shows tabs 0
        // to 5, and one scroll tap shows 6 to 8.
        for (int turns = 0; turns < 4; ++turns) {
            for (int slot = 0; slot < Visible; ++slot) {
                if (notebook->get_tab_in_slot(slot) == index) {
                    tapSlot(slot);
                    return;
                }
            }
            // A tab missing from the column can only be reached if a scroll tab exists; it sits in
            // the last slot.
            ASSERT_TRUE(notebook->has_scroll_tab()) << "tab " << index << " is not in the column";
            tapSlot(Visible - 1);
        }
        FAIL() << "tab " << index << " never came into the column";
    }

    // Exactly the page of `index` is on screen.
    void expectOnlyPageShown(int index)
    {
        // Checks both visibility and mapping, so a page that is visible but not on screen, or
        // mapped while hidden, fails.
        for (size_t i = 0; i < pages.size(); ++i) {
            SCOPED_TRACE("page " + std::to_string(i));
            EXPECT_EQ(pages[i]->page.is_visible(), int(i) == index);
            EXPECT_EQ(pages[i]->page.is_mapped(), int(i) == index);
        }
    }

    // Writes the image files the tests load and returns their paths.
    qelk_test::XpmFixture images;
    QelK::QelGeneralMM context { false, false };
    // Its 612 x 736 size is the geometry the first test expects the notebook to fill.
    QelK::QelWindowMM window { &context, 612, 736 };
    std::vector<std::unique_ptr<TestPage>> pages;
    std::vector<GtkWidget*> pageWidgets;
    std::vector<std::string> iconPaths;
    std::vector<const char*> icons;
    std::vector<GdkDrawable*> drawables;
    GdkDrawable* drawableForTab1 = nullptr;
    // Declared after the pages, icon strings and drawable table, so it is destroyed before any of
    // them.
    std::unique_ptr<QelNoteBookMM> notebook;
    std::vector<int> changes;
};

TEST_F(NoteBook, MainWindowArgumentsGiveTheAgreedGeometry)
{
    // Eight tabs, one more than the slots, so the column carries a scroll tab.
    build(8);
    const Gtk::Allocation all = notebook->get_allocation();
    EXPECT_EQ(all.get_width(), 612);
    EXPECT_EQ(all.get_height(), 736);
    EXPECT_EQ(notebook->get_visible_slots(), 7);

    const Gtk::Allocation area = notebook->get_page_area().get_allocation();
    // The page area starts at the notebook's own origin and takes PageAreaWidth and the full
    // height; the tab column takes the strip to its right.
    EXPECT_EQ(area.get_x() - all.get_x(), 0);
    EXPECT_EQ(area.get_y() - all.get_y(), 0);
    EXPECT_EQ(area.get_width(), PageAreaWidth);
    EXPECT_EQ(area.get_height(), 736);

    const Gtk::Allocation column = notebook->get_tab_column().get_allocation();
    EXPECT_EQ(column.get_x() - all.get_x(), PageAreaWidth);
    EXPECT_EQ(column.get_width(), Tab);
    EXPECT_EQ(column.get_height(), 736);

    // Pages sit at the page area's top-left.
    const Gtk::Allocation page = pages[0]->page.get_allocation();
    EXPECT_EQ(page.get_x(), 0);
    EXPECT_EQ(page.get_y(), 0);
}

TEST_F(NoteBook, TappingATabShowsOnlyItsPageAndReportsItsIndex)
{
    build(7);
    expectOnlyPageShown(0);
    EXPECT_FALSE(notebook->has_scroll_tab()) << "seven tabs fit the seven slots";
    // Each index differs from the one before, so every tap is a change. With seven tabs and no
    // scroll tab, slot n holds tab n.
    for (int index : { 3, 6, 0, 5 }) {
        SCOPED_TRACE(index);
        tapSlot(index);
        EXPECT_EQ(notebook->get_currrent(), index);
        ASSERT_FALSE(changes.empty());
        EXPECT_EQ(changes.back(), index);
        expectOnlyPageShown(index);
    }
    EXPECT_EQ(changes, (std::vector<int> { 3, 6, 0, 5 }));
}

TEST_F(NoteBook, TappingTheCurrentTabOrBelowTheTabsChangesNothing)
{
    build(7);
    // Tab 0 is already current, so this tap reports nothing.
    tapSlot(0);
    // Aims 30 pixels into the space below the seventh slot, where there is no tab.
    testing_harness::clickWidgetAt(notebook->get_tab_column(), Tab / 2, 7 * Tab + 30);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(notebook->get_currrent(), 0);
    expectOnlyPageShown(0);
}

TEST_F(NoteBook, PressOnOneTabAndReleaseOnAnotherIsNoTap)
{
    build(7);
    // Pressed in slot 2 and released in slot 4; neither tab may take the tap.
    testing_harness::pressWidgetAt(notebook->get_tab_column(), Tab / 2, 2 * Tab + 40);
    testing_harness::movePointerTo(notebook->get_tab_column(), Tab / 2, 4 * Tab + 40);
    testing_harness::releasePointer();
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(notebook->get_currrent(), 0);
}

class NoteBookTabCount : public NoteBook, public testing::WithParamInterface<int> { };

TEST_P(NoteBookTabCount, EveryTabCanBeReachedByTouch)
{
    const int count = GetParam();
    build(count);
    // Seven tabs fit the seven slots; eight or nine need the scroll tab.
    EXPECT_EQ(notebook->has_scroll_tab(), count > Visible);
    // Last to first, so that every tab is a change.
    for (int index = count - 1; index >= 0; --index) {
        SCOPED_TRACE(index);
        tapTab(index);
        EXPECT_EQ(notebook->get_currrent(), index);
        ASSERT_FALSE(changes.empty());
        EXPECT_EQ(changes.back(), index);
        expectOnlyPageShown(index);
    }
    // One change per tab: the first tap leaves tab 0 and the last returns to it.
    EXPECT_EQ(int(changes.size()), count);
}

// Names the cases 7Tabs, 8Tabs and 9Tabs.
INSTANTIATE_TEST_SUITE_P(Counts, NoteBookTabCount, testing::Values(7, 8, 9),
    [](const testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "Tabs"; });

TEST_F(NoteBook, ScrollTabPagesTheColumnAndComesBackToTheFirstTabs)
{
    build(9);
    std::vector<int> first;
    for (int slot = 0; slot < Visible; ++slot)
        first.push_back(notebook->get_tab_in_slot(slot));
    // Six tabs, then the scroll tab, which reads as -1.
    EXPECT_EQ(first, (std::vector<int> { 0, 1, 2, 3, 4, 5, -1 }));

    tapSlot(Visible - 1);
    std::vector<int> second;
    for (int slot = 0; slot < Visible; ++slot)
        second.push_back(notebook->get_tab_in_slot(slot));
    // The second view holds the last three tabs. The scroll tab stays in the last slot and the
    // slots between are empty.
    EXPECT_EQ(second, (std::vector<int> { 6, 7, 8, -1, -1, -1, -1 }));
    EXPECT_TRUE(changes.empty()) << "scrolling the column is no page change";
    expectOnlyPageShown(0);

    // The scroll tab on the last view wraps back to the first view.
    tapSlot(Visible - 1);
    EXPECT_EQ(notebook->get_tab_in_slot(0), 0);
}

TEST_F(NoteBook, ScrollTabPointsDownWhileMoreTabsFollowAndUpOnTheLast)
{
    // With eight tabs the second view is the last one, so one scroll tap turns the chevron.
    build(8);
    Gtk::Widget& column = notebook->get_tab_column();
    // Top edge of the last slot, where the scroll tab sits.
    const int top = (Visible - 1) * Tab;
    // The chevron's point: low when pointing down, high when pointing up.
    EXPECT_EQ(colourName(screenPixel(column, 50, top + 50)), "#FFFFFF");
    EXPECT_NE(colourName(screenPixel(column, 50, top + 30)), "#FFFFFF");
    tapSlot(Visible - 1);
    EXPECT_NE(colourName(screenPixel(column, 50, top + 50)), "#FFFFFF");
    EXPECT_EQ(colourName(screenPixel(column, 50, top + 30)), "#FFFFFF");
}

TEST_F(NoteBook, SetCurrentShowsThePageWithoutReportingIt)
{
    build(9);
    // Tab 8 is only in the second view, so set_current also scrolls the column there.
    notebook->set_current(8);
    EXPECT_EQ(notebook->get_currrent(), 8);
    expectOnlyPageShown(8);
    EXPECT_EQ(notebook->get_tab_in_slot(2), 8) << "the current tab comes into the column";
    EXPECT_TRUE(changes.empty());

    notebook->set_current(9);
    notebook->set_current(-1);
    EXPECT_EQ(notebook->get_currrent(), 8) << "out-of-range indices are ignored";

    // The column still shows the second view, whose first slot holds tab 6.
    tapSlot(0);
    EXPECT_EQ(changes, std::vector<int> { 6 });
}

TEST_F(NoteBook, ShowAllLeavesOtherPagesHiddenAndShowsANewPageWithItsChildren)
{
    build(8);
    // A second show_all must not reveal the hidden pages or their children.
    window.show_all();
    testing_harness::settle();
    expectOnlyPageShown(0);
    EXPECT_TRUE(pages[0]->label.is_visible());
    // Page 3 was never shown, so its label has not been shown either.
    EXPECT_FALSE(pages[3]->label.is_visible());

    tapSlot(3);
    EXPECT_TRUE(pages[3]->label.is_mapped()) << "first showing brings the page's children";

    // A child the page hid itself stays hidden when the page comes back.
    pages[3]->label.hide();
    tapSlot(1);
    tapSlot(3);
    EXPECT_TRUE(pages[3]->page.is_mapped());
    EXPECT_FALSE(pages[3]->label.is_visible());
}

TEST_F(NoteBook, BackgroundImageLiesBehindThePagesAtItsOffset)
{
    build(7);
    // The 504 x 684 image at offset 12, 52 ends at 516 x 736, the page area's right and bottom
    // edges, so pixel 515, 735 is its last one.
    GdkPixmap* background = context.create_pixmap(images.write("background", 504, 684, 0x3050a0));
    ASSERT_NE(background, nullptr);
    notebook->providePixmap(background, 12, 52);

    Gtk::Widget& area = notebook->get_page_area();
    EXPECT_EQ(colourName(screenPixel(area, 12, 52)), "#3050A0");
    EXPECT_EQ(colourName(screenPixel(area, 515, 735)), "#3050A0");
    // One pixel left of, or above, the offset shows the page area's black.
    EXPECT_EQ(colourName(screenPixel(area, 11, 52)), "#000000");
    EXPECT_EQ(colourName(screenPixel(area, 12, 51)), "#000000");
}

TEST_F(NoteBook, IconsSitCentredInTheirSlotsAndTheSelectedTabStandsOut)
{
    build(7);
    Gtk::Widget& column = notebook->get_tab_column();
    for (int slot = 0; slot < Visible; ++slot) {
        SCOPED_TRACE(slot);
        // The 40 x 40 icon has a 2-pixel transparent frame: 36 x 36 opaque.
        EXPECT_EQ(screenPixel(column, Tab / 2, slot * Tab + Tab / 2), iconColour(slot));
        // With a slot centre of 48, the opaque square runs from 30 to 65, so 31 and 64 fall inside
        // it and 29 just outside.
        EXPECT_EQ(screenPixel(column, 31, slot * Tab + 31), iconColour(slot));
        EXPECT_EQ(screenPixel(column, 64, slot * Tab + 64), iconColour(slot));
        EXPECT_NE(screenPixel(column, 29, slot * Tab + 48), iconColour(slot));
    }

    // Face of the selected tab against the face of another, beside the icon.
    const unsigned selectedFace = screenPixel(column, 15, 0 * Tab + 48);
    const unsigned otherFace = screenPixel(column, 15, 3 * Tab + 48);
    EXPECT_EQ(colourName(selectedFace), "#000000") << "joined to the black page area";
    EXPECT_NE(colourName(otherFace), colourName(selectedFace));

    // Selecting tab 3 swaps the two faces.
    tapSlot(3);
    EXPECT_EQ(colourName(screenPixel(column, 15, 3 * Tab + 48)), colourName(selectedFace));
    EXPECT_EQ(colourName(screenPixel(column, 15, 0 * Tab + 48)), colourName(otherFace));
}

TEST_F(NoteBook, SelectedTabIsOpenTowardsThePageArea)
{
    build(7);
    // With 0 the frame line stays on. disable_border(1) below removes it, after which x 1 reads
    // black.
    notebook->disable_border(0);
    tapSlot(2);
    Gtk::Widget& column = notebook->get_tab_column();
    const unsigned lineAtOther = screenPixel(column, 1, 5 * Tab + 48);
    const unsigned lineAtSelected = screenPixel(column, 1, 2 * Tab + 48);
    EXPECT_NE(colourName(lineAtOther), "#000000") << "a frame line separates the page area";
    EXPECT_EQ(colourName(lineAtSelected), "#000000") << "no line where the selected tab joins";
    EXPECT_EQ(colourName(screenPixel(column, 94, 2 * Tab + 48)), colourName(lineAtOther))
        << "the selected tab is outlined";

    notebook->disable_border(1);
    EXPECT_EQ(colourName(screenPixel(column, 1, 5 * Tab + 48)), "#000000");
}

TEST_F(NoteBook, TabDrawableTakesTheIconsPlace)
{
    // A 30 x 30 pixmap painted pure yellow, at the root window's depth.
    GdkPixmap* drawable = gdk_pixmap_new(gdk_get_default_root_window(), 30, 30, -1);
    cairo_t* cr = gdk_cairo_create(drawable);
    cairo_set_source_rgb(cr, 1, 1, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    // Set before build, which puts it in tab 1's entry of the drawable table.
    drawableForTab1 = drawable;
    build(7);
    EXPECT_EQ(
        colourName(screenPixel(notebook->get_tab_column(), Tab / 2, 1 * Tab + Tab / 2)), "#FFFF00");
    EXPECT_EQ(screenPixel(notebook->get_tab_column(), Tab / 2, 2 * Tab + Tab / 2), iconColour(2));
    // The notebook goes first, so it never holds the pixmap after the unref.
    notebook.reset();
    g_object_unref(drawable);
}

TEST(NoteBookTables, NullTablesAndEntriesGiveEmptyTabsAndPages)
{
    QelK::QelGeneralMM context(false, false);
    QelK::QelWindowMM window(&context, 612, 736);
    Gtk::Fixed first, third;
    // Tab 1 has no page widget.
    GtkWidget* pages[] = { GTK_WIDGET(first.gobj()), nullptr, GTK_WIDGET(third.gobj()) };
    // One path that cannot be loaded and two null entries; no drawable table at all.
    const char* icons[] = { "/nonexistent/icon.xpm", nullptr, nullptr };
    QelNoteBookMM notebook(&context, pages, icons, nullptr, 3, 7, 624, 64);
    std::vector<int> changes;
    notebook.signal_page_changed().connect([&](int index) { changes.push_back(index); });
    window.add(notebook);
    window.show_all();
    ASSERT_TRUE(testing_harness::waitUntilMapped(notebook));

    testing_harness::clickWidgetAt(notebook.get_tab_column(), Tab / 2, 1 * Tab + 48);
    EXPECT_EQ(notebook.get_currrent(), 1) << "a tab without a page is still a tab";
    // Switching to the tab without a page still hides the first page.
    EXPECT_FALSE(first.is_visible());
    testing_harness::clickWidgetAt(notebook.get_tab_column(), Tab / 2, 2 * Tab + 48);
    EXPECT_TRUE(third.is_mapped());
    // Empty slots below the three tabs do nothing.
    testing_harness::clickWidgetAt(notebook.get_tab_column(), Tab / 2, 5 * Tab + 48);
    EXPECT_EQ(changes, (std::vector<int> { 1, 2 }));
    EXPECT_EQ(notebook.get_tab_in_slot(5), -1);
}

TEST(NoteBookPages, PagesOutliveTheNotebookAndMayGoBeforeIt)
{
    QelK::QelGeneralMM context(false, false);
    // Owned by the test, not by the notebook.
    auto kept = std::make_unique<Gtk::Fixed>();
    auto early = std::make_unique<Gtk::Fixed>();
    {
        GtkWidget* pages[] = { GTK_WIDGET(kept->gobj()), GTK_WIDGET(early->gobj()) };
        QelNoteBookMM notebook(&context, pages, nullptr, nullptr, 2, 7, 624, 64);
        // The notebook puts each page into its page area.
        EXPECT_EQ(kept->get_parent(), &notebook.get_page_area());
        early.reset(); // its owner goes first
        // Selecting the tab whose widget is already gone must still work.
        notebook.set_current(1);
        EXPECT_EQ(notebook.get_currrent(), 1);
    }
    // Leaving the scope releases kept from the page area, so it can take a new parent.
    EXPECT_EQ(kept->get_parent(), nullptr);
    Gtk::Fixed again;
    again.put(*kept, 0, 0);
    EXPECT_EQ(kept->get_parent(), &again);
    // Taken out again so that `again`, destroyed before kept, has no child left.
    again.remove(*kept);
}

TEST_F(NoteBook, LooksRightWithPagesAndNineTabs)
{
    build(9);
    for (auto& page : pages) {
        // White bold labels, so the pages show up in the screenshot.
        page->label.modify_fg(Gtk::STATE_NORMAL, Gdk::Color("white"));
        page->label.modify_font(Pango::FontDescription("Sans Bold 24"));
    }
    GdkPixmap* background = context.create_pixmap(images.write("background", 504, 684, 0x202830));
    notebook->providePixmap(background, 12, 52);
    tapSlot(2);
    testing_harness::settle(200);

    testing_harness::SandboxRoot sandbox;
    // An output directory from the environment keeps the picture; otherwise it goes under the
    // sandbox root.
    const char* keep = std::getenv("DOROVOZEZ_SCREENSHOT_DIR");
    const std::string path
        = (keep != nullptr ? std::string(keep) : sandbox.root()) + "/notebook_nine_tabs.png";
    EXPECT_TRUE(testing_harness::captureWindow(window, path)) << path;
    // A non-null format means the written file is an image GdkPixbuf can read.
    EXPECT_EQ(gdk_pixbuf_get_file_info(path.c_str(), nullptr, nullptr) != nullptr, true);
}
