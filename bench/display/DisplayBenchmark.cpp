// Measures the two paths of the display modules that matter for the
// terminal: one speaker step (mixer write, "sudo alsactl store", "sync" and
// the value file), and one run of the one-second backlight poll when the
// lights did not change. Runs in a sandbox root with the test sound card and
// stand-ins for sudo and sync, like the tests.
//
//   bench_display [--steps N] [--polls N] [--poll-only]
//
// --poll-only skips the sound part, for runs under valgrind or strace that
// count the poll's allocations and system calls.
#include "display/Backlight.h"
#include "display/SoundVolume.h"
#include "display/TestSoundCard.h"

#include "harness/SandboxRoot.h"
#include "system/ShellCommand.h"

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace dorovozez;
using Clock = std::chrono::steady_clock;

namespace {

double microsecondsSince(Clock::time_point start, int runs)
{
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / runs;
}

void benchVolumeStep(testing_harness::SandboxRoot& sandbox, int steps)
{
    display_testing::TestSoundCard card(sandbox, display_testing::TestSoundCard::stereo);
    SoundConfigInit();
    const T_SoundEdit* state = SoundGetState();
    if (state == nullptr) {
        std::fprintf(stderr, "the test sound card did not open\n");
        std::exit(1);
    }

    // The step's own stdout lines would drown the results.
    std::fflush(stdout);
    const int savedStdout = dup(STDOUT_FILENO);
    const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    dup2(devNull, STDOUT_FILENO);
    close(devNull);

    auto start = Clock::now();
    for (int i = 0; i < steps; ++i)
        SoundAdjustPlaybackVolume(i % 2 == 0 ? 50 : 55);
    const double step = microsecondsSince(start, steps);

    start = Clock::now();
    for (int i = 0; i < steps; ++i)
        snd_mixer_selem_set_playback_volume_all(state->playbackHandlers.elem, i % 2 == 0 ? 70 : 73);
    const double mixerWrite = microsecondsSince(start, steps);

    start = Clock::now();
    for (int i = 0; i < steps; ++i)
        runCommand({ "sync" });
    const double command = microsecondsSince(start, steps);

    start = Clock::now();
    for (int i = 0; i < steps; ++i)
        ::sync();
    const double syncCall = microsecondsSince(start, steps);

    std::fflush(stdout);
    dup2(savedStdout, STDOUT_FILENO);
    close(savedStdout);

    std::printf("volume step:           %10.1f us  (%d steps)\n", step, steps);
    std::printf("  mixer write alone:   %10.1f us\n", mixerWrite);
    std::printf("  one stand-in command:%10.1f us  (the step runs two)\n", command);
    std::printf("  sync() alone:        %10.1f us  (the step calls it once)\n", syncCall);
    SoundConfigureDestroy();
}

void benchSteadyPoll(testing_harness::SandboxRoot& sandbox, int polls)
{
    sandbox.writeFile("/sys/class/backlight/backlight_isb/max_brightness", "255");
    sandbox.writeFile("/sys/class/backlight/backlight_isb/brightness", "0");
    sandbox.writeFile("/mnt/data/qeltecu/light", "1");
    ScreenConfigureInit();
    ScreenPollLighting(); // the first poll applies; the rest see no change

    const struct mallinfo2 before = mallinfo2();
    const auto start = Clock::now();
    for (int i = 0; i < polls; ++i)
        ScreenPollLighting();
    const double poll = microsecondsSince(start, polls);
    const struct mallinfo2 after = mallinfo2();

    std::printf("steady backlight poll: %10.3f us  (%d polls)\n", poll, polls);
    std::printf("  heap in use before/after: %zu / %zu bytes\n", before.uordblks, after.uordblks);
    ScreenConfigureDestroy();
}

} // namespace

int main(int argc, char** argv)
{
    int steps = 50;
    int polls = 100000;
    bool pollOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--steps") == 0 && i + 1 < argc)
            steps = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--polls") == 0 && i + 1 < argc)
            polls = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--poll-only") == 0)
            pollOnly = true;
    }
    if (steps < 1 || polls < 1) {
        std::fprintf(stderr, "usage: bench_display [--steps N] [--polls N] [--poll-only]\n");
        return 2;
    }

    testing_harness::SandboxRoot sandbox;
    sandbox.addStubCommand("sudo");
    sandbox.addStubCommand("sync");
    sandbox.makeDirectory("/mnt/data/dorovozez");
    if (!pollOnly)
        benchVolumeStep(sandbox, steps);
    benchSteadyPoll(sandbox, polls);
    return 0;
}
