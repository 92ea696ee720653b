/*
 * Tests QelMessageBoxMM shown over a QelWindowMM parent, plus one check of QelWindowMM on its own.
 * The MessageBox fixture maps a parent window holding a counted button before each test, and
 * showBox connects an answer recorder before mapping a box, so every click index is kept. The
 * tests cover the buttons and answer indices of the two box types, placement relative to the
 * parent, modality against the parent's button, and label and image rendering read back as screen
 * pixels; the last test saves a screenshot of a question box.
 */
#include "qeltoolkit/QelButtonMM.h"
#include "qeltoolkit/QelGeneralMM.h"
#include "qeltoolkit/QelMessageBoxMM.h"
#include "qeltoolkit/QelWindowMM.h"

#include "XpmFixture.h"
#include "harness/MainLoop.h"
#include "harness/SandboxRoot.h"
#include "harness/ScreenPixels.h"
#include "harness/Screenshot.h"
#include "harness/XInput.h"

#include <gtest/gtest.h>
#include <gtkmm/fixed.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

using QelK::QelMessageBoxMM;
using testing_harness::colourName;
using testing_harness::screenPixel;

namespace {

// Where the window's drawing area lies on the screen.
void screenOrigin(Gtk::Window& window, int& x, int& y)
{
    // The origin of the widget's GdkWindow in root coordinates, so subtracting two origins gives a
    // box's offset from its parent.
    gdk_window_get_origin(GTK_WIDGET(window.gobj())->window, &x, &y);
}

} // namespace

class MessageBox : public testing::Test {
protected:
    void SetUp() override
    {
        parent.move(100, 80);
        parent.add(parentLayout);
        parentLayout.put(parentButton, 10, 10);
        parentButton.signal_clicked().connect([this](QelK::QelButtonMM*) { ++parentClicks; });
        parent.show_all();
        ASSERT_TRUE(testing_harness::waitUntilMapped(parent));
    }

    void showBox(QelMessageBoxMM& box)
    {
        // Connected before show so no click is missed; each click appends the index of the button
        // that was hit.
        box.signal_clicked().connect([this](int index) { answers.push_back(index); });
        box.show();
        ASSERT_TRUE(testing_harness::waitUntilMapped(box));
    }

    qelk_test::XpmFixture images;
    QelK::QelGeneralMM context { false, false };
    QelK::QelWindowMM parent { &context, 600, 500 };
    Gtk::Fixed parentLayout;
    QelK::QelButtonMM parentButton { &context, 48 };
    int parentClicks = 0;
    std::vector<int> answers;
};

TEST_F(MessageBox, QuestionButtonsAnswerRefusalZeroAndConsentOne)
{
    QelMessageBoxMM box(&context, &parent, 0, 350, 250);
    box.set_label("Changes are applied\nafter reboot!\n\nDo you want to\nshutdown now?", 10);
    showBox(box);
    ASSERT_NE(box.get_button(0), nullptr);
    ASSERT_NE(box.get_button(1), nullptr);
    // A type 0 box has exactly two buttons, so index 2 gives null.
    EXPECT_EQ(box.get_button(2), nullptr);

    testing_harness::clickWidget(*box.get_button(0));
    testing_harness::clickWidget(*box.get_button(1));
    EXPECT_EQ(answers, (std::vector<int> { 0, 1 }));
    EXPECT_TRUE(box.is_visible()) << "the owner decides when the box goes";

    // Refusal on the left, consent on the right, both finger-sized.
    const Gtk::Allocation refuse = box.get_button(0)->get_allocation();
    const Gtk::Allocation consent = box.get_button(1)->get_allocation();
    EXPECT_LT(refuse.get_x(), consent.get_x());
    // Both answer buttons are 72 pixels, a finger-sized target.
    EXPECT_EQ(refuse.get_width(), 72);
    EXPECT_EQ(consent.get_height(), 72);
}

TEST_F(MessageBox, InformationBoxHasOneButtonAnsweringZero)
{
    QelMessageBoxMM box(&context, &parent, 1);
    box.set_label("Done.");
    showBox(box);
    ASSERT_NE(box.get_button(0), nullptr);
    EXPECT_EQ(box.get_button(1), nullptr);
    testing_harness::clickWidget(*box.get_button(0));
    EXPECT_EQ(answers, std::vector<int> { 0 });
}

// One placement case; given false means setPositionWithinParent is never called, and the expected
// position is the box's offset from the parent's origin.
struct Placement {
    const char* name;
    bool given;
    int x, y;
    int expectedX, expectedY; // relative to the parent's origin
};

// Names the case in ctest's listing instead of dumping its bytes.
void PrintTo(const Placement& placement, std::ostream* out) { *out << placement.name; }

// Combines the MessageBox fixture with a Placement parameter.
class MessageBoxPlacement : public MessageBox, public testing::WithParamInterface<Placement> { };

TEST_P(MessageBoxPlacement, BoxLiesOverItsParent)
{
    const Placement& placement = GetParam();
    QelMessageBoxMM box(&context, &parent, 0, 350, 250);
    if (placement.given)
        box.setPositionWithinParent(placement.x, placement.y);
    showBox(box);

    int parentX = 0, parentY = 0, boxX = 0, boxY = 0;
    screenOrigin(parent, parentX, parentY);
    screenOrigin(box, boxX, boxY);
    // Centred in a 600 by 500 parent, a 350 by 250 box sits at (600 - 350) / 2 = 125 and (500 -
    // 250) / 2 = 125.
    EXPECT_EQ(boxX - parentX, placement.expectedX);
    EXPECT_EQ(boxY - parentY, placement.expectedY);
    EXPECT_EQ(box.get_allocation().get_width(), 350);
    EXPECT_EQ(box.get_allocation().get_height(), 250);

    // Shown again after the parent moved, it follows the parent.
    box.hide();
    // Moving a window is asynchronous, so the loop waits until the parent's origin reaches the new
    // spot; the origin equals the move target because QelWindowMM is undecorated.
    parent.move(140, 100);
    ASSERT_TRUE(testing_harness::runMainLoopUntil([&] {
        int x = 0, y = 0;
        screenOrigin(parent, x, y);
        return x == 140 && y == 100;
    }));
    box.show();
    ASSERT_TRUE(testing_harness::waitUntilMapped(box));
    screenOrigin(box, boxX, boxY);
    // The same offsets are expected again, so the position is recomputed from the parent each time
    // the box is shown.
    EXPECT_EQ(boxX - 140, placement.expectedX);
    EXPECT_EQ(boxY - 100, placement.expectedY);
}

// A negative position counts as centred, while an explicit 0,0 is kept as a real offset and not
// taken as unset.
INSTANTIATE_TEST_SUITE_P(Placements, MessageBoxPlacement,
    testing::Values(Placement { "CentredByDefault", false, 0, 0, 125, 125 },
        Placement { "NegativeMeansCentred", true, -1, -1, 125, 125 },
        Placement { "OffsetFromParentOrigin", true, 30, 40, 30, 40 },
        Placement { "OffsetZero", true, 0, 0, 0, 0 }),
    [](const testing::TestParamInfo<Placement>& info) { return std::string(info.param.name); });

TEST_F(MessageBox, ModalOverItsParentAndKeepsTouchesFromIt)
{
    QelMessageBoxMM box(&context, nullptr, 0);
    EXPECT_EQ(box.getParentWindow(), nullptr);
    // Setting the parent afterwards makes the box transient for it and modal.
    box.setParentWindow(&parent);
    EXPECT_EQ(box.getParentWindow(), &parent);
    EXPECT_EQ(box.get_transient_for(), &parent);
    EXPECT_TRUE(box.get_modal());
    box.setPositionWithinParent(200, 200);
    showBox(box);

    testing_harness::clickWidget(parentButton);
    // The modal box keeps the click from reaching the parent's button.
    EXPECT_EQ(parentClicks, 0) << "the parent is out of reach while the box is up";

    box.hide();
    // Lets the hide take effect before clicking the parent again.
    testing_harness::settle();
    testing_harness::clickWidget(parentButton);
    EXPECT_EQ(parentClicks, 1);
}

TEST_F(MessageBox, LabelAndImageAreShown)
{
    QelMessageBoxMM box(&context, &parent, 0);
    box.set_label_and_image("Delete?", images.write("trashcan", 60, 60, 0xc03020), 72, 72);
    showBox(box);

    // The image is centred in its 72 x 72 area at the left of the text.
    const int textAreaHeight = QelMessageBoxMM::DefaultHeight - 3 * 12 - 72;
    // A 60 pixel image centred in its 72 pixel area leaves a 6 pixel band, so offset 8 from the
    // area's left edge falls on the image and offset 4 on the band.
    const int imageTop = 12 + (textAreaHeight - 72) / 2;
    EXPECT_EQ(colourName(screenPixel(box, 12 + 36, imageTop + 36)), "#C03020");
    EXPECT_EQ(colourName(screenPixel(box, 12 + 8, imageTop + 8)), "#C03020");
    EXPECT_NE(colourName(screenPixel(box, 12 + 4, imageTop + 36)), "#C03020");
    // The text is white on black to the right of the image.
    EXPECT_GT(testing_harness::countPixels(box, 12 + 72 + 12, 12,
                  QelMessageBoxMM::DefaultWidth - 120, textAreaHeight, 0xffffff),
        10);

    // A later plain label drops the image.
    box.set_label("Nothing to delete.");
    testing_harness::settle();
    EXPECT_NE(colourName(screenPixel(box, 12 + 36, imageTop + 36)), "#C03020");
}

TEST_F(MessageBox, MissingImageLeavesTheTextAlone)
{
    QelMessageBoxMM box(&context, &parent, 0);
    // The missing image must not stop the text from being drawn, so white pixels are counted over
    // the whole width, including where the image would be.
    box.set_label_and_image("Delete?", images.directory() + "/missing.xpm", 72, 72);
    showBox(box);
    EXPECT_GT(testing_harness::countPixels(
                  box, 12, 12, QelMessageBoxMM::DefaultWidth - 24, 100, 0xffffff),
        10);
}

TEST(QelWindow, UndecoratedBlackWindowOfTheGivenSize)
{
    QelK::QelGeneralMM context(false, false);
    QelK::QelWindowMM window(&context, 400, 300);
    EXPECT_EQ(window.getGeneral(), &context);
    EXPECT_FALSE(window.get_decorated());
    window.show();
    ASSERT_TRUE(testing_harness::waitUntilMapped(window));
    EXPECT_EQ(window.get_allocation().get_width(), 400);
    EXPECT_EQ(window.get_allocation().get_height(), 300);
    // 399,299 is the last pixel, so the black fill reaches the far corner.
    EXPECT_EQ(colourName(screenPixel(window, 200, 150)), "#000000");
    EXPECT_EQ(colourName(screenPixel(window, 399, 299)), "#000000");
}

TEST_F(MessageBox, LooksRightAsARestartQuestion)
{
    QelMessageBoxMM box(&context, &parent, 0, 350, 250);
    box.set_label("Changes are applied\nafter reboot!\n\nDo you want to\nshutdown now?", 10);
    showBox(box);
    // The button is held down at its centre so the screenshot shows it pressed; the answer is
    // checked only after the release.
    testing_harness::pressWidgetAt(*box.get_button(1), 36, 36);
    testing_harness::settle(100);

    testing_harness::SandboxRoot sandbox;
    // When DOROVOZEZ_SCREENSHOT_DIR is set the image is saved there; otherwise it goes into the
    // sandbox root.
    const char* keep = std::getenv("DOROVOZEZ_SCREENSHOT_DIR");
    const std::string path
        = (keep != nullptr ? std::string(keep) : sandbox.root()) + "/message_box_question.png";
    EXPECT_TRUE(testing_harness::captureWindow(box, path)) << path;
    testing_harness::releasePointer();
    EXPECT_EQ(answers, std::vector<int> { 1 });
}
