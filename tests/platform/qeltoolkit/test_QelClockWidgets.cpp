// The calendar and clock widgets under a private X server: what the faces
// show in each format, the clock ticking with the real time, and setting
// the date and time by touch through the setting pop-up, which reaches the
// stand-in "date" of the sandbox with the chosen instant.
#include "qeltoolkit/QelButtonMM.h"
#include "qeltoolkit/QelButtonMM2.h"
#include "qeltoolkit/QelDateTimeWidget.h"
#include "qeltoolkit/QelDateWidget.h"
#include "qeltoolkit/QelTimeWidget.h"

#include "ClockFixture.h"
#include "ClockSetWindow.h"
#include "ClockText.h"
#include "harness/MainLoop.h"
#include "harness/ScreenPixels.h"
#include "harness/XInput.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using QelK::ClockSetWindow;
using QelK::QelDateFormat;
using QelK::QelTimeFormat;
using qelk_test::ClockWindow;
using qelk_test::localNow;
using qelk_test::twoDigits;
using testing_harness::clickWidget;

namespace {

// 2024-05-17 14:05:09 UTC.
constexpr std::time_t MayAfternoon = 1715954709;

// Formats a broken-down time, here always one from localNow, so the expected text follows whatever
// zone the test has set.
std::string strftimeText(const char* format, const std::tm& when)
{
    char text[64];
    std::strftime(text, sizeof text, format, &when);
    return text;
}

// False both when the widget created no setter and when the setter never gets mapped.
bool waitShown(ClockSetWindow* setter)
{
    return setter != nullptr && testing_harness::waitUntilMapped(*setter);
}

// The single recorded "date -s" value, or "" when there is not exactly one.
std::string onlySetValue(const std::vector<std::string>& calls)
{
    // A starts-with check on a single call: {"-s 2024-05-17T14:05:09+0000"} gives
    // "2024-05-17T14:05:09+0000", while no call, two calls or a call without "-s " give an empty
    // string.
    if (calls.size() != 1 || calls[0].rfind("-s ", 0) != 0)
        return std::string();
    return calls[0].substr(3);
}

} // namespace

// --- What the faces show ----------------------------------------------------

struct DateCase {
    QelDateFormat format;
    const char* name;
    const char* shown;
    std::vector<std::string> captions; // of the setting pop-up, left to right
};

// Lets GoogleTest print the case name in failure messages instead of the struct's raw bytes.
void PrintTo(const DateCase& c, std::ostream* out) { *out << c.name; }

// GoogleTest builds a new fixture for each case, so every format gets a fresh window, sandbox and
// UTC zone.
class DateFormats : public ClockWindow, public testing::WithParamInterface<DateCase> { };

// The fixture runs in UTC, so the instant falls on 17 May; the first check pins the default order
// before the format under test is set.
TEST_P(DateFormats, FaceShowsTheDateInTheChosenOrderAtOnce)
{
    QelK::QelDateWidget date(&context);
    layout.put(date, 0, 0);
    showWindow();
    date.show_time(MayAfternoon);
    EXPECT_EQ(date.get_text(), "17/05/2024");

    date.set_format(GetParam().format);
    EXPECT_EQ(date.get_format(), GetParam().format);
    EXPECT_EQ(date.get_text(), GetParam().shown) << "without waiting for the next tick";
}

TEST_P(DateFormats, SetterFieldsStandInTheShownOrderAndSetTheNextDay)
{
    QelK::QelDateWidget date(&context);
    date.set_format(GetParam().format);
    // Read before the tap, so the pop-up's day is compared with the day the test started on.
    const std::tm before = localNow();
    ClockSetWindow* setter = tapToSet(date);
    ASSERT_NE(setter, nullptr);
    std::vector<std::string> captions;
    for (int i = 0; i < setter->columnCount(); ++i)
        captions.push_back(setter->caption(i));
    EXPECT_EQ(captions, GetParam().captions);

    // The day column is found by its caption, because its position depends on the format.
    int dayColumn = -1;
    for (int i = 0; i < setter->columnCount(); ++i) {
        if (captions[i] == "DD")
            dayColumn = i;
    }
    ASSERT_GE(dayColumn, 0);
    EXPECT_EQ(setter->value(dayColumn), before.tm_mday);
    clickWidget(setter->upButton(dayColumn));
    const int chosenDay = setter->value(dayColumn);
    // Up from the last day of the month wraps to 1 within the same month, e.g. 31 May goes to 1,
    // so either value is valid.
    EXPECT_TRUE(chosenDay == before.tm_mday + 1 || chosenDay == 1) << chosenDay;
    clickWidget(setter->okButton());
    EXPECT_FALSE(setter->is_visible());

    // The month part stays that of the start, since the day column wraps without carrying into the
    // month.
    const std::string expectedDate = std::to_string(before.tm_year + 1900) + "-"
        + twoDigits(before.tm_mon + 1) + "-" + twoDigits(chosenDay) + "T";
    const std::string value = onlySetValue(dateCalls());
    EXPECT_EQ(value.substr(0, expectedDate.size()), expectedDate) << value;
    // The value must have the full YYYY-MM-DDThh:mm:ss+hhmm shape of 24 characters, and it must
    // end in +0000 because the fixture's zone is UTC0.
    EXPECT_EQ(value.size(), std::string("2024-05-17T14:05:09+0000").size()) << value;
    EXPECT_EQ(value.substr(value.size() - 5), "+0000") << value;
}

// The name generator turns each case's name into the test suffix, e.g.
// AllSix/DateFormats.FaceShowsTheDateInTheChosenOrderAtOnce/DDMMYYYY.
INSTANTIATE_TEST_SUITE_P(AllSix, DateFormats,
    testing::Values(
        DateCase { QelK::DATE_FORMAT_DDMMYYYY, "DDMMYYYY", "17/05/2024", { "DD", "MM", "YYYY" } },
        DateCase { QelK::DATE_FORMAT_DDYYYYMM, "DDYYYYMM", "17/2024/05", { "DD", "YYYY", "MM" } },
        DateCase { QelK::DATE_FORMAT_MMYYYYDD, "MMYYYYDD", "05/2024/17", { "MM", "YYYY", "DD" } },
        DateCase { QelK::DATE_FORMAT_MMDDYYYY, "MMDDYYYY", "05/17/2024", { "MM", "DD", "YYYY" } },
        DateCase { QelK::DATE_FORMAT_YYYYMMDD, "YYYYMMDD", "2024/05/17", { "YYYY", "MM", "DD" } },
        DateCase { QelK::DATE_FORMAT_YYYYDDMM, "YYYYDDMM", "2024/17/05", { "YYYY", "DD", "MM" } }),
    [](const testing::TestParamInfo<DateCase>& info) { return std::string(info.param.name); });

struct TimeCase {
    const char* name;
    std::time_t when;
    QelTimeFormat format;
    const char* shown;
};

void PrintTo(const TimeCase& c, std::ostream* out) { *out << c.name; }

class TimeFormats : public ClockWindow, public testing::WithParamInterface<TimeCase> { };

// The instant is shown before the format is set, so the face must reformat the time already on
// display.
TEST_P(TimeFormats, FaceShowsTheClockInTheChosenStyleAtOnce)
{
    QelK::QelTimeWidget time(&context);
    layout.put(time, 0, 0);
    showWindow();
    time.show_time(GetParam().when);
    time.set_format(GetParam().format);
    EXPECT_EQ(time.get_text(), GetParam().shown);
}

// The expected texts give the 12-hour style without a leading zero and with an AM or PM mark, and
// show the hour that the 24-hour style writes as 00 as 12 AM.
INSTANTIATE_TEST_SUITE_P(Styles, TimeFormats,
    testing::Values(
        TimeCase { "AfternoonIn24Hours", MayAfternoon, QelK::TIME_FORMAT_24H, "14:05:09" },
        TimeCase { "AfternoonIn12Hours", MayAfternoon, QelK::TIME_FORMAT_12H, "2:05:09 PM" },
        TimeCase { "AfterMidnightIn24Hours", 1704069000, QelK::TIME_FORMAT_24H, "00:30:00" },
        TimeCase { "AfterMidnightIn12Hours", 1704069000, QelK::TIME_FORMAT_12H, "12:30:00 AM" },
        TimeCase { "NoonIn12Hours", 1718107200, QelK::TIME_FORMAT_12H, "12:00:00 PM" }),
    [](const testing::TestParamInfo<TimeCase>& info) { return std::string(info.param.name); });

// Each cast number is passed as a format, and the test expects every one of them to be ignored, so
// both the stored format and the text stay as they were set before.
TEST_F(ClockWindow, NumbersThatNameNoFormatLeaveTheFacesAsTheyAre)
{
    QelK::QelDateWidget date(&context);
    QelK::QelTimeWidget time(&context);
    date.set_format(QelK::DATE_FORMAT_YYYYMMDD);
    time.set_format(QelK::TIME_FORMAT_12H);
    date.show_time(MayAfternoon);
    time.show_time(MayAfternoon);
    for (int number : { -1, 6, 1000 })
        date.set_format(static_cast<QelDateFormat>(number));
    for (int number : { -1, 2 })
        time.set_format(static_cast<QelTimeFormat>(number));
    EXPECT_EQ(date.get_format(), QelK::DATE_FORMAT_YYYYMMDD);
    EXPECT_EQ(date.get_text(), "2024/05/17");
    EXPECT_EQ(time.get_format(), QelK::TIME_FORMAT_12H);
    EXPECT_EQ(time.get_text(), "2:05:09 PM");
}

TEST_F(ClockWindow, FacesShowTheLocalTimeOfTheProcessZone)
{
    // "JST-9" is a POSIX rule nine hours east of UTC, so 14:05:09 UTC reads 23:05:09 on the same
    // day. This guard ends with the test body and hands UTC0 back to the fixture's guard.
    qelk_test::TimeZoneGuard tokyo("JST-9");
    QelK::QelDateWidget date(&context);
    QelK::QelTimeWidget time(&context);
    date.show_time(MayAfternoon);
    time.show_time(MayAfternoon);
    EXPECT_EQ(date.get_text(), "17/05/2024");
    EXPECT_EQ(time.get_text(), "23:05:09");
}

// --- The running clock ------------------------------------------------------

TEST_F(ClockWindow, TickingClockFollowsTheRealTimeAndStopsWhenAsked)
{
    QelK::QelTimeWidget time(&context);
    layout.put(time, 0, 0);
    showWindow();
    // A set instant is shown first, so that start_ticking must visibly replace it with the current
    // time.
    time.show_time(MayAfternoon);
    time.start_ticking();
    EXPECT_TRUE(time.is_ticking());
    const std::string started = time.get_text();
    EXPECT_NE(started, "14:05:09") << "start_ticking shows the time now";

    // Within a little more than a second the face moves on, to the time now.
    ASSERT_TRUE(
        testing_harness::runMainLoopUntil([&] { return time.get_text() != started; }, 2500));
    // The current time is read on both sides of reading the face, so a second boundary crossed
    // between the reads still matches one of them.
    const std::string justBefore = strftimeText("%H:%M:%S", localNow());
    const std::string shown = time.get_text();
    const std::string justAfter = strftimeText("%H:%M:%S", localNow());
    EXPECT_TRUE(shown == justBefore || shown == justAfter) << shown << " at " << justAfter;

    time.stop_ticking();
    EXPECT_FALSE(time.is_ticking());
    const std::string stopped = time.get_text();
    testing_harness::runMainLoopFor(1500);
    EXPECT_EQ(time.get_text(), stopped);
}

// --- Setting the clock --------------------------------------------------------

TEST_F(ClockWindow, TapOpensTheSetterOnlyWhileEditable)
{
    QelK::QelTimeWidget time(&context);
    layout.put(time, 0, 0);
    showWindow();
    // The widget is not yet editable, so the tap must not even create a setter: get_setter stays
    // null rather than returning a hidden pop-up.
    clickWidget(time);
    testing_harness::runMainLoopFor(100);
    EXPECT_EQ(time.get_setter(), nullptr);

    time.set_editable(true);
    // The parent given here becomes the pop-up's transient parent, which is checked below.
    time.setParentWindow(&window);
    clickWidget(time);
    ASSERT_TRUE(waitShown(time.get_setter()));
    EXPECT_TRUE(time.get_setter()->get_modal());
    EXPECT_EQ(time.get_setter()->get_transient_for(), &window);

    // The cross closes it and nothing is set.
    clickWidget(time.get_setter()->cancelButton());
    // The cancel button only hides the pop-up, so get_setter still returns it, and no date command
    // may have run.
    EXPECT_FALSE(time.get_setter()->is_visible());
    EXPECT_TRUE(dateCalls().empty());
}

TEST_F(ClockWindow, SettingTheTimeByTouchRunsDateWithTheChosenTime)
{
    QelK::QelTimeWidget time(&context);
    time.set_editable(true);
    time.setParentWindow(&window);
    int clockSets = 0;
    // Counts clock_set emissions, to check that one confirmed change announces itself exactly
    // once.
    time.signal_clock_set().connect([&] { ++clockSets; });
    layout.put(time, 0, 0);
    showWindow();

    // The times read before and after opening the pop-up bracket its initial values, which
    // tolerates a minute or an hour turning over in between.
    const std::tm before = localNow();
    clickWidget(time);
    ClockSetWindow* setter = time.get_setter();
    ASSERT_TRUE(waitShown(setter));
    ASSERT_EQ(setter->columnCount(), 2);
    EXPECT_EQ(setter->caption(0), "hh");
    EXPECT_EQ(setter->caption(1), "mm");
    const int hour = setter->value(0);
    const int minute = setter->value(1);
    const std::tm after = localNow();
    EXPECT_TRUE(hour == before.tm_hour || hour == after.tm_hour) << hour;
    EXPECT_TRUE(minute == before.tm_min || minute == after.tm_min) << minute;

    clickWidget(setter->upButton(0));
    clickWidget(setter->upButton(0));
    clickWidget(setter->downButton(1));
    // Two presses up on the hour and one down on the minute. Each column wraps on its own, e.g.
    // hour 23 goes to 1 and minute 0 goes to 59 without changing the hour.
    const int chosenHour = (hour + 2) % 24;
    const int chosenMinute = (minute + 59) % 60;
    EXPECT_EQ(setter->valueText(0), twoDigits(chosenHour));
    EXPECT_EQ(setter->valueText(1), twoDigits(chosenMinute));
    clickWidget(setter->okButton());

    const std::tm today = localNow();
    // The date part is today's, the seconds are 00 and the offset is +0000, because the process
    // runs in UTC0.
    const std::string expected = strftimeText("%Y-%m-%dT", today) + twoDigits(chosenHour) + ":"
        + twoDigits(chosenMinute) + ":00+0000";
    EXPECT_EQ(onlySetValue(dateCalls()), expected);
    EXPECT_FALSE(setter->is_visible());
    EXPECT_EQ(clockSets, 1);
}

TEST_F(ClockWindow, TwelveHourSetterTurnsMorningIntoAfternoon)
{
    QelK::QelTimeWidget time(&context);
    time.set_format(QelK::TIME_FORMAT_12H);
    ClockSetWindow* setter = tapToSet(time);
    ASSERT_NE(setter, nullptr);
    ASSERT_EQ(setter->columnCount(), 3);
    // Column 0 holds the 12-hour value and column 2 the AM or PM mark.
    const int twelveHour = setter->value(0);
    const std::string mark = setter->valueText(2);
    EXPECT_GE(twelveHour, 1);
    EXPECT_LE(twelveHour, 12);
    ASSERT_TRUE(mark == "AM" || mark == "PM") << mark;

    clickWidget(setter->upButton(2));
    EXPECT_EQ(setter->valueText(2), mark == "AM" ? "PM" : "AM");
    clickWidget(setter->okButton());

    // 12 AM is midnight and 12 PM noon.
    const int hourOfDay = twelveHour % 12 + (mark == "AM" ? 12 : 0);
    // The mark was flipped, so the expected hour follows the opposite of the old mark: 3 AM
    // becomes 15, 12 AM becomes 12 (noon) and 12 PM becomes 0 (midnight).
    const std::string value = onlySetValue(dateCalls());
    ASSERT_FALSE(value.empty());
    // In YYYY-MM-DDThh:mm:ss+hhmm the hour starts at index 11, so the three characters from there
    // are "hh:".
    EXPECT_EQ(value.substr(11, 3), twoDigits(hourOfDay) + ":") << value;
}

TEST_F(ClockWindow, DayStaysWithinTheChosenMonth)
{
    QelK::QelDateWidget date(&context);
    date.set_format(QelK::DATE_FORMAT_YYYYMMDD);
    ClockSetWindow* setter = tapToSet(date);
    ASSERT_NE(setter, nullptr);
    const int year = 0, month = 1, day = 2;

    // Down from the first day wraps to the last day of the month.
    while (setter->value(day) != 1)
        clickWidget(setter->downButton(day));
    // Stepping down to 1 first makes this single press the wrap, which lands on the last day of
    // the current month.
    clickWidget(setter->downButton(day));
    const int lastDay = setter->value(day);
    EXPECT_GE(lastDay, 28);

    // Walk the month to February: the day follows its end.
    while (setter->value(month) != 2)
        clickWidget(setter->upButton(month));
    const int chosenYear = setter->value(year);
    const bool leap = (chosenYear % 4 == 0 && chosenYear % 100 != 0) || chosenYear % 400 == 0;
    // The day is clamped to the length of February in the pop-up's year. From 31, a leap year such
    // as 2024 gives 29 and 2023 gives 28, while a last day of 28 stays 28.
    EXPECT_EQ(setter->value(day), std::min(lastDay, leap ? 29 : 28));
    EXPECT_EQ(setter->valueText(day), std::to_string(std::min(lastDay, leap ? 29 : 28)));
}

struct DateValidity {
    const char* name;
    int year, month, day;
    bool accepted;
};

void PrintTo(const DateValidity& c, std::ostream* out) { *out << c.name; }

class DateValidities : public ClockWindow, public testing::WithParamInterface<DateValidity> { };

// set_date is called directly, without a pop-up, and only the date part of the recorded value is
// compared.
TEST_P(DateValidities, OnlyExistingDatesReachTheClock)
{
    const DateValidity& c = GetParam();
    QelK::QelDateWidget date(&context);
    EXPECT_EQ(date.set_date(c.year, c.month, c.day), c.accepted);
    const std::string value = onlySetValue(dateCalls());
    if (c.accepted) {
        const std::string expected
            = std::to_string(c.year) + "-" + twoDigits(c.month) + "-" + twoDigits(c.day) + "T";
        EXPECT_EQ(value.substr(0, expected.size()), expected);
    } else {
        EXPECT_TRUE(dateCalls().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Dates, DateValidities,
    testing::Values(DateValidity { "LeapDay", 2024, 2, 29, true },
        DateValidity { "LeapDayOfCommonYear", 2023, 2, 29, false },
        DateValidity { "ThirtyFirstOfApril", 2024, 4, 31, false },
        DateValidity { "MonthThirteen", 2024, 13, 1, false },
        DateValidity { "MonthZero", 2024, 0, 10, false },
        DateValidity { "DayZero", 2024, 1, 0, false },
        DateValidity { "LastOfDecember", 2030, 12, 31, true },
        DateValidity { "BeforeTheClockRange", 1999, 12, 31, false },
        // A 32-bit time_t ends on 2038-01-19: its whole year is refused.
        DateValidity { "LastDayBeforeTheYearOfTheThirtyTwoBitEnd", 2037, 12, 31, true },
        DateValidity { "DayTheThirtyTwoBitClockEnds", 2038, 1, 19, sizeof(std::time_t) >= 8 },
        DateValidity { "YearAfterTheLastSettable", QelK::lastSettableYear() + 1, 1, 1, false }),
    [](const testing::TestParamInfo<DateValidity>& info) { return std::string(info.param.name); });

// A plain TEST without the fixture, since only the zone guard is needed and no window or sandbox.
TEST(ClockLimit, LastSettableSecondFitsTheClockInTheWesternmostZone)
{
    // UTC-12: the zone whose local time is the latest instant.
    qelk_test::TimeZoneGuard west("<-12>12");
    // 23:59:59 local time on 31 December of the last settable year; tm_isdst of -1 lets mktime
    // decide whether summer time applies.
    std::tm last {};
    last.tm_year = QelK::lastSettableYear() - 1900;
    last.tm_mon = 11;
    last.tm_mday = 31;
    last.tm_hour = 23;
    last.tm_min = 59;
    last.tm_sec = 59;
    last.tm_isdst = -1;
    // Twelve hours west of UTC, this local instant plus twelve hours is 11:59:59 UTC on 1 January
    // of the following year, which the checks below require.
    const std::time_t when = std::mktime(&last);
    ASSERT_NE(when, static_cast<std::time_t>(-1)) << "the time_t cannot hold it";
    std::tm back {};
    ASSERT_NE(gmtime_r(&when, &back), nullptr);
    // 11:59:59 UTC on the next day, never wrapped to 1901.
    EXPECT_EQ(back.tm_year + 1900, QelK::lastSettableYear() + 1);
    EXPECT_EQ(back.tm_mon, 0);
    EXPECT_EQ(back.tm_mday, 1);
    EXPECT_EQ(back.tm_hour, 11);
    if (sizeof(std::time_t) < 8) {
        EXPECT_EQ(QelK::lastSettableYear(), 2037) << "2038 holds the end of a 32-bit time_t";
    }
}

TEST_F(ClockWindow, DatePastTheLastSettableYearIsRefusedWithAMessage)
{
    QelK::QelDateWidget date(&context);
    int clockSets = 0;
    date.signal_clock_set().connect([&] { ++clockSets; });
    const int after = QelK::lastSettableYear() + 1;
    // With a 32-bit time_t the first day still fits it, the last does not.
    for (const int month : { 1, 12 }) {
        // Stdout is captured for each attempt, so each of the two dates must print the message
        // itself.
        testing::internal::CaptureStdout();
        EXPECT_FALSE(date.set_date(after, month, month == 1 ? 1 : 31));
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_NE(output.find("can only be set up to the end of "
                      + std::to_string(QelK::lastSettableYear())),
            std::string::npos)
            << output;
    }
    EXPECT_TRUE(dateCalls().empty());
    EXPECT_EQ(clockSets, 0);
}

TEST_F(ClockWindow, YearPopUpOffersNoYearPastTheLastSettable)
{
    QelK::QelDateWidget date(&context);
    date.set_format(QelK::DATE_FORMAT_YYYYMMDD);
    ClockSetWindow* setter = tapToSet(date);
    ASSERT_NE(setter, nullptr);
    const int year = 0;

    // Down past the first year wraps to the top of the column, up from
    // the top back to the first.
    for (int steps = 0; setter->value(year) != QelK::firstSettableYear() && steps < 200; ++steps)
        clickWidget(setter->downButton(year));
    // The loop stops after 200 presses, so a column that never shows the first year fails here
    // instead of looping forever.
    ASSERT_EQ(setter->value(year), QelK::firstSettableYear());
    clickWidget(setter->downButton(year));
    // Down from the first year wraps to the last settable year, so no year beyond it can be
    // reached in the column.
    EXPECT_EQ(setter->value(year), QelK::lastSettableYear());
    if (sizeof(std::time_t) < 8) {
        EXPECT_EQ(setter->valueText(year), "2037");
    }
    clickWidget(setter->upButton(year));
    EXPECT_EQ(setter->value(year), QelK::firstSettableYear());
}

TEST_F(ClockWindow, CommandGetsTheOffsetOfTheDateInTheProcessZone)
{
    // Central European time: winter +0100, summer +0200.
    qelk_test::TimeZoneGuard europe("CET-1CEST,M3.5.0,M10.5.0/3");
    QelK::QelDateWidget date(&context);
    // The offset is taken for the date being set, not for now. Under this rule, with summer time
    // from the last Sunday of March to the last Sunday of October, 15 January gives +0100 and 1
    // July gives +0200.
    ASSERT_TRUE(date.set_date(2024, 1, 15));
    ASSERT_TRUE(date.set_date(2024, 7, 1));
    const std::vector<std::string> calls = dateCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].substr(calls[0].size() - 5), "+0100") << calls[0];
    EXPECT_EQ(calls[1].substr(calls[1].size() - 5), "+0200") << calls[1];
}

TEST_F(ClockWindow, FailingDateCommandIsReportedAndNotAnnounced)
{
    // The date stub is registered again with other settings. From here on set_time is expected to
    // fail: the call is still recorded, a message goes to stdout and clock_set does not fire.
    sandbox.addStubCommand("date", "", 1);
    QelK::QelTimeWidget time(&context);
    int clockSets = 0;
    time.signal_clock_set().connect([&] { ++clockSets; });
    testing::internal::CaptureStdout();
    EXPECT_FALSE(time.set_time(10, 30, 0));
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("could not set the system time"), std::string::npos) << output;
    EXPECT_EQ(clockSets, 0);
    EXPECT_EQ(dateCalls().size(), 1u);

    // Hour 24, minute 60 and hour -1 are each out of range and must be refused before any command
    // runs, so the count stays at the one call made above.
    for (const auto& bad : { std::vector<int> { 24, 0, 0 }, { 10, 60, 0 }, { -1, 0, 0 } })
        EXPECT_FALSE(time.set_time(bad[0], bad[1], bad[2]));
    EXPECT_EQ(dateCalls().size(), 1u) << "impossible times run nothing";
}

// --- The date and time block ---------------------------------------------------

TEST_F(ClockWindow, BlockAsksItsEditableFlagAtEveryTap)
{
    QelK::QelDateTimeWidget block(&context);
    block.set_spacing(48);
    block.setParentWindow(&window);
    layout.put(block, 0, 0);
    showWindow();

    // The block is not editable yet, so a tap on the calendar creates no setter.
    clickWidget(block.get_date_widget());
    testing_harness::runMainLoopFor(100);
    EXPECT_EQ(block.get_date_widget().get_setter(), nullptr);

    // editable is a plain field that is read at each tap, so setting it directly takes effect at
    // the next tap without any other call.
    block.editable = true;
    clickWidget(block.get_time_widget());
    ASSERT_TRUE(waitShown(block.get_time_widget().get_setter()));
    EXPECT_EQ(block.get_time_widget().get_setter()->get_transient_for(), &window);
    // hide_setters hides the open time setter but does not drop it, so get_setter still returns
    // it.
    block.hide_setters();
    EXPECT_FALSE(block.get_time_widget().get_setter()->is_visible());

    // The spacing lies between the calendar and the clock.
    const Gtk::Allocation date = block.get_date_widget().get_allocation();
    const Gtk::Allocation time = block.get_time_widget().get_allocation();
    // The calendar sits above the clock, and the gap between the calendar's bottom and the clock's
    // top is exactly the spacing of 48.
    EXPECT_EQ(time.get_y() - (date.get_y() + date.get_height()), 48);
    EXPECT_EQ(date.get_height(), QelK::QelDateWidget::FaceHeight);
}
