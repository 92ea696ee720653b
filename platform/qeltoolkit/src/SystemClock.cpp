#include "SystemClock.h"

#include "system/ShellCommand.h"

#include <cstdio>

namespace QelK {

bool setSystemClock(std::tm local)
{
    local.tm_isdst = -1;
    const std::time_t when = std::mktime(&local);
    if (when == static_cast<std::time_t>(-1)) {
        std::printf("Error: the time to set cannot be formed\n");
        return false;
    }
    std::tm normalised {};
    localtime_r(&when, &normalised);
    char iso[64];
    std::strftime(iso, sizeof iso, "%Y-%m-%dT%H:%M:%S%z", &normalised);
    if (!dorovozez::runCommand({ "date", "-s", iso }).succeeded()) {
        std::printf("Error: could not set the system time to %s\n", iso);
        return false;
    }
    return true;
}

} // namespace QelK
