// What the clock and zone widget tests share: the process's time zone set
// for one test and given back afterwards, the local time now, and a window
// with a sandbox whose "date" is a stand-in, so setting the clock records a
// call instead of changing the host.
#pragma once

#include "ClockSetWindow.h"
#include "harness/SandboxRoot.h"
#include "harness/ScreenPixels.h"
#include "harness/XInput.h"

#include "qeltoolkit/QelGeneralMM.h"
#include "qeltoolkit/QelWindowMM.h"

#include <gtest/gtest.h>
#include <gtkmm/fixed.h>

#include <ctime>
#include <string>

namespace qelk_test {

// Sets TZ (a POSIX rule or ":file"); restores the previous TZ, or its
// absence, on destruction.
class TimeZoneGuard {
public:
    explicit TimeZoneGuard(const std::string& tz);
    ~TimeZoneGuard();
    TimeZoneGuard(const TimeZoneGuard&) = delete;
    TimeZoneGuard& operator=(const TimeZoneGuard&) = delete;

private:
    bool hadTz_;
    std::string savedTz_;
};

std::tm localNow();
std::string twoDigits(int value);

// A 600 x 500 window over a sandbox with stand-in "date"; the process runs
// in UTC unless a test sets another zone.
class ClockWindow : public testing::Test {
protected:
    ClockWindow();
    void showWindow();
    // The recorded "date" calls, one argument line each.
    std::vector<std::string> dateCalls() const { return sandbox.stubCalls("date"); }
    // Makes the clock widget editable, shows it on the window and taps it:
    // its setting pop-up once that is shown, null when none came.
    template <typename ClockWidget> QelK::ClockSetWindow* tapToSet(ClockWidget& clock)
    {
        clock.set_editable(true);
        layout.put(clock, 0, 0);
        showWindow();
        testing_harness::clickWidget(clock);
        QelK::ClockSetWindow* setter = clock.get_setter();
        return setter != nullptr && testing_harness::waitUntilMapped(*setter) ? setter : nullptr;
    }

    testing_harness::SandboxRoot sandbox;
    TimeZoneGuard zone { "UTC0" };
    QelK::QelGeneralMM context { false, false };
    QelK::QelWindowMM window { &context, 600, 500 };
    Gtk::Fixed layout;
};

} // namespace qelk_test
