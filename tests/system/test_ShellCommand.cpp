/*
 * Runs the command helpers against stub programs that SandboxRoot adds to the search path.
 * Arguments must reach the program word for word. Captured output and a nonzero exit status come
 * back together. A program that cannot be found, or an empty argument list, is reported as never
 * started rather than as failed.
 */
#include "system/ShellCommand.h"

#include "harness/SandboxRoot.h"

#include <gtest/gtest.h>

using dorovozez::captureCommand;
using dorovozez::runCommand;

TEST(ShellCommand, RunsStandInFromPathWithArgumentsAsGiven)
{
    testing_harness::SandboxRoot sandbox;
    sandbox.addStubCommand("alsactl", "", 0);
    const auto result = runCommand({ "alsactl", "store", "; touch /tmp/x", "$(id)" });
    EXPECT_TRUE(result.succeeded());
    // Each argument arrives as one word, unexpanded: no shell in between.
    ASSERT_EQ(sandbox.stubCalls("alsactl").size(), 1u);
    EXPECT_EQ(sandbox.stubCalls("alsactl")[0], "store ; touch /tmp/x $(id)");
}

TEST(ShellCommand, CapturesOutputAndExitStatus)
{
    testing_harness::SandboxRoot sandbox;
    sandbox.addStubCommand("locale", "C\nde_DE.utf8\n", 3);
    const auto result = captureCommand({ "locale", "-a" });
    EXPECT_TRUE(result.started);
    // Exit status 3 still counts as started; succeeded() is false only because the status is not
    // 0.
    EXPECT_EQ(result.exitStatus, 3);
    EXPECT_FALSE(result.succeeded());
    EXPECT_EQ(result.output, "C\nde_DE.utf8\n");
}

TEST(ShellCommand, MissingProgramIsReportedNotStarted)
{
    testing_harness::SandboxRoot sandbox;
    const auto result = runCommand({ "dorovozez-no-such-program" });
    EXPECT_FALSE(result.started);
    EXPECT_FALSE(result.succeeded());
    EXPECT_FALSE(runCommand({}).started);
}
