// The text files installed under /usr/share/dorovozez/files, read through
// the sandbox as the units page and the copyright viewer read them.
#include "app/SystemPath.h"
#include "harness/SandboxRoot.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string readWhole(const std::string& terminalPath)
{
    std::ifstream in(dorovozez::systemPath(terminalPath), std::ios::binary);
    if (!in)
        ADD_FAILURE() << "cannot read " << terminalPath;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class DataFiles : public testing::Test {
protected:
    void SetUp() override { sandbox_.installData(); }

private:
    testing_harness::SandboxRoot sandbox_;
};

TEST_F(DataFiles, DefaultUnitProfileIsMetricWrittenWithoutNewline)
{
    // The units page writes the word without a newline; the shipped file
    // looks the same, so a terminal that never changed its profile shows
    // the same as one that did.
    EXPECT_EQ(readWhole("/usr/share/dorovozez/files/profile_file"), "Metric");
}

TEST_F(DataFiles, CopyrightNoticesArePlainAsciiTheViewerConvertsInAnyLocale)
{
    // The viewer converts each piece from the locale's character set and
    // drops a piece that does not convert; plain ASCII converts under every
    // locale the terminal may run with, including "C".
    for (const char* name : { "copyright_notice_p1", "copyright_notice_p2", "copyright_notice_p3" }) {
        const std::string text = readWhole(std::string("/usr/share/dorovozez/files/") + name);
        EXPECT_GT(text.size(), 100u) << name << " is (nearly) empty";
        std::size_t line = 1;
        for (char c : text) {
            const unsigned char u = static_cast<unsigned char>(c);
            if (c == '\n') {
                ++line;
            } else if (u < 0x20 || u >= 0x7f) {
                ADD_FAILURE() << name << " line " << line << " holds byte " << int(u);
                break;
            }
        }
    }
}

} // namespace
