// A main-loop timer that calls its slot just after every full second of the
// real-time clock, so that a ticking face changes together with the clock
// rather than up to a second late. Stops when destroyed.
#pragma once

#include <sigc++/connection.h>
#include <sigc++/functors/slot.h>

namespace QelK {

class ClockTicker {
public:
    explicit ClockTicker(sigc::slot<void> tick);
    ~ClockTicker();
    ClockTicker(const ClockTicker&) = delete;
    ClockTicker& operator=(const ClockTicker&) = delete;

    void start();
    void stop();
    bool running() const { return timer_.connected(); }

private:
    void scheduleNext();
    bool onTimeout();

    sigc::slot<void> tick_;
    sigc::connection timer_;
};

} // namespace QelK
