/*
 * Pumps the default GLib context without blocking until a condition holds or a deadline passes;
 * runMainLoopFor builds its condition from the clock.
 */
#include "harness/MainLoop.h"

#include <glib.h>

namespace testing_harness {

bool runMainLoopUntil(const std::function<bool()>& condition, int timeoutMs)
{
    const gint64 deadline = g_get_monotonic_time() + gint64(timeoutMs) * 1000;
    while (!condition()) {
        if (g_get_monotonic_time() >= deadline)
            return condition();
        // Block at most briefly so the deadline is honoured while idle.
        if (!g_main_context_iteration(nullptr, FALSE))
            g_usleep(2000);
    }
    return true;
}

void runMainLoopFor(int milliseconds)
{
    const gint64 deadline = g_get_monotonic_time() + gint64(milliseconds) * 1000;
    // The timeout is 1 s longer than the wait, so the clock condition ends the loop.
    runMainLoopUntil(
        [deadline] { return g_get_monotonic_time() >= deadline; }, milliseconds + 1000);
}

} // namespace testing_harness
