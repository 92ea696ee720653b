/*
 * Sets the system clock from a local broken-down time: mktime normalises it, times past
 * lastSettableYear are refused, and "date -s" runs with the result.
 */
#include "SystemClock.h"

#include "ClockText.h"
#include "system/ShellCommand.h"

#include <cstdio>

namespace QelK {

bool setSystemClock(std::tm local)
{
    // With -1, mktime decides whether daylight saving applies to the given date.
    local.tm_isdst = -1;
    const std::time_t when = std::mktime(&local);
    std::tm normalised {};
    if (when != static_cast<std::time_t>(-1))
        localtime_r(&when, &normalised);
    // mktime fails for a time that the time_t cannot hold.
    if (when == static_cast<std::time_t>(-1) || normalised.tm_year + 1900 > lastSettableYear()) {
        std::printf("Error: the clock can only be set up to the end of %d\n", lastSettableYear());
        return false;
    }
    char iso[64];
    std::strftime(iso, sizeof iso, "%Y-%m-%dT%H:%M:%S%z", &normalised);
    if (!dorovozez::runCommand({ "date", "-s", iso }).succeeded()) {
        std::printf("Error: could not set the system time to %s\n", iso);
        return false;
    }
    return true;
}

} // namespace QelK
