/*
 * Runs the same touch-button checks against both QelButtonMM and QelButtonMM2 as a typed test. The
 * fixture registers a plain Gtk::Button as the context's sound button and counts its clicks as key
 * clicks. build then places one button under test in a Gtk::Fixed and counts its press, release
 * and clicked signals. Tests click or press through real pointer input. They read screen pixels to
 * tell the idle, held, disabled and bordered faces apart, and they check sizes given by size codes
 * and images.
 */
#include "qeltoolkit/QelButtonMM.h"
#include "qeltoolkit/QelButtonMM2.h"
#include "qeltoolkit/QelGeneralMM.h"
#include "qeltoolkit/QelWindowMM.h"

#include "XpmFixture.h"
#include "harness/ScreenPixels.h"
#include "harness/XInput.h"

#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/fixed.h>

#include <memory>

using testing_harness::clickWidget;
using testing_harness::clickWidgetAt;
using testing_harness::colourName;
using testing_harness::pressWidgetAt;
using testing_harness::releasePointer;
using testing_harness::screenPixel;

namespace {

// Green channel of a 0xRRGGBB value: 0x00FF00 gives 0xFF.
unsigned greenOf(unsigned rgb) { return (rgb >> 8) & 0xff; }

} // namespace

// Both button looks share one behaviour; every case runs for each.
template <typename Button> class TouchButton : public testing::Test {
protected:
    void SetUp() override
    {
        // A press on the button under test should click this button, which is counted as a key
        // click.
        context.setSoundButton(&sound);
        sound.signal_clicked().connect([this] { ++keyClicks; });
        // Put at a negative offset, away from where the tests press.
        fixed.put(sound, -100, -100);
        window.add(fixed);
    }

    void build(int sizeCode)
    {
        // A positive size code selects the sized constructor; 0 or less selects the default one.
        button = sizeCode > 0 ? std::make_unique<Button>(&context, sizeCode)
                              : std::make_unique<Button>(&context);
        button->signal_clicked().connect([this](Button* which) {
            ++clicks;
            clickedWith = which;
        });
        button->signal_button_press_event().connect([this](GdkEventButton*) {
            ++presses;
            return true; // the owner keeps the event, as the shell does
        });
        button->signal_button_release_event().connect(
            [this](GdkEventButton*) {
                ++releases;
                return true;
            },
            true);
        // At 40, 30 in the fixed; the pixel and pointer helpers use the button's own coordinates.
        fixed.put(*button, 40, 30);
    }

    void showAll()
    {
        window.show_all();
        ASSERT_TRUE(testing_harness::waitUntilMapped(*button));
    }

    int width() { return button->get_allocation().get_width(); }
    int height() { return button->get_allocation().get_height(); }

    qelk_test::XpmFixture images;
    QelK::QelGeneralMM context { false, false };
    QelK::QelWindowMM window { &context, 300, 200 };
    Gtk::Fixed fixed;
    Gtk::Button sound;
    std::unique_ptr<Button> button;
    int clicks = 0;
    int presses = 0;
    int releases = 0;
    int keyClicks = 0;
    Button* clickedWith = nullptr;
};

using ButtonLooks = testing::Types<QelK::QelButtonMM, QelK::QelButtonMM2>;
TYPED_TEST_SUITE(TouchButton, ButtonLooks);

TYPED_TEST(TouchButton, TapGivesPressReleaseKeyClickAndClickedWithTheButton)
{
    this->build(48);
    this->button->set_image(this->images.write("ok", 20, 20, 0x00ff00, 2));
    this->showAll();

    clickWidget(*this->button);

    EXPECT_EQ(this->presses, 1);
    EXPECT_EQ(this->releases, 1) << "handlers connected after the default ones still run";
    EXPECT_EQ(this->clicks, 1);
    EXPECT_EQ(this->clickedWith, this->button.get());
    EXPECT_EQ(this->keyClicks, 1);
    EXPECT_FALSE(this->button->is_pressed());
}

TYPED_TEST(TouchButton, HeldButtonLooksPressedUntilReleased)
{
    this->build(72);
    this->showAll();
    // Sampled above the press point, on the face.
    const unsigned idle = screenPixel(*this->button, 36, 20);

    pressWidgetAt(*this->button, 36, 36);
    EXPECT_TRUE(this->button->is_pressed());
    const unsigned held = screenPixel(*this->button, 36, 20);
    EXPECT_NE(colourName(held), colourName(idle)) << "the held face must look different";
    EXPECT_EQ(this->clicks, 0) << "a click comes with the release";
    EXPECT_EQ(this->keyClicks, 1) << "the key click comes with the press";

    releasePointer();
    EXPECT_FALSE(this->button->is_pressed());
    EXPECT_EQ(this->clicks, 1);
    EXPECT_EQ(colourName(screenPixel(*this->button, 36, 20)), colourName(idle));
}

TYPED_TEST(TouchButton, ReleaseAwayFromTheButtonIsNoClick)
{
    this->build(48);
    this->showAll();
    const unsigned idle = screenPixel(*this->button, 24, 10);

    pressWidgetAt(*this->button, 24, 24);
    // Released 100 pixels right and 60 down, beyond the 48-pixel button.
    testing_harness::movePointerTo(*this->button, 24 + 100, 24 + 60);
    releasePointer();

    EXPECT_EQ(this->clicks, 0);
    EXPECT_EQ(this->presses, 1);
    EXPECT_FALSE(this->button->is_pressed());
    EXPECT_EQ(colourName(screenPixel(*this->button, 24, 10)), colourName(idle));
}

TYPED_TEST(TouchButton, DisabledButtonIgnoresTouchesAndLooksGreyed)
{
    this->build(48);
    this->button->set_image(this->images.write("green", 20, 20, 0x00ff00));
    this->showAll();
    const unsigned enabledLook = screenPixel(*this->button, 24, 24);
    ASSERT_EQ(colourName(enabledLook), "#00FF00");

    this->button->set_enabled(false);
    EXPECT_FALSE(this->button->get_enabled());
    const unsigned disabledLook = screenPixel(*this->button, 24, 24);
    // The green image reads under half strength when greyed.
    EXPECT_LT(greenOf(disabledLook), 0x80u) << colourName(disabledLook);

    clickWidget(*this->button);
    // A disabled button gives no press, click or key click.
    EXPECT_EQ(this->presses, 0);
    EXPECT_EQ(this->clicks, 0);
    EXPECT_EQ(this->keyClicks, 0);

    this->button->set_enabled(true);
    EXPECT_EQ(colourName(screenPixel(*this->button, 24, 24)), "#00FF00");
    clickWidget(*this->button);
    EXPECT_EQ(this->clicks, 1);
}

TYPED_TEST(TouchButton, WithoutSizeCodeTheButtonTakesItsImageSize)
{
    this->build(0);
    this->showAll();
    EXPECT_EQ(this->width(), 48) << "no image yet: a finger-sized default";
    EXPECT_EQ(this->height(), 48);

    this->button->set_image(this->images.write("wide", 40, 30, 0xff00ff));
    // Lets the resize take effect before the allocation is read.
    testing_harness::settle(100);
    EXPECT_EQ(this->width(), 40);
    EXPECT_EQ(this->height(), 30);
    EXPECT_EQ(colourName(screenPixel(*this->button, 1, 1)), "#FF00FF");

    this->button->set_image(this->images.write("tall", 24, 50, 0xff00ff));
    testing_harness::settle(100);
    EXPECT_EQ(this->width(), 24);
    EXPECT_EQ(this->height(), 50);
}

TYPED_TEST(TouchButton, SizeCodeMakesASquareWithTheImageCentred)
{
    for (int size : { 48, 72 }) {
        SCOPED_TRACE(size);
        this->build(size);
        // 20 x 20 with a 4-pixel transparent frame: a 12 x 12 red middle.
        this->button->set_image(this->images.write("framed", 20, 20, 0xff0000, 4));
        this->showAll();

        EXPECT_EQ(this->width(), size);
        EXPECT_EQ(this->height(), size);
        // The 12 x 12 red middle runs from centre - 6 to centre + 5, so centre - 5 is inside while
        // centre - 8 and centre - 12 are outside.
        const int centre = size / 2;
        EXPECT_EQ(colourName(screenPixel(*this->button, centre, centre)), "#FF0000");
        EXPECT_EQ(colourName(screenPixel(*this->button, centre - 5, centre + 5)), "#FF0000");
        EXPECT_NE(colourName(screenPixel(*this->button, centre - 8, centre)), "#FF0000")
            << "the transparent frame shows the face";
        EXPECT_NE(colourName(screenPixel(*this->button, centre, centre - 12)), "#FF0000");
        // Dropped before the next size builds a new button in the same fixture.
        this->button.reset();
    }
}

TYPED_TEST(TouchButton, EveryPressGivesAKeyClickEvenWithoutAClick)
{
    this->build(48);
    this->showAll();
    clickWidget(*this->button);
    clickWidget(*this->button);
    pressWidgetAt(*this->button, 10, 10);
    testing_harness::movePointerTo(*this->button, 200, 150);
    releasePointer();
    // Two taps and one press released away give three key clicks but only two clicks.
    EXPECT_EQ(this->keyClicks, 3);
    EXPECT_EQ(this->clicks, 2);

    // Without a sound button a press is just a press.
    this->context.setSoundButton(nullptr);
    clickWidget(*this->button);
    EXPECT_EQ(this->keyClicks, 3);
    EXPECT_EQ(this->clicks, 3);
}

TYPED_TEST(TouchButton, BorderCanBeSwitchedOff)
{
    this->build(48);
    this->showAll();
    const unsigned withBorder = screenPixel(*this->button, 1, 24);
    // x 1 is the left edge pixel, where turning the border off changes the colour.
    this->button->disable_border(1);
    const unsigned withoutBorder = screenPixel(*this->button, 1, 24);
    EXPECT_NE(colourName(withBorder), colourName(withoutBorder));
    this->button->disable_border(0);
    EXPECT_EQ(colourName(screenPixel(*this->button, 1, 24)), colourName(withBorder));
}

TYPED_TEST(TouchButton, LabelIsWrittenOnTheFace)
{
    this->build(72);
    this->showAll();
    // No white in the face before a label is set.
    EXPECT_EQ(testing_harness::countPixels(*this->button, 4, 4, 64, 64, 0xffffff), 0);

    this->button->set_label("OK");
    EXPECT_EQ(this->button->get_label(), "OK");
    EXPECT_GT(testing_harness::countPixels(*this->button, 4, 4, 64, 64, 0xffffff), 10);
}
