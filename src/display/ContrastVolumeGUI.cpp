/*
 * Builds the screen and sound page and ties its four sliders to the backlight and sound modules.
 * Each slider's slide signal runs a handler that sends the new value to its module. The brightness
 * sliders work in percent, while sun and moon hold backlight steps; brightnessPercent and
 * adjust_brightness convert between the two. The constructor starts sound, then the backlight. It
 * loads the saved brightness into sun and moon, then sets every slider so that its handler applies
 * the saved value again, and only then connects the icon taps. The destructor releases sound, then
 * the backlight.
 */
#include "display/ContrastVolumeGUI.h"

#include "display/Backlight.h"
#include "display/SoundVolume.h"
#include "widgets/MethodTrace.h"

#include <algorithm>
#include <climits>

namespace dorovozez {
namespace {

const char* const micImage = "/usr/share/dorovozez/pixmaps/screen1_mic.xpm";
const char* const speakerImage = "/usr/share/dorovozez/pixmaps/screen1_speaker.xpm";
const char* const sunImage = "/usr/share/dorovozez/pixmaps/screen1_sun.xpm";
const char* const sunActiveImage = "/usr/share/dorovozez/pixmaps/screen1_sun_active.xpm";
const char* const sunActiveAutoImage = "/usr/share/dorovozez/pixmaps/screen1_sun_active_auto.xpm";
const char* const moonImage = "/usr/share/dorovozez/pixmaps/screen1_moon.xpm";
const char* const moonActiveImage = "/usr/share/dorovozez/pixmaps/screen1_moon_active.xpm";
const char* const moonActiveAutoImage = "/usr/share/dorovozez/pixmaps/screen1_moon_active_auto.xpm";

// Step sizes are in slider percent, so one brightness step of 10 equals one backlight step.
constexpr int volumeStep = 5;
constexpr int brightnessStep = 10;
// The brightness sliders show percent, the backlight counts 0 to 10.
constexpr int percentPerBacklightStep = 10;

// The slider position of a backlight value; a value file holding a number
// far out of range must not overflow.
int brightnessPercent(int backlightValue)
{
    // Example: a backlight value of 7 becomes 70; INT_MAX becomes a product above INT_MAX that
    // clamps to INT_MAX.
    const long long percent = static_cast<long long>(backlightValue) * percentPerBacklightStep;
    return static_cast<int>(std::clamp<long long>(percent, INT_MIN, INT_MAX));
}

// Used both by the backlight's icon callback and by the constructor, which sets the saved icon
// state before any callback can fire.
void showIcons(slider& sunSlider, slider& moonSlider, const ScreenIcons& icons)
{
    sunSlider.set_icon_state(icons.sun.active, icons.sun.automatic);
    moonSlider.set_icon_state(icons.moon.active, icons.moon.automatic);
}

} // namespace

// Mic and speaker sliders get one image each; sun and moon get three each: plain, active and
// active-automatic.
ContrastVolumeGUI::ContrastVolumeGUI(QelK::QelGeneralMM* context_, unsigned lightingPollMs)
    : micSlider(context_, 0, 100, volumeStep, 0, micImage)
    , speakerSlider(context_, 0, 100, volumeStep, 0, speakerImage)
    , sunSlider(context_, 0, 100, brightnessStep, 0, sunImage, sunActiveImage, sunActiveAutoImage)
    , moonSlider(
          context_, 0, 100, brightnessStep, 0, moonImage, moonActiveImage, moonActiveAutoImage)
    , box(false, 0)
    , context(context_)
{
    MethodTrace trace(context, "ContrastVolumeGUI::ContrastVolumeGUI(QelK::QelGeneralMM*)");

    // The box sits 80 pixels below the top of the page, and the packing order gives the stacking
    // order top to bottom.
    put(box, 0, 80);
    box.pack_start(sunSlider, Gtk::PACK_EXPAND_WIDGET, 0);
    box.pack_start(moonSlider, Gtk::PACK_EXPAND_WIDGET, 0);
    box.pack_start(micSlider, Gtk::PACK_EXPAND_WIDGET, 0);
    box.pack_start(speakerSlider, Gtk::PACK_EXPAND_WIDGET, 0);

    // These connections come before the set_value calls below, so those calls run the handlers.
    sunSlider.signal_slide().connect(sigc::mem_fun(*this, &ContrastVolumeGUI::on_contrast_slide));
    moonSlider.signal_slide().connect(
        sigc::mem_fun(*this, &ContrastVolumeGUI::on_contrastmoon_slide));
    micSlider.signal_slide().connect(sigc::mem_fun(*this, &ContrastVolumeGUI::on_lineIn_slide));
    speakerSlider.signal_slide().connect(
        sigc::mem_fun(*this, &ContrastVolumeGUI::on_speaker_slide));

    // SoundConfigInit replays its own saved files, so the sound values reach the mixer here as
    // well as below.
    SoundConfigInit();
    // The backlight state is released in our destructor, before the
    // sliders go, so the callback never outlives them.
    ScreenConfigureInit(
        [this](const ScreenIcons& icons) { showIcons(sunSlider, moonSlider, icons); },
        lightingPollMs);

    const T_ScreenEdit* screen = ScreenGetState();
    // Without backlight state, sun and moon stay 0 and the brightness sliders and icons are left
    // as built.
    if (screen != nullptr) {
        // Both values are loaded before either slider is set, because the sun slider's handler
        // sends sun and moon together; moon must already hold its saved value, not 0.
        sun = screen->sun;
        moon = screen->moon;
    }
    show_all();

    // Each set_value runs its slide handler, so the saved volumes and
    // brightness reach the hardware again.
    if (const T_SoundEdit* sound = SoundGetState()) {
        // Both volumes are copied before either set_value, since each set_value runs a handler
        // that rewrites the state record.
        const int capture = sound->capture;
        const int playback = sound->playback;
        micSlider.set_value(capture);
        speakerSlider.set_value(playback);
    }
    if (screen != nullptr) {
        sunSlider.set_value(brightnessPercent(sun));
        moonSlider.set_value(brightnessPercent(moon));
        showIcons(sunSlider, moonSlider, ScreenIconsFor(screen->mode, screen->night));
    }

    // Connected last, after the icons show the saved mode. Both icons share one handler, so a tap
    // on either one steps the same mode.
    sunSlider.signal_icon_released().connect(
        sigc::mem_fun(*this, &ContrastVolumeGUI::on_mode_icon_released));
    moonSlider.signal_icon_released().connect(
        sigc::mem_fun(*this, &ContrastVolumeGUI::on_mode_icon_released));
}

ContrastVolumeGUI::~ContrastVolumeGUI()
{
    MethodTrace trace(context, "ContrastVolumeGUI::~ContrastVolumeGUI()");
    SoundConfigureDestroy();
    ScreenConfigureDestroy();
}

// The integer division drops the units digit, so a slider value of 75 gives 7. Both sides are sent
// on every change. Without backlight state, only the member changes.
void ContrastVolumeGUI::adjust_brightness(slider& side, int& backlightValue)
{
    side.disable_buttons();
    backlightValue = side.get_value() / percentPerBacklightStep;
    if (ScreenGetState() != nullptr)
        ScreenAdjustBrightness(sun, moon, true);
    side.refresh_buttons();
}

void ContrastVolumeGUI::on_contrast_slide()
{
    MethodTrace trace(context, "void ContrastVolumeGUI::on_contrast_slide()");
    adjust_brightness(sunSlider, sun);
}

void ContrastVolumeGUI::on_contrastmoon_slide()
{
    MethodTrace trace(context, "void ContrastVolumeGUI::on_contrastmoon_slide()");
    adjust_brightness(moonSlider, moon);
}

void ContrastVolumeGUI::on_lineIn_slide()
{
    MethodTrace trace(context, "void ContrastVolumeGUI::on_lineIn_slide()");
    // Without sound state the slider still moves, but nothing is sent.
    if (SoundGetState() != nullptr)
        SoundAdjustCaptureVolume(micSlider.get_value());
}

void ContrastVolumeGUI::on_speaker_slide()
{
    MethodTrace trace(context, "void ContrastVolumeGUI::on_speaker_slide()");
    if (SoundGetState() != nullptr)
        SoundAdjustPlaybackVolume(speakerSlider.get_value());
}

void ContrastVolumeGUI::on_mode_icon_released()
{
    MethodTrace trace(context, "void ContrastVolumeGUI::on_mode_icon_released()");
    moonSlider.disable_buttons();
    sunSlider.disable_buttons();
    // The cycle is day to night, night to automatic, automatic to day. Any other mode value leaves
    // the mode unchanged, but the buttons are still refreshed.
    switch (ScreenGetMode()) {
    case BACKLIGHT_MODE_DAY:
        ScreenSetMode(BACKLIGHT_MODE_NIGHT, true);
        break;
    case BACKLIGHT_MODE_NIGHT:
        ScreenSetMode(BACKLIGHT_MODE_AUTOMATIC, true);
        break;
    case BACKLIGHT_MODE_AUTOMATIC:
        ScreenSetMode(BACKLIGHT_MODE_DAY, true);
        break;
    }
    moonSlider.refresh_buttons();
    sunSlider.refresh_buttons();
}

} // namespace dorovozez
