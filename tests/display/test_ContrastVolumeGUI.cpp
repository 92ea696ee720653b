/*
 * Tests the contrast and volume page as shown in a real window: brightness sun and moon sliders
 * built on the backlight module, microphone and speaker sliders built on the sound module, over a
 * sandbox with two backlight devices and stub sudo and sync commands. Tests click widgets, then
 * check slider labels, which of the three icon images appears on screen (by comparing pixels), the
 * device and value files, and the simulated card's control values. The card must exist before the
 * page is built. TearDown destroys the page first, then releases both modules in case the page
 * failed to.
 */
#include "display/ContrastVolumeGUI.h"

#include "display/Backlight.h"
#include "display/BacklightSandbox.h"
#include "display/SoundVolume.h"
#include "display/TestSoundCard.h"
#include "harness/MainLoop.h"
#include "harness/ScreenPixels.h"
#include "harness/Screenshot.h"
#include "harness/XInput.h"
#include "system/SystemPath.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <qeltoolkit/QelGeneralMM.h>
#include <qeltoolkit/QelWindowMM.h>

#include <memory>
#include <string>
#include <vector>

using display_testing::lightFlag;
using display_testing::TestSoundCard;
using display_testing::untouched;
using dorovozez::ContrastVolumeGUI;
using dorovozez::slider;
using testing_harness::clickWidget;

namespace {

const char* const pixmaps = "/usr/share/dorovozez/pixmaps/";
// A lighting poll interval that lets a test see the page follow the lights
// in a moment.
constexpr unsigned shortPoll = 10; // ms

class ContrastVolumePage : public testing::Test, protected display_testing::BacklightSandbox {
protected:
    void SetUp() override
    {
        // Installs the page's data under the sandbox so the pixmaps that iconOf compares against
        // can be loaded.
        sandbox.installData();
        sandbox.addStubCommand("sudo");
        sandbox.addStubCommand("sync");
        // Two devices with different scales: each gets the setting by its own.
        addDevice("backlight_isb", "255");
        addDevice("rize-bl", "100");
    }

    void TearDown() override
    {
        page.reset();
        // A page that failed to go must not leave its modules to the next test.
        dorovozez::ScreenConfigureDestroy();
        dorovozez::SoundConfigureDestroy();
    }

    // All four files must be in place before the page is built, because building it reads them.
    void storeBrightness(const char* sun, const char* moon, const char* mode, const char* lights)
    {
        store("backlight_sun", sun);
        store("backlight_moon", moon);
        store("backlight_mode", mode);
        sandbox.writeFile(lightFlag, lights);
    }

    void buildAndShow()
    {
        // A short poll interval, so that tests see the lights followed quickly.
        page = std::make_unique<ContrastVolumeGUI>(&context, shortPoll);
        window.add(*page);
        window.show_all();
        // Waiting for the last slider's track to be mapped ensures the page has been drawn before
        // any pixel comparison or click.
        ASSERT_TRUE(testing_harness::waitUntilMapped(page->speaker_slider().track_area()));
    }

    // Which of the slider's three images its icon shows on the screen.
    std::string iconOf(slider& control, const std::string& image)
    {
        testing_harness::ScreenGrab shown(control.icon_area());
        // Checked in order; the first image with no differing pixel wins.
        const std::pair<const char*, std::string> looks[] = {
            { "normal", image + ".xpm" },
            { "active", image + "_active.xpm" },
            { "active-automatic", image + "_active_auto.xpm" },
        };
        for (const auto& look : looks) {
            GdkPixmap* pixmap = context.create_pixmap(dorovozez::systemPath(pixmaps + look.second));
            // Reported as a string so that a missing image fails the comparison with its name
            // instead of matching nothing silently.
            if (pixmap == nullptr)
                return "missing " + look.second;
            if (shown.differencesFrom(pixmap) == 0)
                return look.first;
        }
        return "none of the images";
    }
    std::string sunIcon() { return iconOf(page->sun_slider(), "screen1_sun"); }
    std::string moonIcon() { return iconOf(page->moon_slider(), "screen1_moon"); }

    static std::string labelOf(const slider& control) { return control.value_label().get_text(); }

    // With DOROVOZEZ_SCREENSHOT_DIR set, keeps a picture of the page.
    void screenshot(const std::string& name)
    {
        EXPECT_TRUE(testing_harness::keepScreenshot(window, name));
    }

    std::unique_ptr<TestSoundCard> card;
    // Created before the window and the page, which both use it.
    QelK::QelGeneralMM context { false, false };
    // The page's share of the main window, left of the tab column.
    QelK::QelWindowMM window { &context, 516, 672 };
    std::unique_ptr<ContrastVolumeGUI> page;
};

TEST_F(ContrastVolumePage, FollowsTheLightsOnceASecondByDefault)
{
    storeBrightness("7", "2", "0", "0");
    const gint64 before = g_get_monotonic_time();
    // Built without an interval, so the default one-second poll applies.
    page = std::make_unique<ContrastVolumeGUI>(&context);
    const gint64 after = g_get_monotonic_time();

    const gint64 due = display_testing::nextPollTime();
    EXPECT_GE(due, before + 1000 * G_TIME_SPAN_MILLISECOND);
    EXPECT_LE(due, after + 1000 * G_TIME_SPAN_MILLISECOND);
}

TEST_F(ContrastVolumePage, ShowsStoredBrightnessAndFollowsTheLights)
{
    storeBrightness("7", "2", "0", "0");
    buildAndShow();

    // Stored values 7 and 2 on the 0..10 scale show as 70% and 20%.
    EXPECT_EQ(labelOf(page->sun_slider()), "70%");
    EXPECT_EQ(labelOf(page->moon_slider()), "20%");
    EXPECT_EQ(sunIcon(), "active-automatic");
    EXPECT_EQ(moonIcon(), "normal");
    // Building the page applies the day value once more: 7 of 10.
    EXPECT_EQ(brightnessOf("backlight_isb"), "178");
    EXPECT_EQ(brightnessOf("rize-bl"), "70");
    screenshot("automatic-day");

    sandbox.writeFile(lightFlag, "1\n");
    ASSERT_TRUE(testing_harness::runMainLoopUntil(
        [&] { return brightnessOf("backlight_isb") == "51"; }, 10000));

    EXPECT_EQ(brightnessOf("rize-bl"), "20");
    EXPECT_EQ(stored("backlight"), "2");
    // Mode 0 marks whichever side the lights choose as active-automatic; the other icon goes back
    // to normal.
    EXPECT_EQ(sunIcon(), "normal");
    EXPECT_EQ(moonIcon(), "active-automatic");
    EXPECT_EQ(labelOf(page->sun_slider()), "70%") << "the values themselves stay";
    EXPECT_EQ(labelOf(page->moon_slider()), "20%");
    screenshot("automatic-night");
}

TEST_F(ContrastVolumePage, TappingTheSunIconStepsDayNightAutomaticAndStoresEachMode)
{
    storeBrightness("7", "2", "0", "0");
    buildAndShow();

    struct Step {
        const char* mode;
        const char* sunIcon;
        const char* moonIcon;
        const char* isb; // the side in force, scaled to 255
        const char* screenshot;
    };
    const Step steps[] = {
        { "1", "active", "normal", "178", "day" },
        { "2", "normal", "active", "51", "night" },
        { "0", "active-automatic", "normal", "178", nullptr },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string("mode ") + step.mode);
        // Resetting the device file before each tap proves that this tap wrote the value checked
        // below.
        sandbox.writeFile(deviceDir("backlight_isb") + "/brightness", untouched);
        clickWidget(page->sun_slider().icon_area());
        EXPECT_EQ(stored("backlight_mode"), step.mode);
        EXPECT_EQ(sunIcon(), step.sunIcon);
        EXPECT_EQ(moonIcon(), step.moonIcon);
        EXPECT_EQ(brightnessOf("backlight_isb"), step.isb);
        // Both buttons being enabled afterwards shows that the tap did not leave the sliders
        // disabled.
        EXPECT_TRUE(page->sun_slider().plus_button().get_enabled()) << "buttons are back";
        EXPECT_TRUE(page->moon_slider().minus_button().get_enabled());
        if (step.screenshot != nullptr)
            screenshot(step.screenshot);
    }
    EXPECT_EQ(labelOf(page->sun_slider()), "70%");
}

TEST_F(ContrastVolumePage, TappingTheMoonIconStepsTheSameMode)
{
    // Mode 1 here, so one tap on the moon icon advances the same cycle to night (2), and rize-bl
    // gets 2 of 10 of 100 = 20.
    storeBrightness("7", "2", "1", "0");
    buildAndShow();
    ASSERT_EQ(sunIcon(), "active");

    clickWidget(page->moon_slider().icon_area());

    EXPECT_EQ(stored("backlight_mode"), "2");
    EXPECT_EQ(moonIcon(), "active");
    EXPECT_EQ(sunIcon(), "normal");
    EXPECT_EQ(brightnessOf("rize-bl"), "20");
}

TEST_F(ContrastVolumePage, PlusOnTheSunRaisesEveryDeviceByItsOwnScale)
{
    storeBrightness("7", "2", "0", "0");
    buildAndShow();

    struct Step {
        const char* label;
        const char* isb; // of 255
        const char* rize; // of 100
    };
    const Step steps[]
        = { { "80%", "204", "80" }, { "90%", "229", "90" }, { "100%", "255", "100" } };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.label);
        clickWidget(page->sun_slider().plus_button());
        EXPECT_EQ(labelOf(page->sun_slider()), step.label);
        EXPECT_EQ(brightnessOf("backlight_isb"), step.isb);
        EXPECT_EQ(brightnessOf("rize-bl"), step.rize);
    }
    EXPECT_EQ(stored("backlight_sun"), "10");
    EXPECT_EQ(stored("backlight"), "10");
    EXPECT_FALSE(page->sun_slider().plus_button().get_enabled()) << "at 100 %";
    EXPECT_TRUE(page->sun_slider().minus_button().get_enabled());
    ASSERT_NE(dorovozez::ScreenGetState(), nullptr);
    EXPECT_EQ(dorovozez::ScreenGetState()->sun, 10);
}

TEST_F(ContrastVolumePage, NightValueChangedByDayIsStoredButNotShown)
{
    storeBrightness("7", "2", "0", "0");
    buildAndShow();

    clickWidget(page->moon_slider().minus_button());
    clickWidget(page->moon_slider().minus_button());
    // Starting at 2, two clicks reach 0 and the third has no effect because the minus button is by
    // then disabled.
    clickWidget(page->moon_slider().minus_button()); // stops at 0

    EXPECT_EQ(labelOf(page->moon_slider()), "0%");
    EXPECT_FALSE(page->moon_slider().minus_button().get_enabled());
    EXPECT_EQ(stored("backlight_moon"), "0");
    EXPECT_EQ(brightnessOf("backlight_isb"), "178") << "the day value stays in force";

    sandbox.writeFile(lightFlag, "1");
    // Once the lights turn on, the moon value 0 is applied as raw 1.
    ASSERT_TRUE(testing_harness::runMainLoopUntil(
        [&] { return brightnessOf("backlight_isb") == "1"; }, 10000))
        << "night 0 is the dimmest setting, never dark";
}

TEST_F(ContrastVolumePage, WithoutASoundCardShowsFourSlidersThatMoveAndWriteNothing)
{
    storeBrightness("5", "3", "0", "0");
    testing::internal::CaptureStdout();
    buildAndShow();
    const std::string out = testing::internal::GetCapturedStdout();
    // Without a card the sound module prints this and keeps no state.
    EXPECT_NE(out.find("alsa stuff disabled...\n"), std::string::npos) << out;
    ASSERT_EQ(dorovozez::SoundGetState(), nullptr);

    // Top to bottom below the page's top margin, one icon height apart.
    slider* const order[] = { &page->sun_slider(), &page->moon_slider(), &page->mic_slider(),
        &page->speaker_slider() };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(order[i]->icon_area().is_mapped());
        // Each slider's icon sits 144 pixels below the previous one, starting at 80: the
        // microphone icon, for example, is at 80 + 144 * 2 = 368.
        EXPECT_EQ(order[i]->icon_area().get_allocation().get_y(), 80 + 144 * i);
        EXPECT_EQ(order[i]->icon_area().get_allocation().get_x(), 87);
        EXPECT_EQ(order[i]->plus_button().get_allocation().get_y(), 80 + 144 * i + 48);
    }
    EXPECT_EQ(labelOf(page->mic_slider()), "0%");
    EXPECT_EQ(labelOf(page->speaker_slider()), "0%");
    screenshot("no-sound-card");

    clickWidget(page->mic_slider().plus_button());
    clickWidget(page->mic_slider().plus_button());
    clickWidget(page->speaker_slider().plus_button());
    clickWidget(page->speaker_slider().plus_button());
    // One click moves a volume slider by 5%: two clicks on plus give 10%, and plus, plus, minus
    // gives 5%.
    clickWidget(page->speaker_slider().minus_button());

    EXPECT_EQ(labelOf(page->mic_slider()), "10%");
    EXPECT_EQ(labelOf(page->speaker_slider()), "5%");
    EXPECT_EQ(page->speaker_slider().get_value(), 5);
    // With no card, no volume file is written and alsactl is never called through sudo.
    EXPECT_FALSE(sandbox.exists("/mnt/data/dorovozez/sound_playback"));
    EXPECT_FALSE(sandbox.exists("/mnt/data/dorovozez/sound_capture"));
    EXPECT_TRUE(sandbox.stubCalls("sudo").empty());
}

TEST_F(ContrastVolumePage, VolumeChangesReachTheSoundCardAndTheirFiles)
{
    // The card is installed before the page is built, so the page opens it during construction.
    card = std::make_unique<TestSoundCard>(sandbox, TestSoundCard::stereo);
    store("sound_playback", "50");
    store("sound_capture", "35");
    testing::internal::CaptureStdout();
    buildAndShow();
    testing::internal::GetCapturedStdout();
    ASSERT_NE(dorovozez::SoundGetState(), nullptr);

    EXPECT_EQ(labelOf(page->speaker_slider()), "50%");
    EXPECT_EQ(labelOf(page->mic_slider()), "35%");
    EXPECT_EQ(card->value("PCM Playback Volume"), "70,70"); // 50 % stretched into 40..100
    EXPECT_EQ(card->value("Capture Volume"), "35,35");

    testing::internal::CaptureStdout();
    clickWidget(page->speaker_slider().plus_button());
    clickWidget(page->mic_slider().minus_button());
    testing::internal::GetCapturedStdout();

    EXPECT_EQ(labelOf(page->speaker_slider()), "55%");
    // 55% stretched into 40..100 is 40 + 55 * 60 / 100 = 73 on both channels.
    EXPECT_EQ(card->value("PCM Playback Volume"), "73,73");
    EXPECT_EQ(stored("sound_playback"), "55");
    EXPECT_EQ(labelOf(page->mic_slider()), "30%");
    EXPECT_EQ(card->value("Capture Volume"), "30,30");
    EXPECT_EQ(stored("sound_capture"), "30");
    // Each change is also saved by running alsactl store through sudo.
    EXPECT_EQ(sandbox.stubCalls("sudo").back(), "alsactl store");
}

TEST_F(ContrastVolumePage, SpeakerAtZeroMutesTheCard)
{
    card = std::make_unique<TestSoundCard>(sandbox, TestSoundCard::stereo);
    store("sound_playback", "5");
    testing::internal::CaptureStdout();
    buildAndShow();
    // One step down from 5% reaches 0%, which sets the volume to 0 and also turns the playback
    // switch off on both channels.
    clickWidget(page->speaker_slider().minus_button());
    testing::internal::GetCapturedStdout();

    EXPECT_EQ(labelOf(page->speaker_slider()), "0%");
    EXPECT_EQ(card->value("PCM Playback Volume"), "0,0");
    EXPECT_EQ(card->value("PCM Playback Switch"), "0,0");
    EXPECT_EQ(stored("sound_playback"), "0");
    EXPECT_FALSE(page->speaker_slider().minus_button().get_enabled());
}

TEST_F(ContrastVolumePage, DestroyingThePageLeavesNothingOnTheMainLoop)
{
    card = std::make_unique<TestSoundCard>(sandbox, TestSoundCard::stereo);
    storeBrightness("7", "2", "0", "0");
    testing::internal::CaptureStdout();
    buildAndShow();
    testing::internal::GetCapturedStdout();
    ASSERT_NE(dorovozez::ScreenGetState(), nullptr);
    ASSERT_NE(dorovozez::SoundGetState(), nullptr);
    const unsigned int poll = dorovozez::ScreenGetState()->pollSource;
    ASSERT_NE(g_main_context_find_source_by_id(nullptr, poll), nullptr);

    page.reset();

    EXPECT_EQ(dorovozez::ScreenGetState(), nullptr);
    EXPECT_EQ(dorovozez::SoundGetState(), nullptr);
    EXPECT_EQ(g_main_context_find_source_by_id(nullptr, poll), nullptr);
    // The card's log ends with the page closing it.
    EXPECT_EQ(card->log().back(), "close");
    sandbox.writeFile(deviceDir("backlight_isb") + "/brightness", untouched);
    sandbox.writeFile(lightFlag, "1");
    // A poll left on the main loop would, within thirty intervals, apply night to the device that
    // was just reset.
    testing_harness::runMainLoopFor(30 * shortPoll);
    EXPECT_EQ(brightnessOf("backlight_isb"), untouched);
}

} // namespace
