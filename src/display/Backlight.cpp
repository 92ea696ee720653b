#include "display/Backlight.h"

#include "system/SystemPath.h"

#include <glib.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <new>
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

T_ScreenEdit* screenEdit = nullptr;

// Leading decimal number of the text; false when there is none or it does
// not fit an int.
bool parseDecimal(const char* text, int* value)
{
    char* end = nullptr;
    errno = 0;
    const long parsed = std::strtol(text, &end, 10);
    if (end == text || errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX)
        return false;
    *value = static_cast<int>(parsed);
    return true;
}

// Reads at most size - 1 bytes of the file into buffer, NUL-terminated.
// Plain descriptors: the poll runs this every second for months, and stdio
// would allocate a stream each time.
bool readSmallFile(const char* path, char* buffer, size_t size)
{
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ssize_t got;
    do
        got = read(fd, buffer, size - 1);
    while (got < 0 && errno == EINTR);
    close(fd);
    if (got < 0)
        return false;
    buffer[got] = '\0';
    return true;
}

// The first line of the file, as fgets would give it into a buffer of the
// given size.
bool readFirstLine(const std::string& path, char* buffer, int size)
{
    FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr)
        return false;
    const bool read = std::fgets(buffer, size, file) != nullptr;
    std::fclose(file);
    return read;
}

enum class WriteResult { NotOpened, Failed, Written };

// Replaces the file's content with the decimal number, without a newline.
// The write's own result is checked: sysfs reports a rejected value there.
WriteResult writeDecimalFile(const std::string& path, int value)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return WriteResult::NotOpened;
    char text[16];
    const int length = std::snprintf(text, sizeof text, "%d", value);
    ssize_t written;
    do
        written = write(fd, text, static_cast<size_t>(length));
    while (written < 0 && errno == EINTR);
    close(fd);
    return written < 1 ? WriteResult::Failed : WriteResult::Written;
}

int lightingFlagAt(const char* realPath)
{
    char text[11]; // up to 10 bytes of the flag
    int value = 0;
    if (!readSmallFile(realPath, text, sizeof text) || !parseDecimal(text, &value))
        return 0;
    return value != 0 ? 1 : 0;
}

// The device's max_brightness; 0 when there is none.
int readMaxBrightness(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr)
        return 0;
    char text[32];
    int max = 0;
    if (std::fgets(text, sizeof text, file) == nullptr || !parseDecimal(text, &max)) {
        std::fputs("Error reading max brightness setting\n", stderr);
        max = 0;
    }
    std::fclose(file);
    return max;
}

void applyToDevices(int side, int sun, int moon)
{
    for (const BacklightDevice& device : backlightDevices) {
        const int max = readMaxBrightness(systemPath(device.maxFile));
        const bool sideKnown = side == BACKLIGHT_MODE_DAY || side == BACKLIGHT_MODE_NIGHT;
        const int value = side == BACKLIGHT_MODE_NIGHT ? moon : sun;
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
        if (writeDecimalFile(systemPath(device.valueFile), static_cast<int>(raw))
            == WriteResult::Failed)
            std::fputs("Error writing brightness setting\n", stderr);
    }
}

void updateIcons(const T_ScreenEdit& state)
{
    if (state.iconUpdate)
        state.iconUpdate(ScreenIconsFor(state.mode, state.night));
}

gboolean onPollTimeout(gpointer)
{
    ScreenPollLighting();
    return G_SOURCE_CONTINUE;
}

} // namespace

int rizeReadBacklight(const char* dev)
{
    if (dev == nullptr)
        return 0;
    return lightingFlagAt(systemPath(dev).c_str());
}

int readBackLightWA(int type)
{
    if (type < BACKLIGHT_VALUE_APPLIED || type > BACKLIGHT_VALUE_MODE)
        return 0;
    const ValueFile& file = valueFiles[type];
    char line[50];
    int value = 0;
    if (!readFirstLine(systemPath(file.path), line, sizeof line))
        return file.defaultValue;
    // Text that is not a number reads as 0, as it always has.
    if (!parseDecimal(line, &value))
        value = 0;
    return value;
}

void saveBackLightWA(int value, int type, bool sync)
{
    if (type < BACKLIGHT_VALUE_APPLIED || type > BACKLIGHT_VALUE_MODE)
        return;
    if (writeDecimalFile(systemPath(valueFiles[type].path), value) == WriteResult::NotOpened)
        return;
    if (sync)
        ::sync();
}

ScreenIcons ScreenIconsFor(int mode, bool night)
{
    ScreenIcons icons;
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

void ScreenConfigureInit(ScreenIconUpdate iconUpdate)
{
    ScreenConfigureDestroy();

    T_ScreenEdit* state = new (std::nothrow) T_ScreenEdit();
    if (state == nullptr)
        return;
    state->brightness = readBackLightWA(BACKLIGHT_VALUE_APPLIED);
    state->iconUpdate = std::move(iconUpdate);
    state->lightFlagFile = systemPath(lightFlagPath);
    state->night = lightingFlagAt(state->lightFlagFile.c_str()) != 0;
    state->sun = readBackLightWA(BACKLIGHT_VALUE_SUN);
    state->moon = readBackLightWA(BACKLIGHT_VALUE_MOON);
    state->mode = readBackLightWA(BACKLIGHT_VALUE_MODE);
    if (state->mode != BACKLIGHT_MODE_AUTOMATIC && state->mode != BACKLIGHT_MODE_DAY
        && state->mode != BACKLIGHT_MODE_NIGHT)
        state->mode = BACKLIGHT_MODE_AUTOMATIC;
    state->previousNight = state->night;
    state->applyAtNextPoll = true;
    screenEdit = state;
    state->pollSource = g_timeout_add(1000, onPollTimeout, nullptr);
}

void ScreenConfigureDestroy()
{
    if (screenEdit == nullptr)
        return;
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
    state->night = lightingFlagAt(state->lightFlagFile.c_str()) != 0;
    if (state->night == state->previousNight && !state->applyAtNextPoll)
        return;
    state->previousNight = state->night;
    state->applyAtNextPoll = false;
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
    if (side == BACKLIGHT_MODE_AUTOMATIC)
        side = state->night ? BACKLIGHT_MODE_NIGHT : BACKLIGHT_MODE_DAY;
    applyToDevices(side, sun_val, moon_val);
}

void ScreenSetMode(int mode, bool sync)
{
    saveBackLightWA(mode, BACKLIGHT_VALUE_MODE, sync);
    T_ScreenEdit* state = screenEdit;
    if (state == nullptr)
        return;
    state->mode = mode;
    ScreenAdjustBrightness(state->sun, state->moon, sync);
    updateIcons(*state);
}

int ScreenGetMode() { return screenEdit != nullptr ? screenEdit->mode : BACKLIGHT_MODE_AUTOMATIC; }

} // namespace dorovozez
