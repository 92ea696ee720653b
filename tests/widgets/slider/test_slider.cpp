/*
 * Tests the slider widget by building it in a real window and driving it the way a user does: taps
 * on its plus and minus buttons, set_value, and icon state changes. Each test checks the stored
 * value, the percent label, the values the slide signal reported, which buttons are enabled, and
 * screen pixels of the track mark and the icon. SetUp writes solid-colour images into the sandbox,
 * so one pixel's colour shows which image was drawn. A test calls build and then show, in that
 * order, before it reads any pixels.
 */
#include "widgets/Slider.h"

#include "harness/SandboxRoot.h"
#include "harness/ScreenPixels.h"
#include "harness/XInput.h"

#include <gtest/gtest.h>
#include <gtkmm/window.h>
#include <qeltoolkit/QelGeneralMM.h>

#include <cctype>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using dorovozez::slider;
using testing_harness::clickWidget;
using testing_harness::colourName;
using testing_harness::ScreenGrab;
using testing_harness::writeSolidXpm;

namespace {

// SetUp writes these files into the sandbox. The slider reads the three track and button images
// from these fixed paths, and build passes it the three icon paths.
const char* const trackImage = "/usr/share/dorovozez/pixmaps/slider_slider.xpm";
const char* const plusImage = "/usr/share/dorovozez/pixmaps/slider_plus.xpm";
const char* const minusImage = "/usr/share/dorovozez/pixmaps/slider_min.xpm";
const char* const normalIcon = "/test/icons/normal.xpm";
const char* const activeIcon = "/test/icons/active.xpm";
const char* const activeAutoIcon = "/test/icons/active_auto.xpm";

// Every image is one flat colour, and each colour differs from the others, so reading one pixel
// shows which image is on screen. emptyBuffer is what the tests expect the icon area to show when
// no normal image was given.
constexpr unsigned trackColour = 0x404040;
constexpr unsigned markGreen = 0x00ff00;
constexpr unsigned normalColour = 0xc00000;
constexpr unsigned activeColour = 0x00a000;
constexpr unsigned activeAutoColour = 0x0000c0;
constexpr unsigned emptyBuffer = 0x000000;

// A row through the middle of the mark.
constexpr int markRow = 24;

// None passes empty names for all three icons, NormalOnly passes only the normal icon, and All
// passes all three.
enum class Icons { None, NormalOnly, All };

class SliderTest : public testing::Test {
protected:
    // The track is 125 x 48, the buttons are 36 x 36 and the icons are 110 x 144. iconColour
    // samples (55, 72), the centre of an icon, and markRow 24 is half the track's height.
    void SetUp() override
    {
        writeSolidXpm(sandbox, trackImage, 125, 48, trackColour);
        writeSolidXpm(sandbox, plusImage, 36, 36, 0xe0e0e0);
        writeSolidXpm(sandbox, minusImage, 36, 36, 0xe0e0e0);
        writeSolidXpm(sandbox, normalIcon, 110, 144, normalColour);
        writeSolidXpm(sandbox, activeIcon, 110, 144, activeColour);
        writeSolidXpm(sandbox, activeAutoIcon, 110, 144, activeAutoColour);
    }

    // Replaces any earlier slider in control. A null withContext falls back to the fixture's
    // context, so a slider built here never receives nullptr. The handlers capture this and read
    // control when the signal fires, so slides holds whatever get_value returns during the
    // emission, which the tests expect to be the stored, clamped value.
    slider& build(int min, int max, int step, int initial, Icons icons = Icons::All,
        QelK::QelGeneralMM* withContext = nullptr)
    {
        if (withContext == nullptr)
            withContext = &context;
        const std::string normal = icons == Icons::None ? "" : normalIcon;
        const std::string active = icons == Icons::All ? activeIcon : "";
        const std::string activeAuto = icons == Icons::All ? activeAutoIcon : "";
        control = std::make_unique<slider>(
            withContext, min, max, step, initial, normal, active, activeAuto);
        control->signal_slide().connect([this] { slides.push_back(control->get_value()); });
        control->signal_icon_released().connect([this] { ++iconReleases; });
        return *control;
    }

    // The window takes a single child, so a test that builds a second slider must call
    // window.remove() before it calls show again. A failing ASSERT here returns only from show,
    // not from the calling test.
    void show()
    {
        window.add(*control);
        window.show_all();
        ASSERT_TRUE(testing_harness::waitUntilMapped(control->track_area()));
    }

    // The label shows the value followed by a percent sign, for example "70%".
    std::string label() const { return control->value_label().get_text(); }
    // Grabs the icon area from the screen and returns the pixel at its centre.
    unsigned iconColour() { return ScreenGrab(control->icon_area()).pixel(55, 72); }
    // Returns the columns on markRow that are mark green, joined by commas. In these tests the
    // mark for value v covers columns v+12 and v+13, so value 0 gives "12,13" and value 100 gives
    // "112,113".
    std::string markColumns()
    {
        return ScreenGrab(control->track_area()).columnsOf(markGreen, markRow);
    }

    // The buttons follow the value: minus off at or below min, plus off at
    // or above max.
    void expectButtonsFollowTheValue(int min, int max)
    {
        // The rule also holds outside the range: at value 120 with max 100, plus is off and minus
        // is on.
        const int value = control->get_value();
        EXPECT_EQ(control->minus_button().get_enabled(), value > min) << "value " << value;
        EXPECT_EQ(control->plus_button().get_enabled(), value < max) << "value " << value;
    }

    testing_harness::SandboxRoot sandbox;
    QelK::QelGeneralMM context { false, false };
    Gtk::Window window;
    std::unique_ptr<slider> control;
    std::vector<int> slides; // the value each slide handler saw
    int iconReleases = 0;
};

// One row of the button table. slides stays empty when every tap lands on a button that is already
// disabled.
struct TapCase {
    const char* name;
    int initial;
    int step;
    bool plus; // which button is tapped
    int taps;
    int value; // afterwards
    const char* label;
    std::vector<int> slides; // values the handlers saw, one per change
};

// Lets gtest print a failing case by its name instead of as raw bytes.
void PrintTo(const TapCase& c, std::ostream* os) { *os << c.name; }

class SliderTaps : public SliderTest, public testing::WithParamInterface<TapCase> { };

// Taps one button c.taps times on a 0..100 slider, then checks everything the slider shows. For
// example, 50 with step 5 and three plus taps reaches 65, so the label is "65%" and the mark sits
// at columns 77 and 78.
TEST_P(SliderTaps, StepThroughTheButtonsAndStopAtTheEnds)
{
    const TapCase& c = GetParam();
    build(0, 100, c.step, c.initial);
    show();

    for (int i = 0; i < c.taps; ++i)
        clickWidget(c.plus ? control->plus_button() : control->minus_button());

    EXPECT_EQ(control->get_value(), c.value);
    EXPECT_EQ(label(), c.label);
    EXPECT_EQ(slides, c.slides);
    expectButtonsFollowTheValue(0, 100);
    EXPECT_EQ(markColumns(), std::to_string(c.value + 12) + "," + std::to_string(c.value + 13));
}

// Taps at an end clamp the value instead of overshooting: 95 + 10 stores 100 and 5 - 10 stores 0.
// Once the value is at an end, that button is disabled, so later taps change nothing. "minus down
// to 0 then off" goes 20 to 10 to 0, and its third tap hits the disabled minus button.
INSTANTIATE_TEST_SUITE_P(Table, SliderTaps,
    testing::Values(TapCase { "plus from 95 clamps at 100", 95, 10, true, 1, 100, "100%", { 100 } },
        TapCase { "minus from 5 clamps at 0", 5, 10, false, 1, 0, "0%", { 0 } },
        TapCase { "plus at 100 is off", 100, 10, true, 2, 100, "100%", {} },
        TapCase { "minus at 0 is off", 0, 5, false, 2, 0, "0%", {} },
        TapCase { "plus in steps of 5", 50, 5, true, 3, 65, "65%", { 55, 60, 65 } },
        TapCase { "minus down to 0 then off", 20, 10, false, 3, 0, "0%", { 10, 0 } }),
    [](const testing::TestParamInfo<TapCase>& info) {
        // gtest allows only letters, digits and underscores in parameter names, so every other
        // character becomes '_'. For example, "plus at 100 is off" becomes "plus_at_100_is_off".
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

// Walks one slider with step 25 through every kind of change. Plus taps take 50 to 75 and then to
// 100. set_value(120) keeps 120 even though it is above max, and minus then gives 95.
// set_value(-30) is raised to 0, and plus then gives 25. The last steps are set 0, set 100, and
// minus to 75. That sequence is the expected slides list.
TEST_F(SliderTest, ButtonsFollowTheValueThroughEveryKindOfChange)
{
    build(0, 100, 25, 50);
    show();
    expectButtonsFollowTheValue(0, 100);

    struct Step {
        const char* what;
        std::function<void()> act;
    };
    const Step steps[] = {
        { "plus", [&] { clickWidget(control->plus_button()); } },
        { "plus", [&] { clickWidget(control->plus_button()); } },
        { "set 120", [&] { control->set_value(120); } },
        { "minus from above the range", [&] { clickWidget(control->minus_button()); } },
        { "set -30", [&] { control->set_value(-30); } },
        { "plus", [&] { clickWidget(control->plus_button()); } },
        { "set 0", [&] { control->set_value(0); } },
        { "set 100", [&] { control->set_value(100); } },
        { "minus", [&] { clickWidget(control->minus_button()); } },
    };
    for (const Step& step : steps) {
        // Labels any failure inside this iteration with the step's name.
        SCOPED_TRACE(step.what);
        step.act();
        expectButtonsFollowTheValue(0, 100);
    }
    EXPECT_EQ(slides, (std::vector<int> { 75, 100, 120, 95, 0, 25, 0, 100, 75 }));

    // disable_buttons turns both buttons off whatever the value, and refresh_buttons brings back
    // the rule that follows the value.
    control->disable_buttons();
    EXPECT_FALSE(control->minus_button().get_enabled());
    EXPECT_FALSE(control->plus_button().get_enabled());
    control->refresh_buttons();
    expectButtonsFollowTheValue(0, 100);
}

struct SetValueCase {
    int set;
    int stored;
    const char* label;
};

void PrintTo(const SetValueCase& c, std::ostream* os) { *os << "set_value(" << c.set << ")"; }

class SliderSetValue : public SliderTest, public testing::WithParamInterface<SetValueCase> { };

// Each set_value emits the slide signal exactly once, and the handler already sees the stored
// value, not the requested one.
TEST_P(SliderSetValue, ShowsTheValueAndPullsOnlyValuesBelowTheMinimumUp)
{
    const SetValueCase& c = GetParam();
    build(0, 100, 10, 50);
    show();

    control->set_value(c.set);

    EXPECT_EQ(control->get_value(), c.stored);
    EXPECT_EQ(label(), c.label);
    EXPECT_EQ(slides, std::vector<int> { c.stored }) << "one change, seen with the stored value";
    expectButtonsFollowTheValue(0, 100);
}

// Values above the maximum are kept as they are (120 stays 120), values below the minimum are
// raised to it (-5 becomes 0), and values between steps are not snapped (7 stays 7 with step 10).
INSTANTIATE_TEST_SUITE_P(Table, SliderSetValue,
    testing::Values(SetValueCase { 40, 40, "40%" }, SetValueCase { 0, 0, "0%" },
        SetValueCase { 100, 100, "100%" }, SetValueCase { 120, 120, "120%" },
        SetValueCase { -5, 0, "0%" }, SetValueCase { 7, 7, "7%" }));

// The value is set before the window is mapped. The label changes at once, while the mark is first
// drawn once the track area has its size.
TEST_F(SliderTest, ChangesBeforeTheFirstConfigureAreDrawnWhenItComes)
{
    build(0, 100, 10, 20);
    control->set_value(70);
    EXPECT_EQ(label(), "70%");

    show();

    // 70 + 12 gives column 82. The pixel checks that follow show the mark covers rows 6 to 41,
    // with track colour just above and just below it.
    EXPECT_EQ(markColumns(), "82,83");
    ScreenGrab track(control->track_area());
    EXPECT_EQ(colourName(track.pixel(82, 5)), colourName(trackColour));
    EXPECT_EQ(colourName(track.pixel(82, 6)), colourName(markGreen));
    EXPECT_EQ(colourName(track.pixel(82, 41)), colourName(markGreen));
    EXPECT_EQ(colourName(track.pixel(82, 42)), colourName(trackColour));
}

TEST_F(SliderTest, MarkMovesWithTheValueAcrossTheWholeTrack)
{
    build(0, 100, 10, 0);
    show();
    EXPECT_EQ(markColumns(), "12,13");
    clickWidget(control->plus_button());
    // The plus tap moves the value from 0 to 10. Columns 12 and 13 must no longer be green, so the
    // old mark must be painted over, not left behind.
    EXPECT_EQ(markColumns(), "22,23") << "the old mark is gone";
    control->set_value(100);
    EXPECT_EQ(markColumns(), "112,113");
}

TEST_F(SliderTest, WithoutTrackImageOnlyTheCurrentMarkIsShown)
{
    // Deletes the track image from its real location in the sandbox, so the slider starts without
    // it.
    ASSERT_EQ(std::remove(sandbox.path(trackImage).c_str()), 0);
    build(0, 100, 10, 40);
    show();
    clickWidget(control->plus_button());
    clickWidget(control->plus_button());
    // 40 plus two taps is 60, giving columns 72 and 73. The marks drawn earlier at 52 and 53 and
    // at 62 and 63 must not remain on the bare track.
    EXPECT_EQ(markColumns(), "72,73");
}

// shown is the colour the icon centre should have after set_icon_state(active, automatic).
struct IconCase {
    Icons icons;
    bool active;
    bool automatic;
    unsigned shown;
};

void PrintTo(const IconCase& c, std::ostream* os)
{
    *os << (c.icons == Icons::All          ? "all images"
            : c.icons == Icons::NormalOnly ? "normal only"
                                           : "no image")
        << (c.active ? ", active" : ", not active") << (c.automatic ? ", automatic" : "");
}

class SliderIcon : public SliderTest, public testing::WithParamInterface<IconCase> { };

// If the image for the new state is missing, the icon falls back to the normal image. With no
// images at all, the icon area stays emptyBuffer. before records which of those two cases applies,
// so the last check compares against it.
TEST_P(SliderIcon, ShowsTheImageOfItsStateOnlyWhenThatImageExists)
{
    const IconCase& c = GetParam();
    build(0, 100, 10, 50, c.icons);
    show();
    const unsigned before = iconColour();
    EXPECT_EQ(colourName(before), colourName(c.icons == Icons::None ? emptyBuffer : normalColour));

    control->set_icon_state(c.active, c.automatic);
    EXPECT_EQ(colourName(iconColour()), colourName(c.shown));

    // Back to normal always shows the normal image again (when there is one).
    control->set_icon_state(false, false);
    EXPECT_EQ(colourName(iconColour()), colourName(before));
}

// automatic alone, without active, still shows the normal image. active with automatic shows the
// active-auto image only when it was given, and NormalOnly shows the normal image in every state.
INSTANTIATE_TEST_SUITE_P(Table, SliderIcon,
    testing::Values(IconCase { Icons::All, false, false, normalColour },
        IconCase { Icons::All, false, true, normalColour },
        IconCase { Icons::All, true, false, activeColour },
        IconCase { Icons::All, true, true, activeAutoColour },
        IconCase { Icons::NormalOnly, true, false, normalColour },
        IconCase { Icons::NormalOnly, true, true, normalColour },
        IconCase { Icons::None, true, true, emptyBuffer }));

// Like the value, an icon state set before the window is mapped is drawn once the icon area gets
// its size.
TEST_F(SliderTest, IconStateSetBeforeShowingIsDrawnAtTheFirstConfigure)
{
    build(0, 100, 10, 50);
    control->set_icon_state(true, true);
    show();
    EXPECT_EQ(colourName(iconColour()), colourName(activeAutoColour));
}

TEST_F(SliderTest, LiftingTheFingerFromTheIconIsReportedOnceWithoutChangingTheValue)
{
    build(0, 100, 10, 50);
    show();

    // Presses at the icon's centre and holds. The signal fires only on release, and a plain click
    // counts as one more release.
    testing_harness::pressWidgetAt(control->icon_area(), 55, 72);
    EXPECT_EQ(iconReleases, 0) << "the press alone reports nothing";
    testing_harness::releasePointer();
    EXPECT_EQ(iconReleases, 1);

    clickWidget(control->icon_area());
    EXPECT_EQ(iconReleases, 2);
    // Icon releases must not touch the value or emit the slide signal.
    EXPECT_TRUE(slides.empty());
    EXPECT_EQ(control->get_value(), 50);
}

TEST_F(SliderTest, WithoutAContextTheSliderUsesOneOfItsOwn)
{
    // Builds the slider directly instead of through build, which would replace nullptr with the
    // fixture's context. No icon handler is connected here. The plus tap takes 30 to 40, so the
    // mark sits at columns 52 and 53.
    control
        = std::make_unique<slider>(nullptr, 0, 100, 10, 30, normalIcon, activeIcon, activeAutoIcon);
    control->signal_slide().connect([this] { slides.push_back(control->get_value()); });
    show();

    EXPECT_EQ(colourName(iconColour()), colourName(normalColour));
    clickWidget(control->plus_button());
    EXPECT_EQ(slides, std::vector<int> { 40 });
    EXPECT_EQ(markColumns(), "52,53");
}

TEST_F(SliderTest, TracesItsMethodsOnlyWhenDebuggingIsOn)
{
    // The first flag of the context turns method tracing on, as this test shows. The expected
    // trace has the plus handler's line followed by the value-changed line, indented one level
    // beneath it.
    QelK::QelGeneralMM debugContext { true, false };
    testing::internal::CaptureStdout();
    build(0, 100, 10, 30, Icons::All, &debugContext);
    show();
    clickWidget(control->plus_button());
    const std::string traced = testing::internal::GetCapturedStdout();
    EXPECT_NE(traced.find("void slider::on_btnplus_clicked(QelK::QelButtonMM*)\n"
                          "  void slider::on_value_changed()\n"),
        std::string::npos)
        << traced;
    // The traced slider is removed from the window and destroyed before the second build, because
    // the window takes only one child.
    window.remove();
    control.reset();

    testing::internal::CaptureStdout();
    // Rebuilt with the fixture's context, whose flags are both off, the same tap must print
    // nothing at all.
    build(0, 100, 10, 30);
    show();
    clickWidget(control->plus_button());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

} // namespace
