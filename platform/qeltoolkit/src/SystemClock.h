// Setting the system clock: the one place the toolkit changes the time,
// through the "date" command of the program's command runner (argument
// vector, looked up on PATH, so a sandbox puts a stand-in first).
//
// The clock is never set past the end of lastSettableYear(): such a time is
// refused with a message and nothing is run. The terminal is a 32-bit x86
// Debian 12; this program, the VT application and the libraries they use
// count time in a 32-bit time_t, which ends at 2038-01-19 03:14:07 UTC, and
// a clock set beyond it would make them fail or wrap to 1901. With such a
// time_t the last settable year is 2037, whose last second lies before that
// end in every time zone; the date pop-up offers no later year, and a time
// set on a later day is refused. Building with a 64-bit time_t
// (_TIME_BITS=64) was weighed and not chosen: it would spare this program
// alone, while Debian's i386 libraries keep a 32-bit time_t (and the
// timeval and timespec records) in their interfaces, a mismatch no compiler
// reports. With a 64-bit time_t the last settable year is 2099.
#pragma once

#include <ctime>

namespace QelK {

// Sets the clock to the local time `local` (its fields; daylight saving
// found by the C library). The command gets the time in ISO 8601 with the
// zone offset, so it means the same instant whatever zone "date" assumes.
// False, with a message on standard output, when the time lies past the
// last settable year or the command fails.
bool setSystemClock(std::tm local);

} // namespace QelK
