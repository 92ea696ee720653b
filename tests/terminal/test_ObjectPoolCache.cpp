/*
 * Checks clearObjectPoolCache on the cache directory mapped into a SandboxRoot. Every entry whose
 * name does not start with a dot is removed, directories with their contents, while the directory
 * itself and dot entries stay. Names are treated as plain names, links are removed without
 * touching their targets, and a missing directory is no error. In each case shown the call returns
 * 0.
 */
#include "terminal/ObjectPoolCache.h"

#include "harness/SandboxRoot.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

namespace {

const char* const cache = "/var/cache/vqel";

} // namespace

class ObjectPoolCache : public testing::Test {
protected:
    testing_harness::SandboxRoot sandbox;
};

TEST_F(ObjectPoolCache, RemovesWhatTheShellGlobWouldMatch)
{
    sandbox.writeFile("/var/cache/vqel/pool_1A2B.iop", "pool");
    sandbox.writeFile("/var/cache/vqel/sprayer/deep/objects.bin", "pool");
    // Dot entries stay, as a shell's * would skip them, while the nested sprayer tree goes as a
    // whole.
    sandbox.writeFile("/var/cache/vqel/.keep", "");
    sandbox.writeFile("/var/cache/vqel/.hidden/pool.iop", "pool");
    EXPECT_EQ(dorovozez::clearObjectPoolCache(), 0);
    EXPECT_FALSE(sandbox.exists("/var/cache/vqel/pool_1A2B.iop"));
    EXPECT_FALSE(sandbox.exists("/var/cache/vqel/sprayer"));
    EXPECT_TRUE(sandbox.exists("/var/cache/vqel/.keep"));
    EXPECT_TRUE(sandbox.exists("/var/cache/vqel/.hidden/pool.iop"));
    EXPECT_TRUE(sandbox.exists(cache));
}

TEST_F(ObjectPoolCache, NamesAreNeverReadByAShell)
{
    // Names a working set could give its pool: none of them may run or
    // reach beyond the cache.
    sandbox.writeFile("/var/cache/vqel/$(touch ..%2Fescaped)", "pool");
    sandbox.writeFile("/var/cache/vqel/a b; touch escaped", "pool");
    // A file named * must go while keep-me, outside the cache, stays.
    sandbox.writeFile("/var/cache/vqel/*", "pool");
    sandbox.writeFile("/var/cache/keep-me", "other");
    EXPECT_EQ(dorovozez::clearObjectPoolCache(), 0);
    EXPECT_FALSE(sandbox.exists("/var/cache/vqel/$(touch ..%2Fescaped)"));
    EXPECT_FALSE(sandbox.exists("/var/cache/vqel/a b; touch escaped"));
    EXPECT_FALSE(sandbox.exists("/var/cache/vqel/*"));
    EXPECT_TRUE(sandbox.exists("/var/cache/keep-me"));
    EXPECT_FALSE(sandbox.exists("/var/cache/escaped"));
    EXPECT_FALSE(sandbox.exists("/escaped"));
}

TEST_F(ObjectPoolCache, LinksAreRemovedNotFollowed)
{
    sandbox.writeFile("/data/precious/file", "keep");
    sandbox.makeDirectory(cache);
    // The link points at a directory outside the cache. Removing it must leave /data/precious/file
    // in place, so the removal does not descend through links.
    ASSERT_EQ(symlink(sandbox.path("/data/precious").c_str(),
                  sandbox.path("/var/cache/vqel/link").c_str()),
        0);
    EXPECT_EQ(dorovozez::clearObjectPoolCache(), 0);
    EXPECT_FALSE(sandbox.exists("/var/cache/vqel/link"));
    EXPECT_EQ(sandbox.readFile("/data/precious/file"), "keep");
}

TEST_F(ObjectPoolCache, MissingCacheHoldsNothingToRemove)
{
    EXPECT_EQ(dorovozez::clearObjectPoolCache(), 0);
    EXPECT_FALSE(sandbox.exists(cache));
}

TEST_F(ObjectPoolCache, DirectoryIsTheTerminalsMappedIntoTheSandbox)
{
    EXPECT_EQ(dorovozez::objectPoolCacheDirectory(), sandbox.path(cache));
}
