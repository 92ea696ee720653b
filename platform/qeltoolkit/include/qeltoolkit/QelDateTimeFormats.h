// The orders and clock styles in which the toolkit's date and time widgets
// show the calendar and the clock.
//
// The numbers are those the VT application's settings use for "DateFormat"
// and "TimeFormat", so a setting's index can be cast straight to the enum.
// Both enums have int as their underlying type: any int converts without
// undefined behaviour, and the widgets ignore numbers that name no format.
#pragma once

namespace QelK {

enum QelDateFormat : int {
    DATE_FORMAT_DDMMYYYY = 0,
    DATE_FORMAT_DDYYYYMM = 1,
    DATE_FORMAT_MMYYYYDD = 2,
    DATE_FORMAT_MMDDYYYY = 3,
    DATE_FORMAT_YYYYMMDD = 4,
    DATE_FORMAT_YYYYDDMM = 5,
};

enum QelTimeFormat : int {
    TIME_FORMAT_24H = 0,
    TIME_FORMAT_12H = 1,
};

} // namespace QelK
