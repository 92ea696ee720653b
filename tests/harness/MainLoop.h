// Driving the GTK main loop from a test.
#pragma once

#include <functional>

namespace testing_harness {

// Runs the main loop until condition() holds or timeoutMs have passed;
// returns the condition's final value.
bool runMainLoopUntil(const std::function<bool()>& condition, int timeoutMs = 3000);

// Runs the main loop for the given time, handling whatever arrives.
void runMainLoopFor(int milliseconds);

} // namespace testing_harness
