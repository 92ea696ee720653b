/*
 * Tests the list widget in a real window by reading screen pixels. Each choice gets solid-colour
 * images whose colours encode both the choice and its look, so one pixel shows which image is
 * drawn where. The fixture writes these images into a sandbox directory and builds the list from
 * them. It places the list at a known spot of a parent window and opens the pop-up by clicking the
 * row area. Parameterised suites cover list shapes, tap positions and missed presses. Single tests
 * cover reopening, out-of-range selection, pop-up placement, caption and icon switching, and
 * missing images.
 */
#include "widgets/ListWidget.h"

#include "harness/MainLoop.h"
#include "harness/SandboxRoot.h"
#include "harness/ScreenPixels.h"
#include "harness/XInput.h"

#include <gtest/gtest.h>
#include <gtkmm/fixed.h>
#include <gtkmm/window.h>
#include <qeltoolkit/QelGeneralMM.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

using dorovozez::ListWidget;
using testing_harness::colourName;
using testing_harness::screenPixel;

namespace {

// Each choice gets colours of its own, so the screen tells which image of
// which choice is shown where.
unsigned normalColour(int index) { return 0x200040u | (0x20u * unsigned(index + 1)) << 8; }
// The red byte tells the look and the green byte the choice: choice 0 gives 0x202040 normal and
// 0xF02000 selected, choice 2 gives 0x206040 and 0xF06000. Six choices reach green 0xC0, still
// inside one byte.
unsigned selectedColour(int index) { return 0xF00000u | (0x20u * unsigned(index + 1)) << 8; }

// Colour the pop-up's frame is expected to show.
constexpr unsigned Blue = 0x0000FF;

// Reads the screen position of the window's GDK window, which is where a window manager has
// actually placed it.
void screenOrigin(Gtk::Window& window, int& x, int& y)
{
    gdk_window_get_origin(GTK_WIDGET(window.gobj())->window, &x, &y);
}

// The caption counts as highlighted when its style's font weight is bold.
bool isBold(Gtk::Label& label)
{
    return label.get_style()->get_font().get_weight() == Pango::WEIGHT_BOLD;
}

} // namespace

// A parent window at a known place with room for one list, and images for
// up to six choices of the given width.
class ListWidgetTest : public testing::Test {
protected:
    // Each image is `RowHeight` tall and pushed in index order, so `normal[i]` and `selected[i]`
    // belong to choice i. A failed ASSERT only leaves this helper, so the calling test goes on
    // unless it checks for fatal failures.
    void makeImages(int width, int count)
    {
        for (int i = 0; i < count; ++i) {
            const std::string normalFile = sandbox.root() + "/normal" + std::to_string(i) + ".xpm";
            const std::string selectedFile
                = sandbox.root() + "/selected" + std::to_string(i) + ".xpm";
            testing_harness::writeSolidXpm(
                normalFile, width, ListWidget::RowHeight, normalColour(i));
            testing_harness::writeSolidXpm(
                selectedFile, width, ListWidget::RowHeight, selectedColour(i));
            normal.push_back(context.create_pixmap(normalFile));
            selected.push_back(context.create_pixmap(selectedFile));
            ASSERT_NE(normal.back(), nullptr);
            ASSERT_NE(selected.back(), nullptr);
        }
    }

    // Passes the vectors' arrays of `count` images each, and counts every emission of the selected
    // signal in `selections`.
    std::unique_ptr<ListWidget> makeList(int width, int count, int prefX = 30, int prefY = 40)
    {
        makeImages(width, count);
        auto list = std::make_unique<ListWidget>(
            &context, normal.data(), selected.data(), count, width, prefX, prefY);
        list->signal_selected().connect([this] { ++selections; });
        return list;
    }

    // Without a parent `setParentWindow` is never called; the pop-up placement tests rely on that.
    // The parent sits at (100, 80) and the list at (20, 30) inside it.
    void show(ListWidget& list, bool withParent = true)
    {
        if (withParent)
            list.setParentWindow(&parent);
        parent.move(100, 80);
        parent.set_default_size(600, 500);
        parent.add(layout);
        layout.put(list, 20, 30);
        parent.show_all();
        ASSERT_TRUE(testing_harness::waitUntilMapped(list.getRowArea()));
    }

    // The click at y 24 is mid-height of the 48-pixel row. Asserting the pop-up is closed first
    // makes a stray open state fail here rather than later.
    void open(ListWidget& list)
    {
        ASSERT_FALSE(list.isPopupShown());
        testing_harness::clickWidgetAt(list.getRowArea(), 10, 24);
        ASSERT_TRUE(testing_harness::waitUntilMapped(list.getListArea()));
        ASSERT_TRUE(list.isPopupShown());
    }

    // The choice a row of the open pop-up shows: its index when it shows the
    // selected look, or -1 - index for the normal look.
    static int rowLook(ListWidget& list, int row, int width)
    {
        // Samples the centre of the row: row 2 of a 150-wide list is read at (75, 120).
        const unsigned shown = screenPixel(list.getListArea(), width / 2, row * 48 + 24);
        if (shown == selectedColour(row))
            return row;
        if (shown == normalColour(row))
            return -1 - row;
        ADD_FAILURE() << "row " << row << " shows " << colourName(shown);
        // A value no caller expects, so the comparison fails as well as the recorded failure.
        return -100;
    }

    testing_harness::SandboxRoot sandbox;
    QelK::QelGeneralMM context { false, false };
    Gtk::Window parent;
    Gtk::Fixed layout;
    std::vector<GdkPixmap*> normal;
    std::vector<GdkPixmap*> selected;
    // Number of selected signals seen since the list was made.
    int selections = 0;
};

struct ListShape {
    const char* name;
    int width;
    int count;
};

// Lets gtest print the parameter by its name in failure messages.
void PrintTo(const ListShape& shape, std::ostream* out) { *out << shape.name; }

class ListWidgetShape : public ListWidgetTest, public testing::WithParamInterface<ListShape> { };

TEST_P(ListWidgetShape, RowEndsAt485AndPopupFramesEveryChoice)
{
    const ListShape shape = GetParam();
    auto list = makeList(shape.width, shape.count);
    show(*list);

    const Gtk::Allocation widget = list->get_allocation();
    const Gtk::Allocation row = list->getRowArea().get_allocation();
    // The row area ends 485 pixels from the widget's left edge whatever its width: width 125
    // starts it at 360, width 150 at 335.
    EXPECT_EQ(row.get_x() - widget.get_x(), 485 - shape.width);
    EXPECT_EQ(row.get_x() - widget.get_x() + row.get_width(), 485);
    EXPECT_EQ(row.get_height(), 48);
    const Gtk::Allocation caption = list->getCaption().get_allocation();
    EXPECT_EQ(caption.get_x() - widget.get_x(), 0);
    EXPECT_EQ(caption.get_width(), 300);
    EXPECT_EQ(caption.get_height(), 48);
    // The row shows the selected look of the first choice.
    EXPECT_EQ(colourName(screenPixel(list->getRowArea(), 0, 0)), colourName(selectedColour(0)));
    EXPECT_EQ(colourName(screenPixel(list->getRowArea(), shape.width - 1, 47)),
        colourName(selectedColour(0)));

    open(*list);
    Gtk::Window& popup = list->getPopup();
    // Two frame pixels on each side: width 150 with six choices gives a 154 x 292 pop-up.
    EXPECT_EQ(popup.get_allocation().get_width(), shape.width + 4);
    EXPECT_EQ(popup.get_allocation().get_height(), shape.count * 48 + 4);
    const Gtk::Allocation area = list->getListArea().get_allocation();
    EXPECT_EQ(area.get_x(), 2);
    EXPECT_EQ(area.get_y(), 2);
    EXPECT_EQ(area.get_width(), shape.width);
    EXPECT_EQ(area.get_height(), shape.count * 48);

    // A blue frame two pixels wide on every side, the choices inside it.
    const int right = shape.width + 3;
    const int bottom = shape.count * 48 + 3;
    // Checks both frame pixels at the top left, the corners, and the inner frame column halfway
    // down the right side.
    for (const auto& point : std::vector<std::pair<int, int>> { { 0, 0 }, { 1, 1 }, { right, 0 },
             { right - 1, bottom / 2 }, { 0, bottom }, { right, bottom } })
        EXPECT_EQ(colourName(screenPixel(popup, point.first, point.second)), colourName(Blue))
            << "at " << point.first << "," << point.second;
    EXPECT_EQ(rowLook(*list, 0, shape.width), 0);
    for (int i = 1; i < shape.count; ++i)
        EXPECT_EQ(rowLook(*list, i, shape.width), -1 - i);
}

// Covers two widths and both a short and the longest list; the generator names each case after its
// `name`.
INSTANTIATE_TEST_SUITE_P(Shapes, ListWidgetShape,
    testing::Values(ListShape { "Width125ThreeChoices", 125, 3 },
        ListShape { "Width150TwoChoices", 150, 2 }, ListShape { "Width150SixChoices", 150, 6 }),
    [](const testing::TestParamInfo<ListShape>& info) { return std::string(info.param.name); });

// A tap at `y` within the list area and the choice it must select.
struct Press {
    const char* name;
    int y;
    int index;
};

void PrintTo(const Press& press, std::ostream* out) { *out << press.name; }

class ListWidgetPress : public ListWidgetTest, public testing::WithParamInterface<Press> { };

TEST_P(ListWidgetPress, TapOnRowSelectsItClosesAndShowsIt)
{
    const Press press = GetParam();
    auto list = makeList(150, 3);
    show(*list);
    open(*list);
    EXPECT_TRUE(isBold(list->getCaption()));

    int indexWhenSignalled = -1;
    // Connected after the fixture's counter, this checks that the new index is already stored when
    // the signal fires.
    list->signal_selected().connect([&] { indexWhenSignalled = list->getSelectedIndex(); });
    testing_harness::clickWidgetAt(list->getListArea(), 75, press.y);
    ASSERT_TRUE(testing_harness::runMainLoopUntil([&] { return !list->isPopupShown(); }));

    EXPECT_EQ(selections, 1);
    EXPECT_EQ(indexWhenSignalled, press.index) << "the owner reads the new choice in the signal";
    EXPECT_EQ(list->getSelectedIndex(), press.index);
    EXPECT_FALSE(isBold(list->getCaption()));
    EXPECT_EQ(colourName(screenPixel(list->getRowArea(), 75, 24)),
        colourName(selectedColour(press.index)));
}

// Row i takes y from 48i + 1 to 48(i + 1), so the index is (y - 1) / 48: y 96 gives 95 / 48 = 1
// and y 97 gives 2.
INSTANTIATE_TEST_SUITE_P(Rows, ListWidgetPress,
    testing::Values(Press { "FirstPixelOfFirstRow", 1, 0 }, Press { "Y48IsStillFirstRow", 48, 0 },
        Press { "Y49IsSecondRow", 49, 1 }, Press { "Y96IsSecondRow", 96, 1 },
        Press { "Y97IsThirdRow", 97, 2 }, Press { "LastPixelOfLastRow", 143, 2 }),
    [](const testing::TestParamInfo<Press>& info) { return std::string(info.param.name); });

// Where a press lands that must hit no row.
struct MissedPress {
    const char* name;
    bool onListArea; // else on the pop-up's frame
    int x, y;
};

void PrintTo(const MissedPress& press, std::ostream* out) { *out << press.name; }

class ListWidgetMissedPress : public ListWidgetTest,
                              public testing::WithParamInterface<MissedPress> { };

TEST_P(ListWidgetMissedPress, PressOutsideTheRowsLeavesListOpenAndChoiceAlone)
{
    const MissedPress press = GetParam();
    auto list = makeList(150, 3);
    // Choice 1 is set before opening, so a wrongly taken press shows as a change from 1, not from
    // the default 0.
    list->setSelectedIndex(1);
    show(*list);
    open(*list);

    Gtk::Widget& target
        = press.onListArea ? list->getListArea() : static_cast<Gtk::Widget&>(list->getPopup());
    testing_harness::clickWidgetAt(target, press.x, press.y);
    // Nothing is expected to change, so there is no condition to wait for; a fixed settle gives
    // any wrong reaction time to show.
    testing_harness::settle(100);

    EXPECT_TRUE(list->isPopupShown());
    EXPECT_EQ(selections, 0);
    EXPECT_EQ(list->getSelectedIndex(), 1);
    EXPECT_TRUE(isBold(list->getCaption()));
}

// y 0 of the list area is the top edge, not the first row, which starts at y 1 as in the press
// cases.
INSTANTIATE_TEST_SUITE_P(Misses, ListWidgetMissedPress,
    testing::Values(MissedPress { "TopEdgeOfList", true, 75, 0 },
        MissedPress { "TopFrame", false, 75, 1 }, MissedPress { "BottomFrame", false, 75, 149 },
        MissedPress { "LeftFrame", false, 0, 70 }),
    [](const testing::TestParamInfo<MissedPress>& info) { return std::string(info.param.name); });

// The band of the frame below the last row maps past the last choice. A
// finger there lands on the frame, not on the list, so only an event
// addressed to the list itself can carry such a position.
TEST_F(ListWidgetTest, PressReportedBelowLastRowIsIgnored)
{
    auto list = makeList(150, 3);
    show(*list);
    open(*list);

    // y 145, 146 and 147.5 all lie past the third row's last pixel at 144; (y - 1) / 48 would give
    // index 3, which does not exist.
    for (double y : { 3 * 48 + 1.0, 3 * 48 + 2.0, 3 * 48 + 3.5 }) {
        GdkEvent* event = gdk_event_new(GDK_BUTTON_PRESS);
        // `gdk_event_free` drops a reference to the event's window, so one is taken here.
        event->button.window = GDK_WINDOW(g_object_ref(list->getListArea().get_window()->gobj()));
        event->button.send_event = TRUE;
        event->button.time = GDK_CURRENT_TIME;
        event->button.x = 75;
        event->button.y = y;
        event->button.button = 1;
        // `gtk_widget_event` delivers the press at once, so the index can be checked without
        // running the main loop.
        gtk_widget_event(list->getListArea().gobj(), event);
        gdk_event_free(event);
        EXPECT_EQ(list->getSelectedIndex(), 0) << "y " << y;
    }
    EXPECT_EQ(selections, 0);
    EXPECT_TRUE(list->isPopupShown());
}

TEST_F(ListWidgetTest, ReopenedPopupShowsTheCurrentChoiceSelected)
{
    auto list = makeList(150, 3);
    show(*list);
    open(*list);
    // Taps the middle of the third row at y 120.
    testing_harness::clickWidgetAt(list->getListArea(), 75, 2 * 48 + 24);
    ASSERT_EQ(list->getSelectedIndex(), 2);

    open(*list);
    // Normal looks come back as -1 - index: -1 and -2 for rows 0 and 1, while row 2 shows its
    // selected look.
    EXPECT_EQ(rowLook(*list, 0, 150), -1);
    EXPECT_EQ(rowLook(*list, 1, 150), -2);
    EXPECT_EQ(rowLook(*list, 2, 150), 2);
    list->hidePopup();
    testing_harness::settle();

    // Chosen from outside while closed.
    list->setSelectedIndex(1);
    open(*list);
    EXPECT_EQ(rowLook(*list, 0, 150), -1);
    EXPECT_EQ(rowLook(*list, 1, 150), 1);
    EXPECT_EQ(rowLook(*list, 2, 150), -3);
}

TEST_F(ListWidgetTest, SetSelectedIndexTakesOnlyExistingChoices)
{
    auto list = makeList(150, 3);
    show(*list);

    // The call returns 0 both when the index is taken and when it is refused.
    EXPECT_EQ(list->setSelectedIndex(2), 0);
    EXPECT_EQ(list->getSelectedIndex(), 2);
    EXPECT_EQ(colourName(screenPixel(list->getRowArea(), 75, 24)), colourName(selectedColour(2)));

    // Past the end, well past it and negative are all refused without changing the shown image.
    for (int index : { 3, 7, -1 }) {
        EXPECT_EQ(list->setSelectedIndex(index), 0);
        EXPECT_EQ(list->getSelectedIndex(), 2) << "index " << index;
    }
    EXPECT_EQ(colourName(screenPixel(list->getRowArea(), 75, 24)), colourName(selectedColour(2)));
    EXPECT_EQ(selections, 0) << "only the operator's tap is signalled";
}

TEST_F(ListWidgetTest, HidingThePopupOtherwiseRestoresCaptionAndKeepsChoice)
{
    auto list = makeList(150, 2);
    list->setText("Dist Unit");
    show(*list);
    EXPECT_FALSE(isBold(list->getCaption()));
    open(*list);
    EXPECT_TRUE(isBold(list->getCaption()));

    // Hides the pop-up window directly instead of through `hidePopup`; the caption still loses its
    // bold look.
    list->getPopup().hide();
    EXPECT_FALSE(isBold(list->getCaption()));
    EXPECT_EQ(list->getSelectedIndex(), 0);
    EXPECT_EQ(selections, 0);
}

TEST_F(ListWidgetTest, PopupOpensAtPreferredOffsetFromParentWherever)
{
    auto list = makeList(150, 3, 416, 22);
    show(*list);
    int parentX = 0, parentY = 0, popupX = 0, popupY = 0;
    open(*list);
    screenOrigin(parent, parentX, parentY);
    screenOrigin(list->getPopup(), popupX, popupY);
    // The pop-up's origin is the parent's origin plus the preferred offset (416, 22).
    EXPECT_EQ(popupX - parentX, 416);
    EXPECT_EQ(popupY - parentY, 22);
    list->hidePopup();

    parent.move(40, 60);
    // Moving a window is asynchronous, so the loop waits until the server reports (40, 60) before
    // reopening.
    ASSERT_TRUE(testing_harness::runMainLoopUntil([&] {
        screenOrigin(parent, parentX, parentY);
        return parentX == 40 && parentY == 60;
    }));
    open(*list);
    screenOrigin(list->getPopup(), popupX, popupY);
    // Reopening follows the moved parent: (40 + 416, 60 + 22) = (456, 82).
    EXPECT_EQ(popupX, 40 + 416);
    EXPECT_EQ(popupY, 60 + 22);
}

TEST_F(ListWidgetTest, WithoutParentThePopupStaysWhereItWas)
{
    auto list = makeList(150, 2, 416, 22);
    show(*list, false);
    list->getPopup().move(200, 210);
    // With no parent window set, neither this call nor opening moves the pop-up from (200, 210).
    list->setPositionWithinParent(5, 5);
    open(*list);
    int popupX = 0, popupY = 0;
    screenOrigin(list->getPopup(), popupX, popupY);
    EXPECT_EQ(popupX, 200);
    EXPECT_EQ(popupY, 210);
}

TEST_F(ListWidgetTest, CaptionSwitchesBetweenTextAndIcon)
{
    const std::string green = sandbox.root() + "/green.xpm";
    const std::string red = sandbox.root() + "/red.xpm";
    // 36 x 36 images matching the icon area's expected size, in two colours so a swap can be seen.
    testing_harness::writeSolidXpm(green, 36, 36, 0x00C000);
    testing_harness::writeSolidXpm(red, 36, 36, 0xC00000);
    auto list = makeList(150, 2);
    list->setText("Dist Unit");
    show(*list);
    const int left = list->get_allocation().get_x();
    EXPECT_EQ(list->getCaption().get_text(), "Dist Unit");
    EXPECT_EQ(list->getCaption().get_parent(), list.get());

    list->setImage(green.c_str());
    testing_harness::settle();
    EXPECT_TRUE(list->isIconMode());
    // In icon mode the caption is taken out of the widget and the icon area put in its place, 150
    // pixels from the widget's left edge.
    EXPECT_EQ(list->getCaption().get_parent(), nullptr);
    ASSERT_EQ(list->getIconArea().get_parent(), list.get());
    const Gtk::Allocation icon = list->getIconArea().get_allocation();
    EXPECT_EQ(icon.get_x() - left, 150);
    EXPECT_EQ(icon.get_width(), 36);
    EXPECT_EQ(icon.get_height(), 36);
    // Samples the icon's centre.
    EXPECT_EQ(colourName(screenPixel(list->getIconArea(), 18, 18)), colourName(0x00C000));

    // A second icon replaces only the image.
    list->setImage(red.c_str());
    testing_harness::settle();
    EXPECT_EQ(list->getCaption().get_parent(), nullptr);
    EXPECT_EQ(list->getIconArea().get_parent(), list.get());
    EXPECT_EQ(colourName(screenPixel(list->getIconArea(), 18, 18)), colourName(0xC00000));

    // Setting text again removes the icon area and puts the caption back, visible, at the widget's
    // left edge.
    list->setText("Area Unit");
    testing_harness::settle();
    EXPECT_FALSE(list->isIconMode());
    EXPECT_EQ(list->getIconArea().get_parent(), nullptr);
    ASSERT_EQ(list->getCaption().get_parent(), list.get());
    EXPECT_TRUE(list->getCaption().is_visible());
    EXPECT_EQ(list->getCaption().get_allocation().get_x() - left, 0);
    EXPECT_EQ(list->getCaption().get_text(), "Area Unit");
}

TEST_F(ListWidgetTest, MissingIconIsReportedAndShowsNothing)
{
    const std::string green = sandbox.root() + "/green.xpm";
    testing_harness::writeSolidXpm(green, 36, 36, 0x00C000);
    auto list = makeList(150, 2);
    list->setImage(green.c_str());
    show(*list);
    ASSERT_EQ(colourName(screenPixel(list->getIconArea(), 18, 18)), colourName(0x00C000));

    // The message is compared exactly, without a line break.
    testing::internal::CaptureStdout();
    list->setImage((sandbox.root() + "/nowhere.xpm").c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "iconPixmap == NULL");
    EXPECT_TRUE(list->isIconMode());
    // A failed load must not leave the previous icon drawn.
    EXPECT_NE(colourName(screenPixel(list->getIconArea(), 18, 18)), colourName(0x00C000))
        << "the old icon must not stay on screen";
}

// Built without `makeList`, so `selections` is not connected here.
TEST_F(ListWidgetTest, MissingChoiceImagesDrawNothingAndStillSelect)
{
    makeImages(150, 3);
    normal[1] = nullptr;
    selected[2] = nullptr;
    ListWidget list(&context, normal.data(), selected.data(), 3, 150, 30, 40);
    show(list);
    open(list);
    EXPECT_EQ(rowLook(list, 0, 150), 0);
    // Row 1 has no normal image and shows black at its centre, y 72.
    EXPECT_EQ(colourName(screenPixel(list.getListArea(), 75, 48 + 24)), colourName(0x000000));
    // Row 2 has no selected image but can still be chosen.
    testing_harness::clickWidgetAt(list.getListArea(), 75, 2 * 48 + 24);
    EXPECT_EQ(list.getSelectedIndex(), 2);
}
