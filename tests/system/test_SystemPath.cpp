/*
 * Table-driven checks of dorovozez::systemPath, which places an absolute terminal path beneath the
 * directory named by DOROVOZEZ_ROOT. Each case sets or unsets that variable itself. The fixture
 * puts back whatever the process had before, so no case's root leaks into later cases or tests.
 */
#include "system/SystemPath.h"

#include "harness/SandboxRoot.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct PathCase {
    const char* root; // nullptr: DOROVOZEZ_ROOT unset
    const char* terminalPath;
    const char* expected;
};

std::ostream& operator<<(std::ostream& out, const PathCase& c)
{
    return out << "root " << (c.root ? c.root : "(unset)") << ", path '" << c.terminalPath << "'";
}

class SystemPathMapping : public testing::TestWithParam<PathCase> {
protected:
    // Both whether the variable existed and its value are kept, because an unset root and an empty
    // one are separate cases below and TearDown must restore the right one.
    void SetUp() override
    {
        const char* old = std::getenv("DOROVOZEZ_ROOT");
        hadRoot_ = old != nullptr;
        if (hadRoot_)
            saved_ = old;
    }
    void TearDown() override
    {
        if (hadRoot_)
            setenv("DOROVOZEZ_ROOT", saved_.c_str(), 1);
        else
            unsetenv("DOROVOZEZ_ROOT");
    }

private:
    bool hadRoot_ = false;
    std::string saved_;
};

TEST_P(SystemPathMapping, MapsTerminalPathBeneathRoot)
{
    const PathCase& c = GetParam();
    if (c.root == nullptr)
        unsetenv("DOROVOZEZ_ROOT");
    else
        setenv("DOROVOZEZ_ROOT", c.root, 1);
    EXPECT_EQ(dorovozez::systemPath(c.terminalPath), c.expected);
}

// Unset, empty and "/" roots leave paths as they are. Trailing slashes on the root collapse into
// one separator, e.g. "/tmp/sb///" with "/mnt/data/x" gives "/tmp/sb/mnt/data/x". Relative and
// empty paths are never mapped.
INSTANTIATE_TEST_SUITE_P(Cases, SystemPathMapping,
    testing::Values(PathCase { nullptr, "/etc/default/locale", "/etc/default/locale" },
        PathCase { "", "/etc/default/locale", "/etc/default/locale" },
        PathCase { "/", "/sys/class/backlight", "/sys/class/backlight" },
        PathCase { "/tmp/sb", "/etc/default/locale", "/tmp/sb/etc/default/locale" },
        PathCase { "/tmp/sb///", "/mnt/data/x", "/tmp/sb/mnt/data/x" },
        PathCase { "/tmp/sb", "relative/file", "relative/file" }, PathCase { "/tmp/sb", "", "" }));

} // namespace
