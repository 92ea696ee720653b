/*
 * Implements the shared clock fixture. TimeZoneGuard remembers whether TZ was set and its text,
 * installs the new rule and calls tzset so that localtime_r follows it at once, then puts back the
 * old value or removes TZ. ClockWindow stubs "date" in its sandbox before any test body runs.
 */
#include "ClockFixture.h"

#include "harness/ScreenPixels.h"

#include <cstdio>
#include <cstdlib>

namespace qelk_test {

TimeZoneGuard::TimeZoneGuard(const std::string& tz)
{
    const char* saved = std::getenv("TZ");
    hadTz_ = saved != nullptr;
    savedTz_ = saved != nullptr ? saved : "";
    setenv("TZ", tz.c_str(), 1);
    tzset();
}

TimeZoneGuard::~TimeZoneGuard()
{
    if (hadTz_)
        setenv("TZ", savedTz_.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

std::tm localNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    return local;
}

std::string twoDigits(int value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

ClockWindow::ClockWindow()
{
    sandbox.addStubCommand("date");
    window.move(40, 40);
    window.add(layout);
}

void ClockWindow::showWindow()
{
    window.show_all();
    ASSERT_TRUE(testing_harness::waitUntilMapped(window));
}

} // namespace qelk_test
