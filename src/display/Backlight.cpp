/*
 * Stores the day and night brightness and the mode in value files and writes the value in force
 * into each sysfs backlight device, scaled to that device's maximum. One heap record, screenEdit,
 * holds the shared state: ScreenConfigureInit creates it and adds the poll, ScreenConfigureDestroy
 * removes both. The poll and the setters reach the devices through ScreenAdjustBrightness, which
 * saves the files, picks the side and calls applyToDevices; icon updates follow through the page's
 * callback. Without a state the setters only write the files.
 */
#include "display/Backlight.h"

#include "system/SystemPath.h"
#include "system/ValueFile.h"

#include <glib.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>

namespace dorovozez {
namespace {

const char* const lightFlagPath = "/mnt/data/qeltecu/light";

struct ValueFile {
    const char* path;
    int defaultValue;
};

// Indexed by BacklightValueType.
const ValueFile valueFiles[] = {
    { "/mnt/data/dorovozez/backlight", 10 },
    { "/mnt/data/dorovozez/backlight_sun", 10 },
    { "/mnt/data/dorovozez/backlight_moon", 10 },
    { "/mnt/data/dorovozez/backlight_mode", BACKLIGHT_MODE_AUTOMATIC },
};

struct BacklightDevice {
    const char* valueFile;
    const char* maxFile;
};

// The terminal variants each have one of these; every one present gets the
// setting, always in this order.
const BacklightDevice backlightDevices[] = {
    { "/sys/class/backlight/backlight_isb/brightness",
        "/sys/class/backlight/backlight_isb/max_brightness" },
    { "/sys/class/backlight/backlight_lcd/brightness",
        "/sys/class/backlight/backlight_lcd/max_brightness" },
    { "/sys/class/backlight/backlight_leds/brightness",
        "/sys/class/backlight/backlight_leds/max_brightness" },
    { "/sys/class/backlight/ht16k33-bl/brightness",
        "/sys/class/backlight/ht16k33-bl/max_brightness" },
    { "/sys/class/backlight/rize-bl/brightness", "/sys/class/backlight/rize-bl/max_brightness" },
};

// Null while no state exists; every public function checks it before use.
T_ScreenEdit* screenEdit = nullptr;

// Leading decimal number of the text; false when there is none or it does
// not fit an int.
bool parseDecimal(const char* text, int* value)
{
    char* end = nullptr;
    errno = 0;
    // strtol skips leading blanks and stops at the first non-digit, so "7 lux" gives 7; the int
    // range check matters where long is wider than int.
    const long parsed = std::strtol(text, &end, 10);
    if (end == text || errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX)
        return false;
    *value = static_cast<int>(parsed);
    return true;
}

// The lighting flag: only its first ten bytes count, and text that is no
// number or does not fit an int means day.
int lightingFlagAt(const std::string& realPath)
{
    std::string text;
    int value = 0;
    // Anything but a readable line that starts with a number counts as day; "-3" counts as night,
    // being non-zero.
    if (readValueLine(realPath, text, 10) != ValueFileRead::Line
        || !parseDecimal(text.c_str(), &value))
        return 0;
    return value != 0 ? 1 : 0;
}

// The device's max_brightness; 0 when there is none.
int readMaxBrightness(const std::string& path)
{
    std::string text;
    const ValueFileRead read = readValueLine(path, text, 31);
    // A device that is not present is skipped silently; only an existing but empty or unparsable
    // file is reported.
    if (read == ValueFileRead::Unopened)
        return 0;
    int max = 0;
    if (read == ValueFileRead::Empty || !parseDecimal(text.c_str(), &max)) {
        std::fputs("Error reading max brightness setting\n", stderr);
        max = 0;
    }
    return max;
}

void applyToDevices(int side, int sun, int moon)
{
    for (const BacklightDevice& device : backlightDevices) {
        const int max = readMaxBrightness(systemPath(device.maxFile));
        const bool sideKnown = side == BACKLIGHT_MODE_DAY || side == BACKLIGHT_MODE_NIGHT;
        const int value = side == BACKLIGHT_MODE_NIGHT ? moon : sun;
        // The unsigned cast also rejects negative values, and a maximum below 2 leaves no room for
        // scaling, so that device is skipped.
        if (!sideKnown || static_cast<unsigned>(value) > 10u || max < 2) {
            std::fputs("Invalid brightness setting\n", stderr);
            continue;
        }
        // 0 still gives 1: the screen never goes fully dark. Wide arithmetic,
        // since a device may report any int as its maximum.
        const long long raw = static_cast<long long>(value) * (max - 1) / 10 + 1;
        if (raw < 0 || raw > INT_MAX) {
            std::fputs("Invalid brightness setting\n", stderr);
            continue;
        }
        // The devices are not flushed: sysfs keeps nothing across a boot.
        // The write's own result is checked: sysfs reports a rejected value
        // there.
        if (writeValueFile(systemPath(device.valueFile), std::to_string(raw), FlushAfterWrite::No)
            == ValueFileWrite::Failed)
            std::fputs("Error writing brightness setting\n", stderr);
    }
}

void updateIcons(const T_ScreenEdit& state)
{
    // An empty callback means no page shows icons.
    if (state.iconUpdate)
        state.iconUpdate(ScreenIconsFor(state.mode, state.night));
}

gboolean onPollTimeout(gpointer)
{
    ScreenPollLighting();
    // Keeps the timeout installed; it is removed only by ScreenConfigureDestroy.
    return G_SOURCE_CONTINUE;
}

} // namespace

int rizeReadBacklight(const char* dev)
{
    // A null path counts as day.
    if (dev == nullptr)
        return 0;
    return lightingFlagAt(systemPath(dev));
}

int readBackLightWA(int type)
{
    // An unknown type code gives 0, not any file's default.
    if (type < BACKLIGHT_VALUE_APPLIED || type > BACKLIGHT_VALUE_MODE)
        return 0;
    const ValueFile& file = valueFiles[type];
    // A missing or unreadable file gives that file's default: 10 for the brightness values,
    // automatic for the mode.
    return readValueNumber(systemPath(file.path), file.defaultValue).value_or(file.defaultValue);
}

void saveBackLightWA(int value, int type, bool sync)
{
    if (type < BACKLIGHT_VALUE_APPLIED || type > BACKLIGHT_VALUE_MODE)
        return;
    writeValueFile(systemPath(valueFiles[type].path), std::to_string(value),
        sync ? FlushAfterWrite::Yes : FlushAfterWrite::No);
}

ScreenIcons ScreenIconsFor(int mode, bool night)
{
    ScreenIcons icons;
    // Day and night mark only their own icon active; any other mode is shown as automatic, with
    // the active icon picked by the lighting flag.
    switch (mode) {
    case BACKLIGHT_MODE_DAY:
        icons.sun = { true, false };
        icons.moon = { false, false };
        break;
    case BACKLIGHT_MODE_NIGHT:
        icons.sun = { false, false };
        icons.moon = { true, false };
        break;
    default:
        icons.sun = { !night, true };
        icons.moon = { night, true };
        break;
    }
    return icons;
}

void ScreenConfigureInit(ScreenIconUpdate iconUpdate, unsigned pollIntervalMs)
{
    // Releasing first keeps a second init from leaving two polls running.
    ScreenConfigureDestroy();

    T_ScreenEdit* state = new (std::nothrow) T_ScreenEdit();
    // If allocation fails no state exists, and the setters then only write the value files.
    if (state == nullptr)
        return;
    state->brightness = readBackLightWA(BACKLIGHT_VALUE_APPLIED);
    state->iconUpdate = std::move(iconUpdate);
    state->lightFlagFile = systemPath(lightFlagPath);
    state->night = lightingFlagAt(state->lightFlagFile) != 0;
    state->sun = readBackLightWA(BACKLIGHT_VALUE_SUN);
    state->moon = readBackLightWA(BACKLIGHT_VALUE_MOON);
    state->mode = readBackLightWA(BACKLIGHT_VALUE_MODE);
    // A mode file holding an unknown value is treated as automatic.
    if (state->mode != BACKLIGHT_MODE_AUTOMATIC && state->mode != BACKLIGHT_MODE_DAY
        && state->mode != BACKLIGHT_MODE_NIGHT)
        state->mode = BACKLIGHT_MODE_AUTOMATIC;
    state->previousNight = state->night;
    // The devices are not written at init; the first poll applies the stored values even though
    // the lighting flag has not changed.
    state->applyAtNextPoll = true;
    // Published before the timeout is added, because the poll reads screenEdit.
    screenEdit = state;
    state->pollSource = g_timeout_add(pollIntervalMs, onPollTimeout, nullptr);
}

void ScreenConfigureDestroy()
{
    if (screenEdit == nullptr)
        return;
    // The source is removed before the record is freed so no poll runs on freed state.
    if (screenEdit->pollSource != 0)
        g_source_remove(screenEdit->pollSource);
    delete screenEdit;
    screenEdit = nullptr;
}

const T_ScreenEdit* ScreenGetState() { return screenEdit; }

void ScreenPollLighting()
{
    T_ScreenEdit* state = screenEdit;
    if (state == nullptr)
        return;
    state->night = lightingFlagAt(state->lightFlagFile) != 0;
    // Without a change since the last poll, neither the files nor the devices are touched.
    if (state->night == state->previousNight && !state->applyAtNextPoll)
        return;
    state->previousNight = state->night;
    state->applyAtNextPoll = false;
    // A lighting change rewrites the sun and moon files with their current values and flushes
    // them.
    ScreenAdjustBrightness(state->sun, state->moon, true);
    updateIcons(*state);
}

void ScreenAdjustBrightness(int sun_val, int moon_val, bool sync)
{
    saveBackLightWA(sun_val, BACKLIGHT_VALUE_SUN, sync);
    saveBackLightWA(moon_val, BACKLIGHT_VALUE_MOON, sync);
    T_ScreenEdit* state = screenEdit;
    if (state == nullptr)
        return;

    // The applied-value file follows the lighting flag whatever the mode;
    // only the devices follow the mode.
    const int byLights = state->night ? moon_val : sun_val;
    saveBackLightWA(byLights, BACKLIGHT_VALUE_APPLIED, sync);
    state->brightness = byLights;
    state->sun = sun_val;
    state->moon = moon_val;

    int side = state->mode;
    // Automatic is resolved by the lighting flag into day or night before the devices are written.
    if (side == BACKLIGHT_MODE_AUTOMATIC)
        side = state->night ? BACKLIGHT_MODE_NIGHT : BACKLIGHT_MODE_DAY;
    applyToDevices(side, sun_val, moon_val);
}

void ScreenSetMode(int mode, bool sync)
{
    // The mode is not checked here; an unknown value reaches applyToDevices, which writes no
    // device for it.
    saveBackLightWA(mode, BACKLIGHT_VALUE_MODE, sync);
    T_ScreenEdit* state = screenEdit;
    if (state == nullptr)
        return;
    state->mode = mode;
    ScreenAdjustBrightness(state->sun, state->moon, sync);
    updateIcons(*state);
}

// Without a state, automatic is reported.
int ScreenGetMode() { return screenEdit != nullptr ? screenEdit->mode : BACKLIGHT_MODE_AUTOMATIC; }

} // namespace dorovozez
