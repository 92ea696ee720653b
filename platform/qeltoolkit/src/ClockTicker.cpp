#include "ClockTicker.h"

#include <glibmm/main.h>

namespace QelK {
namespace {

// Fired a little after the second turns, so the face never shows the old
// second because the timer came a hair early.
constexpr gint64 LateMicroseconds = 5000;

} // namespace

ClockTicker::ClockTicker(sigc::slot<void> tick)
    : tick_(std::move(tick))
{
}

ClockTicker::~ClockTicker() { stop(); }

void ClockTicker::start()
{
    if (!running())
        scheduleNext();
}

void ClockTicker::stop() { timer_.disconnect(); }

void ClockTicker::scheduleNext()
{
    const gint64 now = g_get_real_time();
    const gint64 untilNextSecond = G_USEC_PER_SEC - now % G_USEC_PER_SEC + LateMicroseconds;
    timer_ = Glib::signal_timeout().connect(sigc::mem_fun(*this, &ClockTicker::onTimeout),
        static_cast<unsigned>(untilNextSecond / 1000));
}

bool ClockTicker::onTimeout()
{
    // One-shot and re-armed: the interval to the next full second differs
    // each time, and the real-time clock may have been set meanwhile.
    scheduleNext();
    tick_();
    return false;
}

} // namespace QelK
