// The text files installed under /usr/share/dorovozez/files.
#include "harness/SandboxRoot.h"
#include "system/SystemPath.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#ifndef DOROVOZEZ_DATA_SOURCE
#error "DOROVOZEZ_DATA_SOURCE must name the data/ directory of the source tree"
#endif

namespace {

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        ADD_FAILURE() << "cannot read " << path;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string readWhole(const std::string& terminalPath)
{
    return readFile(dorovozez::systemPath(terminalPath));
}

class InstalledNotices : public testing::Test {
protected:
    void SetUp() override { sandbox_.installData(); }

private:
    testing_harness::SandboxRoot sandbox_;
};

TEST(ShippedUnitProfile, IsMetricWrittenWithoutNewline)
{
    // The units page writes the word without a newline; the shipped file
    // looks the same. Read from the source tree: the units page rewrites the
    // installed copy, so the staged one may hold whatever a test chose last.
    EXPECT_EQ(readFile(std::string(DOROVOZEZ_DATA_SOURCE) + "/files/profile_file"), "Metric");
}

TEST_F(InstalledNotices, ArePlainAsciiTheViewerConvertsInAnyLocale)
{
    // The viewer converts each piece from the locale's character set and
    // drops a piece that does not convert; plain ASCII converts under every
    // locale the terminal may run with, including "C".
    for (const char* name :
        { "copyright_notice_p1", "copyright_notice_p2", "copyright_notice_p3" }) {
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
