/*
 * Plain helpers for writing dates and times and for calendar arithmetic. formatDate orders its
 * fields with dateFieldOrder, and formatTime builds its 12-hour form from twelveHour and
 * afterNoon, which hourOfDay reverses.
 */
#include "ClockText.h"

#include <cstdio>

namespace QelK {

bool isDateFormat(int format)
{
    return format >= DATE_FORMAT_DDMMYYYY && format <= DATE_FORMAT_YYYYDDMM;
}

bool isTimeFormat(int format) { return format == TIME_FORMAT_24H || format == TIME_FORMAT_12H; }

std::array<DateField, 3> dateFieldOrder(QelDateFormat format)
{
    using F = DateField;
    switch (format) {
    case DATE_FORMAT_DDMMYYYY:
        return { F::Day, F::Month, F::Year };
    case DATE_FORMAT_DDYYYYMM:
        return { F::Day, F::Year, F::Month };
    case DATE_FORMAT_MMYYYYDD:
        return { F::Month, F::Year, F::Day };
    case DATE_FORMAT_MMDDYYYY:
        return { F::Month, F::Day, F::Year };
    case DATE_FORMAT_YYYYMMDD:
        return { F::Year, F::Month, F::Day };
    case DATE_FORMAT_YYYYDDMM:
        return { F::Year, F::Day, F::Month };
    }
    // A value outside the six formats falls back to day, month, year.
    return { F::Day, F::Month, F::Year };
}

std::string formatDate(const std::tm& date, QelDateFormat format)
{
    std::string text;
    for (DateField field : dateFieldOrder(format)) {
        char part[16];
        switch (field) {
        case DateField::Day:
            std::snprintf(part, sizeof part, "%02d", date.tm_mday);
            break;
        case DateField::Month:
            // std::tm months count from 0 and years from 1900, hence the offsets; each field is
            // zero-padded and fields are joined by '/'.
            std::snprintf(part, sizeof part, "%02d", date.tm_mon + 1);
            break;
        case DateField::Year:
            std::snprintf(part, sizeof part, "%04d", date.tm_year + 1900);
            break;
        }
        if (!text.empty())
            text += '/';
        text += part;
    }
    return text;
}

std::string formatTime(const std::tm& time, QelTimeFormat format)
{
    char text[32];
    // Hour 0 becomes 12 AM, 12 becomes 12 PM and 13 becomes 1 PM; the 12-hour hour is not padded.
    if (format == TIME_FORMAT_12H)
        std::snprintf(text, sizeof text, "%d:%02d:%02d %s", twelveHour(time.tm_hour), time.tm_min,
            time.tm_sec, afterNoon(time.tm_hour) ? "PM" : "AM");
    else
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", time.tm_hour, time.tm_min, time.tm_sec);
    return text;
}

int twelveHour(int hour) { return hour % 12 == 0 ? 12 : hour % 12; }

bool afterNoon(int hour) { return hour >= 12; }

// The inverse: 12 before noon gives 0, 12 after noon gives 12, 1 after noon gives 13.
int hourOfDay(int twelveHour, bool afterNoon) { return twelveHour % 12 + (afterNoon ? 12 : 0); }

int daysInMonth(int year, int month)
{
    static const int days[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    // Months outside 1-12 give 0 days.
    if (month < 1 || month > 12)
        return 0;
    // Gregorian rule: a year divisible by 100 is leap only if it is also divisible by 400.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

int firstSettableYear() { return 2000; }

// The last second of 2037 in the westernmost zone (UTC-12) lies before the
// end of a 32-bit time_t.
int lastSettableYear() { return sizeof(std::time_t) >= 8 ? 2099 : 2037; }

} // namespace QelK
