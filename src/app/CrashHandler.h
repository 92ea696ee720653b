// The end of the program: SIGTERM, SIGINT and SIGHUP (how the terminal's
// window manager and service staff stop it) print the signal and a stack
// trace, flush the file systems and end the process with status 1.
//
// The handler runs in signal context, so it uses only async-signal-safe
// calls: write(2), backtrace_symbols_fd, sync and _exit. backtrace() is
// called once at installation because its first call may allocate.
#pragma once

namespace dorovozez {

void installCrashHandler();

} // namespace dorovozez
