/*
 * Tests the sound volume module against a TestSoundCard inside a sandbox root. SoundConfigInit
 * opens the card, reads the saved playback and capture percentages and applies them, and fills the
 * state that SoundGetState returns. SoundAdjustPlaybackVolume and SoundAdjustCaptureVolume write
 * the mixer elements and the saved file, then run "sudo alsactl store" and "sync". Each test
 * builds its card before calling SoundConfigInit, and reads back the card's values, its open/close
 * log, the saved files and the recorded sudo calls.
 */
#include "display/SoundVolume.h"

#include "display/TestSoundCard.h"
#include "harness/SandboxRoot.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace dorovozez;
using display_testing::TestSoundCard;

namespace {

// Terminal paths of the saved percentages; the sandbox maps them under its own root, so the tests
// read the same files the module writes.
const char* const playbackFile = "/mnt/data/dorovozez/sound_playback";
const char* const captureFile = "/mnt/data/dorovozez/sound_capture";

class SoundVolumeTest : public testing::Test {
protected:
    // sudo and sync become recording stubs, so a store is counted instead of run on the host; the
    // directory must exist for the module to write its saved files.
    void SetUp() override
    {
        sandbox.addStubCommand("sudo");
        sandbox.addStubCommand("sync");
        sandbox.makeDirectory("/mnt/data/dorovozez");
    }

    // Releases the module's card so the next test's SoundConfigInit starts from no state; gtest
    // calls TearDown before the sandbox member is destroyed, so the card is released while its
    // files still exist.
    void TearDown() override { SoundConfigureDestroy(); }

    // One entry per sudo call holding its arguments, e.g. "alsactl store".
    std::vector<std::string> storeCalls() const { return sandbox.stubCalls("sudo"); }

    testing_harness::SandboxRoot sandbox;
};

// A saved value file that is missing or holds no line leaves the mixer's
// volumes as they are.
struct NoSavedValueCase {
    const char* why;
    const char* content; // nullptr: no files
};

// Gives each parameter a readable name in gtest's output.
void PrintTo(const NoSavedValueCase& c, std::ostream* os) { *os << c.why; }

class SoundWithoutSavedValues : public SoundVolumeTest,
                                public testing::WithParamInterface<NoSavedValueCase> { };

TEST_P(SoundWithoutSavedValues, TakesTheVolumesFromTheMixer)
{
    const char* content = GetParam().content;
    if (content != nullptr) {
        sandbox.writeFile(playbackFile, content);
        sandbox.writeFile(captureFile, content);
    }
    // The card must exist before SoundConfigInit, which opens it.
    TestSoundCard card(sandbox, TestSoundCard::stereo);
    SoundConfigInit();

    ASSERT_NE(SoundGetState(), nullptr);
    // The stereo preset starts playback at 60,40; the state takes the left channel and ignores the
    // right's 40.
    EXPECT_EQ(SoundGetState()->playback, 60); // left channel
    EXPECT_EQ(SoundGetState()->capture, 25);
    EXPECT_EQ(card.value("PCM Playback Volume"), "60,40");
    // "1,0" is the preset's own value, so init did not touch the playback switch.
    EXPECT_EQ(card.value("PCM Playback Switch"), "1,0");
    EXPECT_EQ(card.value("Capture Volume"), "25,25");
    // Nothing was changed on the card, so no store was run.
    EXPECT_TRUE(storeCalls().empty());
    // Init neither creates the files nor rewrites the empty ones.
    EXPECT_EQ(sandbox.exists(playbackFile), content != nullptr);
    EXPECT_EQ(sandbox.exists(captureFile), content != nullptr);
    if (content != nullptr) {
        EXPECT_EQ(sandbox.readFile(playbackFile), content);
        EXPECT_EQ(sandbox.readFile(captureFile), content);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SoundWithoutSavedValues,
    testing::Values(
        NoSavedValueCase { "no files", nullptr }, NoSavedValueCase { "empty files", "" }));

// The line-in element's playback switch (the line-in heard on the speaker)
// is turned off on its first channel at start; its capture switch is left.
TEST_F(SoundVolumeTest, LineInIsNotPassedToTheSpeakerAtStart)
{
    // Adds a two-channel bool element with range 0..1 and values 1,1 to the stereo preset.
    TestSoundCard card(
        sandbox, std::string(TestSoundCard::stereo) + "Capture Playback Switch;bool;2;0;1;1,1\n");
    SoundConfigInit();

    ASSERT_NE(SoundGetState(), nullptr);
    // Only the first channel is switched off: 1,1 becomes 0,1.
    EXPECT_EQ(card.value("Capture Playback Switch"), "0,1");
    // The capture switch keeps the preset's 0,0.
    EXPECT_EQ(card.value("Capture Switch"), "0,0");
}

struct PlaybackCase {
    int value;
    const char* mixer; // what the card's "PCM Playback Volume" receives
    const char* enabled; // ... and its "PCM Playback Switch"
};

void PrintTo(const PlaybackCase& c, std::ostream* os) { *os << "speaker " << c.value; }

class SoundPlaybackMapping : public SoundVolumeTest,
                             public testing::WithParamInterface<PlaybackCase> { };

TEST_P(SoundPlaybackMapping, ReachesTheMixerStretchedAndTheFileAsSet)
{
    const PlaybackCase& c = GetParam();
    TestSoundCard card(sandbox, TestSoundCard::stereo);
    SoundConfigInit();
    ASSERT_NE(SoundGetState(), nullptr);

    testing::internal::CaptureStdout();
    // Stdout is captured because the adjust prints the switch states and each command's return
    // code.
    SoundAdjustPlaybackVolume(c.value);
    const std::string out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(card.value("PCM Playback Volume"), c.mixer);
    EXPECT_EQ(card.value("PCM Playback Switch"), c.enabled);
    EXPECT_EQ(card.value("Capture Volume"), "25,25");
    // The file keeps the percentage as set, with no newline, not the mixer's value.
    EXPECT_EQ(sandbox.readFile(playbackFile), std::to_string(c.value));
    // A playback change never writes the capture file.
    EXPECT_FALSE(sandbox.exists(captureFile));
    EXPECT_EQ(SoundGetState()->playback, c.value);
    // "1" is printed for each channel only when both playback switches are on.
    const std::string unmuted = std::string(c.enabled) == "1,1" ? "1" : "0";
    EXPECT_EQ(out,
        "unmuted left: " + unmuted + " unmuted right: " + unmuted
            + "\nsudo alsactl store; returned: 0\nsync; returned: 0\n");
    EXPECT_EQ(storeCalls(), std::vector<std::string> { "alsactl store" });
    EXPECT_EQ(sandbox.stubCalls("sync").size(), 1u);
}

// The table fits 40 + value*60/100 rounded down: 1 gives 40.6, so 40; 5 gives 43; 50 gives 70; 99
// gives 99.4, so 99. 0 stays 0 and turns both switches off.
INSTANTIATE_TEST_SUITE_P(Table, SoundPlaybackMapping,
    testing::Values(PlaybackCase { 5, "43,43", "1,1" }, PlaybackCase { 50, "70,70", "1,1" },
        PlaybackCase { 99, "99,99", "1,1" }, PlaybackCase { 0, "0,0", "0,0" },
        PlaybackCase { 100, "100,100", "1,1" }, PlaybackCase { 1, "40,40", "1,1" }));

TEST_F(SoundVolumeTest, CaptureVolumeIsAppliedUnmappedAndStoredAlone)
{
    TestSoundCard card(sandbox, TestSoundCard::stereo);
    SoundConfigInit();
    ASSERT_NE(SoundGetState(), nullptr);

    // Capture is written as given, 35 to 35, with no stretching, and its switches go on.
    SoundAdjustCaptureVolume(35);
    EXPECT_EQ(card.value("Capture Volume"), "35,35");
    EXPECT_EQ(card.value("Capture Switch"), "1,1");
    EXPECT_EQ(sandbox.readFile(captureFile), "35");
    EXPECT_FALSE(sandbox.exists(playbackFile));
    EXPECT_EQ(card.value("PCM Playback Volume"), "60,40");
    EXPECT_EQ(SoundGetState()->capture, 35);

    // A capture of 0 turns the capture switches off as well.
    SoundAdjustCaptureVolume(0);
    EXPECT_EQ(card.value("Capture Volume"), "0,0");
    EXPECT_EQ(card.value("Capture Switch"), "0,0");
    EXPECT_EQ(sandbox.readFile(captureFile), "0");
    // One store per adjust, two adjusts.
    EXPECT_EQ(storeCalls().size(), 2u);
}

TEST_F(SoundVolumeTest, VolumesArePercentagesOfTheElementsOwnRange)
{
    // Elements with range 0..200, so each percentage is scaled to that range.
    TestSoundCard card(sandbox,
        "PCM Playback Volume;int;2;0;200;0,0\n"
        "PCM Playback Switch;bool;2;0;1;0,0\n"
        "Capture Volume;int;2;0;200;0,0\n"
        "Capture Switch;bool;2;0;1;0,0\n");
    SoundConfigInit();
    ASSERT_NE(SoundGetState(), nullptr);

    // 50 maps to 70 %, which is 140 of 200; the capture of 35 % below is 70 of 200.
    SoundAdjustPlaybackVolume(50); // 70 %
    SoundAdjustCaptureVolume(35);
    EXPECT_EQ(card.value("PCM Playback Volume"), "140,140");
    EXPECT_EQ(card.value("Capture Volume"), "70,70");
}

TEST_F(SoundVolumeTest, MonoElementGetsTheLargerChannelValue)
{
    TestSoundCard card(sandbox, TestSoundCard::mono);
    SoundConfigInit();
    const T_SoundEdit* state = SoundGetState();
    ASSERT_NE(state, nullptr);

    // On a one-channel element the larger of left and right is written: 30,60 gives 60, and 45,20
    // gives 45.
    alsaSetVolume(&state->playbackHandlers, 30, 60);
    EXPECT_EQ(card.value("PCM Playback Volume"), "60");
    alsaSetVolume(&state->captureHandlers, 45, 20);
    EXPECT_EQ(card.value("Capture Volume"), "45");

    // The playback mapping and switch work the same on mono: 50 gives 70.
    SoundAdjustPlaybackVolume(50);
    EXPECT_EQ(card.value("PCM Playback Volume"), "70");
    EXPECT_EQ(card.value("PCM Playback Switch"), "1");
    SoundAdjustPlaybackVolume(0);
    EXPECT_EQ(card.value("PCM Playback Switch"), "0");
}

struct DisabledCase {
    const char* why;
    const char* controls; // nullptr: no sound card at all
};

void PrintTo(const DisabledCase& c, std::ostream* os) { *os << c.why; }

class SoundDisabled : public SoundVolumeTest, public testing::WithParamInterface<DisabledCase> { };

TEST_P(SoundDisabled, SaysSoOnceAndIgnoresEveryChange)
{
    const DisabledCase& c = GetParam();
    // A saved "50" is present to show that a disabled module neither applies nor rewrites it.
    sandbox.writeFile(playbackFile, "50");
    // Empty for the case with no sound card at all.
    std::unique_ptr<TestSoundCard> card;
    if (c.controls != nullptr)
        card = std::make_unique<TestSoundCard>(sandbox, c.controls);

    testing::internal::CaptureStdout();
    SoundConfigInit();
    SoundAdjustPlaybackVolume(80);
    SoundAdjustCaptureVolume(35);
    const std::string out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(SoundGetState(), nullptr);
    // The message appears once over init and both adjusts; the adjusts print nothing while
    // disabled.
    EXPECT_EQ(out, "alsa stuff disabled...\n");
    EXPECT_EQ(sandbox.readFile(playbackFile), "50");
    EXPECT_FALSE(sandbox.exists(captureFile));
    EXPECT_TRUE(storeCalls().empty());
    if (card) {
        // The card was let go, and nothing but the start-up switch reached it.
        const std::vector<std::string> log = card->log();
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(), "close");
        // The playback volume keeps the preset's 60,40.
        EXPECT_EQ(card->value("PCM Playback Volume"), "60,40");
    }
}

// Three start-up conditions under which the module disables itself.
INSTANTIATE_TEST_SUITE_P(Table, SoundDisabled,
    testing::Values(DisabledCase { "no Capture element", TestSoundCard::noCapture },
        DisabledCase { "empty capture range", TestSoundCard::emptyCapture },
        DisabledCase { "no sound card", nullptr }));

TEST_F(SoundVolumeTest, CardWithoutPcmKeepsTheLineInWorking)
{
    TestSoundCard card(sandbox, TestSoundCard::noPcm);
    SoundConfigInit();
    ASSERT_NE(SoundGetState(), nullptr);
    // Without a PCM element the state still exists, with playback 0.
    EXPECT_EQ(SoundGetState()->playback, 0);

    SoundAdjustPlaybackVolume(50);
    // The playback percentage is still saved, although there is no element to write.
    EXPECT_EQ(sandbox.readFile(playbackFile), "50");
    EXPECT_TRUE(storeCalls().empty()); // nothing changed on the card

    SoundAdjustCaptureVolume(35);
    EXPECT_EQ(card.value("Capture Volume"), "35,35");
    EXPECT_EQ(storeCalls().size(), 1u);
}

TEST_F(SoundVolumeTest, SavedValuesAreAppliedAtStartCaptureFirst)
{
    // The playback file has no newline and the capture file has one; both are read.
    sandbox.writeFile(playbackFile, "50");
    sandbox.writeFile(captureFile, "35\n");
    TestSoundCard card(sandbox, TestSoundCard::stereo);
    SoundConfigInit();

    ASSERT_NE(SoundGetState(), nullptr);
    EXPECT_EQ(SoundGetState()->playback, 50);
    EXPECT_EQ(SoundGetState()->capture, 35);
    // Saved 50 is mapped like a live adjust, giving 70.
    EXPECT_EQ(card.value("PCM Playback Volume"), "70,70");
    EXPECT_EQ(card.value("Capture Volume"), "35,35");
    // One store for each applied saved value.
    EXPECT_EQ(storeCalls().size(), 2u);

    std::vector<std::string> volumeWrites;
    // Only volume writes are kept; capture is written before playback, one channel per write.
    for (const std::string& line : card.log())
        if (line.find("Volume=") != std::string::npos)
            volumeWrites.push_back(line);
    // alsa-lib writes one channel at a time.
    EXPECT_EQ(volumeWrites,
        (std::vector<std::string> { "Capture Volume=35,25", "Capture Volume=35,35",
            "PCM Playback Volume=70,40", "PCM Playback Volume=70,70" }));
    // The capture file is rewritten without its trailing newline.
    EXPECT_EQ(sandbox.readFile(captureFile), "35");
}

TEST_F(SoundVolumeTest, SavedTextThatIsNotANumberIsSilence)
{
    // Text that is not a number is read as 0: mixer 0, switches off and the file rewritten as "0".
    sandbox.writeFile(playbackFile, "loud");
    TestSoundCard card(sandbox, TestSoundCard::stereo);
    SoundConfigInit();

    ASSERT_NE(SoundGetState(), nullptr);
    EXPECT_EQ(SoundGetState()->playback, 0);
    EXPECT_EQ(card.value("PCM Playback Volume"), "0,0");
    EXPECT_EQ(card.value("PCM Playback Switch"), "0,0");
    EXPECT_EQ(sandbox.readFile(playbackFile), "0");
}

TEST_F(SoundVolumeTest, MixerStateIsStoredAfterTheNewVolumeIsSetAndStatusesArePrinted)
{
    TestSoundCard card(sandbox, TestSoundCard::stereo);
    const std::string snapshot = sandbox.root() + "/at-store";
    // sudo copies the card's state file at the moment the store runs, then exits 3; sync exits 1.
    sandbox.addScriptCommand("sudo", "cp '" + card.stateFile() + "' '" + snapshot + "'\nexit 3");
    sandbox.addStubCommand("sync", "", 1);
    SoundConfigInit();
    ASSERT_NE(SoundGetState(), nullptr);

    testing::internal::CaptureStdout();
    SoundAdjustPlaybackVolume(50);
    const std::string out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(storeCalls(), std::vector<std::string> { "alsactl store" });
    // sync is called with no arguments, which the stub records as an empty line.
    EXPECT_EQ(sandbox.stubCalls("sync"), std::vector<std::string> { "" });
    std::ifstream saved(snapshot);
    const std::string stateAtStore(
        (std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    // The snapshot shows that the volume and switch were already written when the store ran.
    EXPECT_NE(stateAtStore.find("PCM Playback Volume=70,70\nPCM Playback Switch=1,1\n"),
        std::string::npos)
        << stateAtStore;
    // Nonzero return codes are printed as they are.
    EXPECT_NE(out.find("sudo alsactl store; returned: 3\nsync; returned: 1\n"), std::string::npos)
        << out;
    // A failed store changes nothing else.
    EXPECT_EQ(sandbox.readFile(playbackFile), "50");
}

TEST_F(SoundVolumeTest, ReleaseClosesTheCardAndInitStartsAfresh)
{
    TestSoundCard card(sandbox, TestSoundCard::stereo);
    SoundConfigInit();
    ASSERT_NE(SoundGetState(), nullptr);

    SoundConfigureDestroy();
    EXPECT_EQ(SoundGetState(), nullptr);
    EXPECT_EQ(card.log().back(), "close");
    // The second release finds no open card and changes nothing.
    SoundConfigureDestroy(); // a second release is harmless

    SoundConfigInit();
    ASSERT_NE(SoundGetState(), nullptr);
    SoundConfigInit(); // replaces the open card instead of leaking it
    ASSERT_NE(SoundGetState(), nullptr);

    std::vector<std::string> openings;
    for (const std::string& line : card.log())
        if (line == "open" || line == "close")
            openings.push_back(line);
    // The second close comes from the second SoundConfigInit replacing the open card; the last
    // open is closed by TearDown after the log is read.
    EXPECT_EQ(openings, (std::vector<std::string> { "open", "close", "open", "close", "open" }));
}

} // namespace
