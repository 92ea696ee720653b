// The manual tab's side of the reader's command pipe.
//
// The reader program owns the named pipe and keeps it open for reading
// while it runs. The page writes each command line with one write, so the
// reader gets it whole, and never waits for the reader: a pipe that nobody
// reads is reported and the command dropped, instead of freezing the GUI
// until a reader turns up. No GUI here.
#pragma once

#include <string>

namespace dorovozez {

enum class ReaderPipeStatus {
    Sent,
    NoAccess, // missing or not writable
    NotAPipe, // something other than a named pipe has the name
    NoReader, // no process has the pipe open for reading
    OpenFailed, // any other reason the pipe could not be opened
    ShortWrite, // the line did not go out whole
};

// Writes the command line to the pipe. Failures are reported on standard
// error, each message starting with `reporter`.
ReaderPipeStatus sendReaderCommand(
    const std::string& pipePath, const std::string& command, const char* reporter);

// Whether a reader has the pipe open for reading right now. Reports nothing.
bool readerListening(const std::string& pipePath);

} // namespace dorovozez
