// How the date and time widgets write a date and a time, and the calendar
// rules their setting pop-ups keep to. Plain functions without GUI, shared
// by the faces and the pop-ups so both always agree.
#pragma once

#include "qeltoolkit/QelDateTimeFormats.h"

#include <array>
#include <ctime>
#include <string>

namespace QelK {

enum class DateField { Day, Month, Year };

bool isDateFormat(int format);
bool isTimeFormat(int format);

// The three fields in the order `format` shows them.
std::array<DateField, 3> dateFieldOrder(QelDateFormat format);

// "17/05/2024" in the order of `format` (fields of a broken-down time).
std::string formatDate(const std::tm& date, QelDateFormat format);
// "14:05:09", or "2:05:09 PM" in 12-hour style. The AM/PM marks are fixed:
// the language the operator picks must not make them vanish.
std::string formatTime(const std::tm& time, QelTimeFormat format);

// 12-hour style of an hour 0-23: 1-12 and whether it is after noon.
int twelveHour(int hour);
bool afterNoon(int hour);
int hourOfDay(int twelveHour, bool afterNoon);

// month 1-12.
int daysInMonth(int year, int month);
// The years the date pop-up offers; the clock is never set past the last,
// for the reason SystemClock.h gives.
int firstSettableYear();
int lastSettableYear();

} // namespace QelK
