// The one way the program restarts the terminal.
//
// On the terminal this flushes the file systems and reboots at once. Under a
// sandbox root (DOROVOZEZ_ROOT) the host is never restarted: the request is
// reported on standard output and the program ends with status 0, which is
// what the desktop simulator and the tests observe.
#pragma once

namespace dorovozez {

[[noreturn]] void restartSystem();

} // namespace dorovozez
