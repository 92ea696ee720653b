/*
 * Exercises the backlight module through its C-style functions against a sandbox of fake sysfs
 * devices and value files. It covers how a 0..10 setting is scaled to each device's
 * max_brightness, how the mode, light-flag and value files are parsed, and which side (sun or
 * moon) reaches the devices and the applied file. It also covers the lighting poll: its timing on
 * the GLib main loop, the icon states it reports through the callback, that it writes nothing
 * while the lights stay unchanged, and that release and re-init leave exactly one poll source.
 * TearDown releases the module so each test starts from its files again.
 */
#include "display/Backlight.h"

#include "display/BacklightSandbox.h"
#include "harness/FileSizeLimit.h"
#include "harness/MainLoop.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

using namespace dorovozez;
using display_testing::lightFlag;
using display_testing::untouched;

namespace dorovozez {

// EXPECT_EQ on single states and on vectors of icon sets needs these comparisons.
bool operator==(const ScreenIconState& a, const ScreenIconState& b)
{
    return a.active == b.active && a.automatic == b.automatic;
}

bool operator==(const ScreenIcons& a, const ScreenIcons& b)
{
    return a.sun == b.sun && a.moon == b.moon;
}

// Declared in the dorovozez namespace so that googletest finds these printers by
// argument-dependent lookup and failure messages show readable icon states.
void PrintTo(const ScreenIconState& s, std::ostream* os)
{
    *os << (s.active ? (s.automatic ? "active-automatic" : "active")
                     : (s.automatic ? "normal(auto)" : "normal"));
}

void PrintTo(const ScreenIcons& icons, std::ostream* os)
{
    *os << "{sun ";
    PrintTo(icons.sun, os);
    *os << ", moon ";
    PrintTo(icons.moon, os);
    *os << "}";
}

} // namespace dorovozez

namespace {

// A poll interval that lets a test see many polls in a moment.
constexpr unsigned shortPoll = 10; // ms

// Each set is {sun, moon} and each state is {active, automatic}: "fixed" sets come from mode 1 or
// 2, while "byLights" sets carry the automatic flag on both icons.
const ScreenIcons dayFixed { { true, false }, { false, false } };
const ScreenIcons nightFixed { { false, false }, { true, false } };
const ScreenIcons dayByLights { { true, true }, { false, true } };
const ScreenIcons nightByLights { { false, true }, { true, true } };

// Zero or negative counts give an empty string.
std::string repeated(const std::string& text, int times)
{
    std::string result;
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

class BacklightTest : public testing::Test, protected display_testing::BacklightSandbox {
protected:
    // Releases the module, including its poll source, so that no timer from one test fires in the
    // next.
    void TearDown() override { ScreenConfigureDestroy(); }

    void startRecordingIcons(unsigned pollIntervalMs = ScreenPollIntervalMs)
    {
        // The callback collects every icon set the module reports, in order, for tests to compare
        // whole sequences.
        ScreenConfigureInit(
            [this](const ScreenIcons& icons) { iconUpdates.push_back(icons); }, pollIntervalMs);
    }

    // Runs the main loop until the poll's timer has fired the given number
    // of times: each firing sets the timer's next due time anew.
    static bool runUntilPollFired(int times)
    {
        // A negative due time means no poll is scheduled, so waiting would never end.
        gint64 due = display_testing::nextPollTime();
        if (due < 0)
            return false;
        int fired = 0;
        return testing_harness::runMainLoopUntil(
            [&] {
                const gint64 next = display_testing::nextPollTime();
                // Any change of the due time counts as one firing, because each firing reschedules
                // the timer.
                if (next != due) {
                    ++fired;
                    due = next;
                }
                return fired >= times;
            },
            10000);
    }

    std::vector<ScreenIcons> iconUpdates;
};

// Raw value for one device with the given max_brightness; the other four
// devices are absent.
struct RawValueCase {
    // Setting on the module's 0..10 scale.
    int value;
    // Written verbatim into max_brightness, so malformed text can be tested too.
    const char* maxBrightness;
    const char* expectedRaw; // `untouched` when nothing may be written
    const char* deviceMessages; // what this device prints on standard error
};

void PrintTo(const RawValueCase& c, std::ostream* os)
{
    *os << "value " << c.value << " max \"" << c.maxBrightness << "\"";
}

class BacklightRawValue : public BacklightTest,
                          public testing::WithParamInterface<RawValueCase> { };

TEST_P(BacklightRawValue, IsScaledToTheDevicesMaximumOrNotWritten)
{
    const RawValueCase& c = GetParam();
    addDevice("backlight_lcd", c.maxBrightness);
    store("backlight_mode", "1");
    ScreenConfigureInit();

    testing::internal::CaptureStderr();
    ScreenAdjustBrightness(c.value, 3, true);
    const std::string messages = testing::internal::GetCapturedStderr();

    // The expected values pin the scaling down, rounding included: 5 of 10 with maximum 255 gives
    // 128, and 0 gives 1 rather than 0.
    EXPECT_EQ(brightnessOf("backlight_lcd"), c.expectedRaw);
    // Device order: backlight_isb (absent), backlight_lcd, then three absent.
    const std::string absent = "Invalid brightness setting\n";
    EXPECT_EQ(messages, absent + c.deviceMessages + repeated(absent, 3));
}

// Rows run from in-range scaling, including the largest int maximum without overflow, through
// maxima of 1, 0 and unparsable text to settings outside 0..10; each rejected row leaves the file
// untouched and names its own messages.
INSTANTIATE_TEST_SUITE_P(Table, BacklightRawValue,
    testing::Values(RawValueCase { 5, "255", "128", "" }, RawValueCase { 0, "255", "1", "" },
        RawValueCase { 10, "255", "255", "" }, RawValueCase { 7, "100\n", "70", "" },
        RawValueCase { 0, "2", "1", "" }, RawValueCase { 10, "2", "2", "" },
        RawValueCase { 5, "2147483647", "1073741824", "" },
        RawValueCase { 10, "2147483647", "2147483647", "" },
        RawValueCase { 5, "1", untouched, "Invalid brightness setting\n" },
        RawValueCase { 10, "0", untouched, "Invalid brightness setting\n" },
        RawValueCase { 5, "bright", untouched,
            "Error reading max brightness setting\nInvalid brightness setting\n" },
        RawValueCase { 5, "", untouched,
            "Error reading max brightness setting\nInvalid brightness setting\n" },
        RawValueCase { 11, "255", untouched, "Invalid brightness setting\n" },
        RawValueCase { -1, "255", untouched, "Invalid brightness setting\n" }));

// What `call` writes on standard error, caught in a pipe rather than a
// file: a lowered file size limit refuses writes to files, messages too.
std::string standardErrorOf(const std::function<void()>& call)
{
    // A failed pipe returns a text that no expectation matches, so the test fails instead of
    // hanging.
    int ends[2];
    if (::pipe(ends) != 0)
        return "no pipe";
    // Flushing before the redirect keeps earlier buffered output out of the captured text, and
    // flushing after it pushes the call's output into the pipe.
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(ends[1], STDERR_FILENO);
    ::close(ends[1]);
    // Output larger than the pipe's buffer would block here, so this suits short messages only.
    call();
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    std::string text;
    char buffer[256];
    // The write end was closed and standard error restored before this point, so read reaches end
    // of file once the pipe is drained.
    for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    ::close(ends[0]);
    return text;
}

// A device that opens but takes no character of the value (sysfs rejecting
// it) is reported; the file size limit refuses the write the same way.
TEST_F(BacklightTest, DeviceRefusingTheValueIsReported)
{
    addDevice("backlight_lcd", "255");
    store("backlight_mode", "1");
    ScreenConfigureInit();

    std::string messages;
    {
        // A limit of zero bytes makes the device's write fail at its first character, as sysfs
        // does with a value it rejects.
        testing_harness::FileSizeLimit refuseEveryByte(0);
        ASSERT_TRUE(refuseEveryByte.ok());
        messages = standardErrorOf([] { ScreenAdjustBrightness(5, 3, true); });
    }

    // An empty file shows that the write was attempted (the file was opened) but nothing was
    // stored.
    EXPECT_EQ(brightnessOf("backlight_lcd"), "");
    const std::string absent = "Invalid brightness setting\n";
    EXPECT_EQ(messages, absent + "Error writing brightness setting\n" + repeated(absent, 3));
}

TEST_F(BacklightTest, EveryPresentDeviceGetsTheSettingScaledToItsOwnMaximum)
{
    addDevice("backlight_isb", "255");
    addDevice("backlight_leds", "100");
    addDevice("rize-bl", "7");
    store("backlight_mode", "1");
    ScreenConfigureInit();

    testing::internal::CaptureStderr();
    // The second argument is the night value; by day in mode 1 only 5 reaches the devices: 5 of 10
    // of 255 is 128, of 100 it is 50, of 7 it is 4.
    ScreenAdjustBrightness(5, 9, true);
    const std::string messages = testing::internal::GetCapturedStderr();

    EXPECT_EQ(brightnessOf("backlight_isb"), "128");
    EXPECT_EQ(brightnessOf("backlight_leds"), "50");
    EXPECT_EQ(brightnessOf("rize-bl"), "4");
    // Two messages, one for each of the two devices that were never added.
    EXPECT_EQ(messages, repeated("Invalid brightness setting\n", 2));
    EXPECT_FALSE(sandbox.exists(deviceDir("backlight_lcd")));
    EXPECT_FALSE(sandbox.exists(deviceDir("ht16k33-bl")));
}

struct ModeFileCase {
    const char* content; // nullptr: no file
    int mode;
};

void PrintTo(const ModeFileCase& c, std::ostream* os)
{
    *os << (c.content != nullptr ? "\"" + std::string(c.content) + "\"" : std::string("no file"));
}

class BacklightModeFile : public BacklightTest,
                          public testing::WithParamInterface<ModeFileCase> { };

TEST_P(BacklightModeFile, ReadsAsAutomaticUnlessDayOrNight)
{
    if (GetParam().content != nullptr)
        store("backlight_mode", GetParam().content);
    ScreenConfigureInit();
    ASSERT_NE(ScreenGetState(), nullptr);
    EXPECT_EQ(ScreenGetMode(), GetParam().mode);
}

// Only "1" and "2", with a trailing newline allowed, select day or night; every other content, and
// a missing file, reads as automatic (0).
INSTANTIATE_TEST_SUITE_P(Table, BacklightModeFile,
    testing::Values(ModeFileCase { "7", 0 }, ModeFileCase { "-1", 0 }, ModeFileCase { "3", 0 },
        ModeFileCase { "night", 0 }, ModeFileCase { "", 0 }, ModeFileCase { nullptr, 0 },
        ModeFileCase { "0", 0 }, ModeFileCase { "1", 1 }, ModeFileCase { "2\n", 2 }));

struct LightFlagCase {
    const char* content; // nullptr: no file
    bool night;
};

void PrintTo(const LightFlagCase& c, std::ostream* os)
{
    *os << (c.content != nullptr ? "\"" + std::string(c.content) + "\"" : std::string("no file"));
}

class BacklightLightFlag : public BacklightTest,
                           public testing::WithParamInterface<LightFlagCase> { };

TEST_P(BacklightLightFlag, MeansNightOnlyForANonZeroNumber)
{
    if (GetParam().content != nullptr)
        sandbox.writeFile(lightFlag, GetParam().content);
    EXPECT_EQ(rizeReadBacklight(lightFlag), GetParam().night ? 1 : 0);
    ScreenConfigureInit();
    ASSERT_NE(ScreenGetState(), nullptr);
    EXPECT_EQ(ScreenGetState()->night, GetParam().night);
}

// A leading space still reads as a number, while text such as "on" reads as day.
INSTANTIATE_TEST_SUITE_P(Table, BacklightLightFlag,
    testing::Values(LightFlagCase { "0\n", false }, LightFlagCase { "1", true },
        LightFlagCase { nullptr, false }, LightFlagCase { "", false },
        LightFlagCase { "5\n", true }, LightFlagCase { " 1", true }, LightFlagCase { "on", false },
        // Only the first ten bytes count.
        LightFlagCase { "0000000001", true }, LightFlagCase { "00000000001", false }));

// Regression: a FIFO at the lighting flag held the 1 s poll in open(), and
// with it every tab. Here another program keeps it open with "night"
// waiting in it, so that a reader that does not refuse it sees night.
TEST_F(BacklightTest, LightFlagThatIsNoRegularFileMeansDayAndIsNotRead)
{
    // The directory must exist before mkfifo can create the flag inside it.
    sandbox.makeDirectory("/mnt/data/qeltecu");
    const std::string fifo = sandbox.path(lightFlag);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    // Opening read-write and non-blocking gives the FIFO a writer without blocking here and keeps
    // it open for the whole test.
    const int other = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(other, 0);
    ASSERT_EQ(write(other, "1\n", 2), 2);

    // The flag is not a regular file, so it reads as day and the content is not consumed.
    EXPECT_EQ(rizeReadBacklight(lightFlag), 0);
    startRecordingIcons(shortPoll);
    ASSERT_TRUE(runUntilPollFired(3));
    EXPECT_FALSE(ScreenGetState()->night);
    EXPECT_EQ(iconUpdates, std::vector<ScreenIcons> { dayByLights });
    char buffer[4] = {};
    // Both bytes still waiting proves that neither the direct read nor the three polls took
    // anything from the FIFO.
    EXPECT_EQ(read(other, buffer, sizeof buffer), 2) << "the FIFO was read";
    close(other);
}

TEST_F(BacklightTest, LightFlagWithoutAPathIsDay) { EXPECT_EQ(rizeReadBacklight(nullptr), 0); }

TEST_F(BacklightTest, ValueFilesDefaultWhenMissingAndHoldPlainDecimals)
{
    // Missing files give 10 for the three brightness values and 0 for the mode.
    EXPECT_EQ(readBackLightWA(BACKLIGHT_VALUE_APPLIED), 10);
    EXPECT_EQ(readBackLightWA(BACKLIGHT_VALUE_SUN), 10);
    EXPECT_EQ(readBackLightWA(BACKLIGHT_VALUE_MOON), 10);
    EXPECT_EQ(readBackLightWA(BACKLIGHT_VALUE_MODE), 0);

    saveBackLightWA(7, BACKLIGHT_VALUE_SUN, true);
    saveBackLightWA(-3, BACKLIGHT_VALUE_MOON, false);
    EXPECT_EQ(stored("backlight_sun"), "7");
    EXPECT_EQ(stored("backlight_moon"), "-3");
    EXPECT_EQ(readBackLightWA(BACKLIGHT_VALUE_SUN), 7);
    EXPECT_EQ(readBackLightWA(BACKLIGHT_VALUE_MOON), -3);

    // Text that does not start with a number reads as 0.
    store("backlight", "dim\n");
    EXPECT_EQ(readBackLightWA(BACKLIGHT_VALUE_APPLIED), 0);
}

TEST_F(BacklightTest, UnknownValueTypeWritesNothing)
{
    // Types outside the known value types, here 4 and -1, must create no file at all.
    saveBackLightWA(5, 4, true);
    saveBackLightWA(5, -1, true);
    GDir* dir = g_dir_open(sandbox.path("/mnt/data/dorovozez").c_str(), 0, nullptr);
    ASSERT_NE(dir, nullptr);
    // g_dir_read_name skips "." and "..", so null here means the directory is empty.
    EXPECT_EQ(g_dir_read_name(dir), nullptr);
    g_dir_close(dir);
}

TEST_F(BacklightTest, DayModeAtNightGivesDevicesTheSunButTheAppliedFileTheMoon)
{
    addDevice("backlight_isb", "255");
    sandbox.writeFile(lightFlag, "1");
    store("backlight_mode", "1");
    ScreenConfigureInit();

    // At night in day mode the devices get the sun value (7 of 10 of 255 is 178), yet the applied
    // file and the state's brightness hold the moon value 2.
    ScreenAdjustBrightness(7, 2, true);

    EXPECT_EQ(brightnessOf("backlight_isb"), "178");
    EXPECT_EQ(stored("backlight"), "2");
    EXPECT_EQ(stored("backlight_sun"), "7");
    EXPECT_EQ(stored("backlight_moon"), "2");
    EXPECT_EQ(ScreenGetState()->brightness, 2);
}

TEST_F(BacklightTest, NightModeByDayGivesDevicesTheMoonButTheAppliedFileTheSun)
{
    addDevice("backlight_isb", "255");
    sandbox.writeFile(lightFlag, "0");
    store("backlight_mode", "2");
    ScreenConfigureInit();

    ScreenAdjustBrightness(7, 2, true);

    // Night mode by day puts the moon value on the device: 2 of 10 of 255 is 51.
    EXPECT_EQ(brightnessOf("backlight_isb"), "51");
    EXPECT_EQ(stored("backlight"), "7");
}

TEST_F(BacklightTest, WithoutStateOnlyTheValueFilesChange)
{
    addDevice("backlight_isb", "255");
    // Without ScreenConfigureInit there is no state, so only the value files change and no device
    // or applied file is touched.
    ScreenAdjustBrightness(4, 6, true);
    ScreenSetMode(2, true);

    EXPECT_EQ(stored("backlight_sun"), "4");
    EXPECT_EQ(stored("backlight_moon"), "6");
    EXPECT_EQ(stored("backlight_mode"), "2");
    EXPECT_FALSE(sandbox.exists("/mnt/data/dorovozez/backlight"));
    EXPECT_EQ(brightnessOf("backlight_isb"), untouched);
    // The mode reads 0 without state even though the file now holds 2.
    EXPECT_EQ(ScreenGetMode(), 0);
    ScreenPollLighting(); // nothing to poll, nothing to crash
}

TEST_F(BacklightTest, SettingTheModeStoresItAppliesItAndRedrawsTheIcons)
{
    addDevice("backlight_isb", "255");
    sandbox.writeFile(lightFlag, "1");
    store("backlight_sun", "7");
    store("backlight_moon", "2");
    store("backlight_mode", "0");
    // Init itself reports no icons; every update counted below comes from ScreenSetMode.
    startRecordingIcons();

    // The page's cycle: automatic -> day -> night -> automatic.
    struct Step {
        int mode;
        const char* raw;
        ScreenIcons icons;
    };
    // The lights are on (night), so mode 0 follows them and applies the moon value, 51, with both
    // icons marked automatic.
    const Step steps[]
        = { { 1, "178", dayFixed }, { 2, "51", nightFixed }, { 0, "51", nightByLights } };
    for (const Step& step : steps) {
        SCOPED_TRACE("mode " + std::to_string(step.mode));
        ScreenSetMode(step.mode, true);
        EXPECT_EQ(stored("backlight_mode"), std::to_string(step.mode));
        EXPECT_EQ(ScreenGetMode(), step.mode);
        EXPECT_EQ(brightnessOf("backlight_isb"), step.raw);
        ASSERT_FALSE(iconUpdates.empty());
        EXPECT_EQ(iconUpdates.back(), step.icons);
    }
    // Exactly one icon update for each mode change.
    EXPECT_EQ(iconUpdates.size(), 3u);
}

TEST_F(BacklightTest, PollRunsOnceASecondByDefault)
{
    const gint64 before = g_get_monotonic_time();
    ScreenConfigureInit();
    const gint64 after = g_get_monotonic_time();

    ASSERT_NE(ScreenGetState(), nullptr);
    const gint64 due = display_testing::nextPollTime();
    // The default interval is 1000 ms, so the first due time lies one second after the moment of
    // init.
    EXPECT_GE(due, before + 1000 * G_TIME_SPAN_MILLISECOND);
    EXPECT_LE(due, after + 1000 * G_TIME_SPAN_MILLISECOND);
}

TEST_F(BacklightTest, PollAppliesAtStartAndThenFollowsTheLights)
{
    addDevice("backlight_isb", "255");
    sandbox.writeFile(lightFlag, "0");
    store("backlight_sun", "7");
    store("backlight_moon", "2");
    startRecordingIcons(shortPoll);
    // Init alone writes nothing; the devices change only when the first poll runs.
    ASSERT_EQ(brightnessOf("backlight_isb"), untouched);

    // The first poll applies even though the lights did not change.
    ASSERT_TRUE(testing_harness::runMainLoopUntil([&] { return !iconUpdates.empty(); }, 10000));
    EXPECT_EQ(brightnessOf("backlight_isb"), "178");
    EXPECT_EQ(stored("backlight"), "7");
    EXPECT_EQ(iconUpdates, std::vector<ScreenIcons> { dayByLights });

    // Switching the flag to night makes the next poll apply the moon value, 2 of 10 of 255 = 51,
    // and report the night icons.
    sandbox.writeFile(lightFlag, "1\n");
    ASSERT_TRUE(testing_harness::runMainLoopUntil([&] { return iconUpdates.size() >= 2; }, 10000));

    EXPECT_EQ(brightnessOf("backlight_isb"), "51");
    EXPECT_EQ(stored("backlight"), "2");
    EXPECT_EQ(iconUpdates, (std::vector<ScreenIcons> { dayByLights, nightByLights }));
    EXPECT_TRUE(ScreenGetState()->night);
}

// Watches directories for anything written, created or removed in them.
class WriteWatch {
public:
    // The non-blocking descriptor lets eventsSoFar stop as soon as no event is waiting.
    WriteWatch()
        : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
    }
    ~WriteWatch() { close(fd_); }
    WriteWatch(const WriteWatch&) = delete;
    WriteWatch& operator=(const WriteWatch&) = delete;

    bool add(const std::string& dir)
    {
        // Covers every way a file could be written, created, replaced or have its attributes
        // changed in a watched directory.
        return inotify_add_watch(fd_, dir.c_str(),
                   IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_ATTRIB)
            >= 0;
    }

    int eventsSoFar() const
    {
        // Aligned so that the buffer can be read as inotify_event records.
        alignas(inotify_event) char buffer[4096];
        int events = 0;
        // Each record is a fixed header followed by len bytes of name, which gives the step from
        // one event to the next.
        for (ssize_t got; (got = read(fd_, buffer, sizeof buffer)) > 0;)
            for (char* p = buffer; p < buffer + got;
                 p += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(p)->len)
                ++events;
        return events;
    }

private:
    int fd_;
};

TEST_F(BacklightTest, PollWithoutALightingChangeWritesNothing)
{
    addDevice("backlight_isb", "255");
    addDevice("rize-bl", "7");
    sandbox.writeFile(lightFlag, "1");
    startRecordingIcons(shortPoll);
    // With no moon file the default value 10 applies, so each device reaches its maximum: 255 and
    // 7.
    ScreenPollLighting(); // the first one applies (moon value 10 by default)
    ASSERT_EQ(brightnessOf("backlight_isb"), "255");
    ASSERT_EQ(brightnessOf("rize-bl"), "7");
    ASSERT_EQ(iconUpdates.size(), 1u);

    WriteWatch watch;
    ASSERT_TRUE(watch.add(sandbox.path("/mnt/data/dorovozez")));
    ASSERT_TRUE(watch.add(sandbox.path(deviceDir("backlight_isb"))));
    ASSERT_TRUE(watch.add(sandbox.path(deviceDir("rize-bl"))));
    ASSERT_TRUE(watch.add(sandbox.path("/mnt/data/qeltecu")));

    // Direct polls and the timer's polls both have to see that the lights are unchanged and write
    // nothing.
    for (int i = 0; i < 1000; ++i)
        ScreenPollLighting();
    ASSERT_TRUE(runUntilPollFired(3)); // and some from the timer

    // Not a single event in the value, device or flag directories.
    EXPECT_EQ(watch.eventsSoFar(), 0);
    EXPECT_EQ(iconUpdates.size(), 1u);
}

TEST_F(BacklightTest, ReleaseRemovesThePollFromTheMainLoop)
{
    addDevice("backlight_isb", "255");
    sandbox.writeFile(lightFlag, "0");
    // A default-constructed ScreenIconUpdate stands for no callback.
    ScreenConfigureInit(ScreenIconUpdate(), shortPoll);
    ASSERT_NE(ScreenGetState(), nullptr);
    const unsigned int poll = ScreenGetState()->pollSource;
    ASSERT_NE(g_main_context_find_source_by_id(nullptr, poll), nullptr);

    ScreenConfigureDestroy();

    EXPECT_EQ(ScreenGetState(), nullptr);
    EXPECT_EQ(g_main_context_find_source_by_id(nullptr, poll), nullptr);
    sandbox.writeFile(lightFlag, "1");
    // Thirty intervals' worth of main loop after the flag changed to night would have let a
    // leftover poll write the device.
    testing_harness::runMainLoopFor(30 * shortPoll);
    EXPECT_EQ(brightnessOf("backlight_isb"), untouched);
    ScreenConfigureDestroy(); // a second release is harmless
}

TEST_F(BacklightTest, InitAgainStartsFromTheFilesAndKeepsOnePoll)
{
    store("backlight_sun", "3");
    ScreenConfigureInit();
    const unsigned int firstPoll = ScreenGetState()->pollSource;

    store("backlight_sun", "8");
    store("backlight_moon", "1");
    // A second init without a release in between must read the files afresh and replace the
    // earlier poll rather than add one.
    ScreenConfigureInit();

    ASSERT_NE(ScreenGetState(), nullptr);
    EXPECT_EQ(ScreenGetState()->sun, 8);
    EXPECT_EQ(ScreenGetState()->moon, 1);
    EXPECT_EQ(g_main_context_find_source_by_id(nullptr, firstPoll), nullptr);
    EXPECT_NE(g_main_context_find_source_by_id(nullptr, ScreenGetState()->pollSource), nullptr);
}

} // namespace
