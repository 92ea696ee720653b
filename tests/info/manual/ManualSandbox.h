// A simulated terminal for the manual tab's tests: a sandbox root with the
// locale file, the manual package directory, the reader's pipe and id file
// locations, and optionally the real reader program on PATH behind a
// wrapper that notes every reader's process id and collects its output.
#pragma once

#include "harness/SandboxRoot.h"

#include <sys/types.h>

#include <string>
#include <vector>

namespace manual_test {

class ManualSandbox : public testing_harness::SandboxRoot {
public:
    ManualSandbox();
    ~ManualSandbox();

    std::string pipePath() const { return path("/tmp/qopdf_dorovozez0_pipe"); }
    std::string idFilePath() const
    {
        return path("/var/lib/qelmenu/vrm_wm_config/XID/XID_pdf_dorovozez");
    }
    std::string manualPath(const std::string& fileName) const
    {
        return path("/var/lib/dorovozez-manual-metapackage/" + fileName);
    }

    // Writes the system locale file with this first line.
    void setSystemLanguage(const std::string& firstLine) const;
    // An (unreadable as PDF, but readable) manual file of this name.
    void addManualFile(const std::string& fileName) const;
    // Real sample manuals from the project's script; false with the
    // reason when its tools are missing.
    bool addSampleManuals(const std::vector<std::string>& codes, std::string& why) const;

    // Puts the real reader first on PATH.
    void installReader() const;
    std::vector<pid_t> readerPids() const;
    std::string readerLog() const;
    // Ends every reader still running (SIGTERM, then SIGKILL) and reaps it
    // when it is our child.
    void endReaders() const;
};

// Children of this process that have ended but were never reaped.
std::vector<pid_t> zombieChildren();
// Those of zombieChildren() that are not in `before`.
std::vector<pid_t> newZombies(const std::vector<pid_t>& before);

bool processAlive(pid_t pid);

} // namespace manual_test
