// Setting the system clock: the one place the toolkit changes the time,
// through the "date" command of the program's command runner (argument
// vector, looked up on PATH, so a sandbox puts a stand-in first).
#pragma once

#include <ctime>

namespace QelK {

// Sets the clock to the local time `local` (its fields; daylight saving
// found by the C library). The command gets the time in ISO 8601 with the
// zone offset, so it means the same instant whatever zone "date" assumes.
// False, with a message on standard output, when the time cannot be formed
// or the command fails.
bool setSystemClock(std::tm local);

} // namespace QelK
