// The test sound card as card hw:0 of this process.
//
// Writes the card's description into the sandbox, points alsa-lib at the
// tests' own ALSA configuration (so nothing of the host's configuration or
// sound hardware is ever opened) and reads back what the card recorded:
// the current value of each control and the writes in order. Test programs
// also link TestCardEnvironment.cpp, which does the pointing before their
// first test, with or without a card installed.
#pragma once

#include "harness/SandboxRoot.h"

#include <string>
#include <vector>

namespace display_testing {

class TestSoundCard {
public:
    // Controls one a line, "name;int|bool;channels;min;max;v0[,v1]".
    TestSoundCard(const testing_harness::SandboxRoot& sandbox, const std::string& controls);
    ~TestSoundCard();
    TestSoundCard(const TestSoundCard&) = delete;
    TestSoundCard& operator=(const TestSoundCard&) = delete;

    // Makes hw:0 resolve to the test card plugin; with no card installed,
    // opening hw:0 fails as on a terminal without sound.
    static void useTestConfiguration();

    // The control's current value as "v0,v1" (or "v0" for one channel);
    // empty when the card never reported it.
    std::string value(const std::string& control) const;
    // "name=values" for every write that changed a control, with "open" and
    // "close" of the card.
    std::vector<std::string> log() const;
    // The file that holds every control's current value.
    const std::string& stateFile() const { return stateFile_; }

    // Common layouts.
    static const char* const stereo; // PCM and Capture, two channels each
    static const char* const mono; // both with one channel
    static const char* const noCapture; // PCM only
    static const char* const emptyCapture; // Capture volume range 0..0
    static const char* const noPcm; // Capture only

private:
    std::string cardFile_;
    std::string stateFile_;
};

} // namespace display_testing
