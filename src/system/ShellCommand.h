// Runs the external programs of the terminal (alsactl, sync, setxkbmap,
// locale, ...).
//
// Every command the program starts goes through here. A command is an
// argument vector, never a line for a shell: no text from a file, a peer or
// the operator can change what runs. The program is looked up on PATH, which
// is how the desktop simulator and the tests put their stand-ins in front.
// Runs synchronously on the calling thread.
#pragma once

#include <string>
#include <vector>

namespace dorovozez {

struct CommandResult {
    bool started = false; // false: the program could not be run at all
    int exitStatus = -1; // the exit status; -1 when it did not exit normally
    std::string output; // what it wrote to standard output (captureCommand)

    bool succeeded() const { return started && exitStatus == 0; }
};

// Runs the command; its output goes where ours goes.
CommandResult runCommand(const std::vector<std::string>& argv);

// Runs the command and collects its standard output.
CommandResult captureCommand(const std::vector<std::string>& argv);

} // namespace dorovozez
