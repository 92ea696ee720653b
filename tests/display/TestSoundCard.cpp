/*
 * Sets up a simulated sound card for tests. The constructor writes the control description to a
 * file in the sandbox and publishes that file's path through DOROVOZEZ_SIMULATED_CARD, after
 * pointing ALSA_CONFIG_PATH at the tests' configuration. value() and log() then read what the card
 * left beside that file, in its ".state" and ".log" files. The destructor withdraws only the card
 * variable and leaves the configuration path set.
 */
#include "display/TestSoundCard.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#ifndef DOROVOZEZ_TEST_ALSA_CONFIG
#error "DOROVOZEZ_TEST_ALSA_CONFIG must name the tests' ALSA configuration"
#endif

namespace display_testing {

// Each line follows the constructor's format: "int;2;0;100;60,40" is an integer control with two
// channels ranging 0 to 100, the first at 60 and the second at 40.
const char* const TestSoundCard::stereo = "PCM Playback Volume;int;2;0;100;60,40\n"
                                          "PCM Playback Switch;bool;2;0;1;0,0\n"
                                          "Capture Volume;int;2;0;100;25,25\n"
                                          "Capture Switch;bool;2;0;1;0,0\n";

const char* const TestSoundCard::mono = "PCM Playback Volume;int;1;0;100;60\n"
                                        "PCM Playback Switch;bool;1;0;1;0\n"
                                        "Capture Volume;int;1;0;100;25\n"
                                        "Capture Switch;bool;1;0;1;0\n";

const char* const TestSoundCard::noCapture = "PCM Playback Volume;int;2;0;100;60,40\n"
                                             "PCM Playback Switch;bool;2;0;1;0,0\n";

const char* const TestSoundCard::emptyCapture = "PCM Playback Volume;int;2;0;100;60,40\n"
                                                "PCM Playback Switch;bool;2;0;1;0,0\n"
                                                "Capture Volume;int;2;0;0;0,0\n"
                                                "Capture Switch;bool;2;0;1;0,0\n";

const char* const TestSoundCard::noPcm = "Capture Volume;int;2;0;100;25,25\n"
                                         "Capture Switch;bool;2;0;1;0,0\n";

void TestSoundCard::useTestConfiguration()
{
    // The third argument 1 overwrites any earlier value, so calling this again is harmless.
    setenv("ALSA_CONFIG_PATH", DOROVOZEZ_TEST_ALSA_CONFIG, 1);
}

TestSoundCard::TestSoundCard(
    const testing_harness::SandboxRoot& sandbox, const std::string& controls)
    : cardFile_(sandbox.root() + "/testcard")
    , stateFile_(cardFile_ + ".state")
{
    // Truncating replaces the description of any earlier card at the same path; the environment is
    // touched only after the write has succeeded.
    std::ofstream out(cardFile_, std::ios::trunc);
    out << controls;
    if (!out)
        throw std::runtime_error("cannot write " + cardFile_);
    useTestConfiguration();
    setenv("DOROVOZEZ_SIMULATED_CARD", cardFile_.c_str(), 1);
}

TestSoundCard::~TestSoundCard() { unsetenv("DOROVOZEZ_SIMULATED_CARD"); }

std::string TestSoundCard::value(const std::string& control) const
{
    std::ifstream in(stateFile_);
    // The '=' in the prefix keeps a name from matching a longer control name that merely begins
    // with it.
    const std::string prefix = control + "=";
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, prefix.size(), prefix) == 0)
            return line.substr(prefix.size());
    // Also returned when the state file does not exist yet.
    return std::string();
}

std::vector<std::string> TestSoundCard::log() const
{
    std::vector<std::string> lines;
    // A missing log gives an empty list rather than an error.
    std::ifstream in(cardFile_ + ".log");
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace display_testing
