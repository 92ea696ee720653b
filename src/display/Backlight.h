// Screen brightness of the terminal.
//
// Keeps the day (sun) and night (moon) brightness, each 0 to 10, and the
// brightness mode (automatic from the tractor's lighting, always day, always
// night) in small value files under /mnt/data/dorovozez, and writes the
// brightness in force into every sysfs backlight device the kernel offers,
// scaled to each device's own maximum. While the state exists, a one-second
// poll on the GLib main loop follows the tractor's lighting flag, which the
// TECU program keeps in /mnt/data/qeltecu/light.
//
// One process-wide state record, created by ScreenConfigureInit and released
// by ScreenConfigureDestroy (which also removes the poll). The screen page
// shows which side is in force through the icon callback it hands in; this
// module itself knows nothing about widgets.
#pragma once

#include <functional>
#include <string>

namespace dorovozez {

enum BacklightMode {
    BACKLIGHT_MODE_AUTOMATIC = 0,
    BACKLIGHT_MODE_DAY = 1,
    BACKLIGHT_MODE_NIGHT = 2
};

// Type codes of the value files.
enum BacklightValueType {
    BACKLIGHT_VALUE_APPLIED = 0, // /mnt/data/dorovozez/backlight
    BACKLIGHT_VALUE_SUN = 1, // /mnt/data/dorovozez/backlight_sun
    BACKLIGHT_VALUE_MOON = 2, // /mnt/data/dorovozez/backlight_moon
    BACKLIGHT_VALUE_MODE = 3, // /mnt/data/dorovozez/backlight_mode
};

// How one brightness slider's icon is to be drawn.
struct ScreenIconState {
    bool active = false; // this side is in force
    bool automatic = false; // ... and was picked by the lighting flag
};

struct ScreenIcons {
    ScreenIconState sun;
    ScreenIconState moon;
};

// How often the poll looks at the lighting flag: once a second is soon
// enough for the operator switching the lights and cheap over months.
constexpr unsigned ScreenPollIntervalMs = 1000;

// Called whenever the side in force may have changed (a lighting change seen
// by the poll, a new mode); the page passes the states on to its sliders.
using ScreenIconUpdate = std::function<void(const ScreenIcons&)>;

struct T_ScreenEdit {
    int brightness = 0; // last applied value of the side the lighting flag picks
    bool night = false; // lighting flag
    bool previousNight = false; // lighting flag seen at the last poll
    int sun = 0; // day value, 0 to 10
    int moon = 0; // night value, 0 to 10
    int mode = BACKLIGHT_MODE_AUTOMATIC;
    ScreenIconUpdate iconUpdate; // empty: nobody shows icons
    unsigned int pollSource = 0; // GLib source id of the lighting poll
    bool applyAtNextPoll = false; // the first poll applies even without a change
    std::string lightFlagFile; // resolved once; the poll runs for months
};

// Creates the state from the value files and the lighting flag and starts
// the poll on the default GLib main context, every pollIntervalMs (tests
// pass a short one). An existing state is released first.
void ScreenConfigureInit(ScreenIconUpdate iconUpdate = ScreenIconUpdate(),
    unsigned pollIntervalMs = ScreenPollIntervalMs);

// Releases the state and removes its poll; nothing of the module is left on
// the main loop afterwards. Without a state nothing happens.
void ScreenConfigureDestroy();

// The state, or null while none exists. The page reads sun, moon, mode and
// night from it.
const T_ScreenEdit* ScreenGetState();

// Stores both values in their files and, with a state, applies the side in
// force to the backlight devices.
void ScreenAdjustBrightness(int sun_val, int moon_val, bool sync);

// Stores a new mode in its file and, with a state, applies it and updates
// the icons.
void ScreenSetMode(int mode, bool sync);

// The state's mode; automatic when there is no state.
int ScreenGetMode();

// One run of the lighting poll: applies the brightness when the lighting
// flag changed (or on the first run after init). Without a state nothing
// happens. The main loop calls this at the poll interval.
void ScreenPollLighting();

// Which icons show the side in force for the given mode and lighting flag.
ScreenIcons ScreenIconsFor(int mode, bool night);

// Value files by type code; readBackLightWA gives the file's default (10,
// or automatic for the mode) when it is missing or unreadable.
int readBackLightWA(int type);
void saveBackLightWA(int value, int type, bool sync);

// The lighting flag in the file at the given terminal path: 1 when it holds
// a non-zero decimal number, 0 otherwise (also when it cannot be read).
int rizeReadBacklight(const char* dev);

} // namespace dorovozez
