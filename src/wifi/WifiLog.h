// The WiFi module's log: easylogging++'s "default" logger, written to
// "/tmp/zozevi.log" (through the sandbox path mapping) and, as
// easylogging++ does by default, to standard output.
//
// This module also holds the one easylogging++ storage of the program, so
// the program needs nothing else to log through it. Nothing secret is ever
// written to the log: passphrases and keys are reported as given or not.
#pragma once

#include <string>

namespace dorovozez {

// The log file on this machine.
std::string wifiLogFile();

// The configuration of the WiFi page: for every level the file above with
// at most 2097152 bytes (the file starts again when it would grow past
// that), Info, Warning and Error enabled; each line names the source
// position and the method. Applied to the "default" logger; may be called
// again (a new sandbox root, a test) and then takes the file anew.
//
// The file lies in a directory anyone may write to, so it is opened once
// and never through a symbolic link: a link or anything but a regular file
// there is refused with one line on standard error, and then no file is
// written at all rather than another one clobbered.
void configureWifiLog();

// Writes everything pending to the file.
void flushWifiLog();

} // namespace dorovozez
