/*
 * Pins down the ValueFile helpers. readValueLine gives the first line without its end, cut to a
 * byte bound. readValueNumber turns that line into a clamped int and uses the fallback only for an
 * empty file. writeValueFile replaces a file's whole content, and readFirstLineBytes keeps the raw
 * bytes and the line end. Every test uses one path inside a SandboxRoot; the FIFO tests check that
 * files which are not regular are refused at once, without blocking and without moving any data.
 */
#include "system/ValueFile.h"

#include "harness/FileSizeLimit.h"
#include "harness/SandboxRoot.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <future>
#include <optional>
#include <ostream>
#include <string>

using dorovozez::FlushAfterWrite;
using dorovozez::ValueFileRead;
using dorovozez::ValueFileWrite;
using testing_harness::FileSizeLimit;

namespace dorovozez {

// These print the result enums by name in failure messages. They live in the enums' own namespace
// so gtest finds them through argument-dependent lookup.
void PrintTo(ValueFileRead read, std::ostream* os)
{
    switch (read) {
    case ValueFileRead::Unopened:
        *os << "Unopened";
        return;
    case ValueFileRead::Empty:
        *os << "Empty";
        return;
    case ValueFileRead::Line:
        *os << "Line";
        return;
    }
}

void PrintTo(ValueFileWrite write, std::ostream* os)
{
    switch (write) {
    case ValueFileWrite::Unopened:
        *os << "Unopened";
        return;
    case ValueFileWrite::Failed:
        *os << "Failed";
        return;
    case ValueFileWrite::Written:
        *os << "Written";
        return;
    }
}

} // namespace dorovozez

namespace {

// This is a terminal path; valueFileWith and sandbox.path map it to where the file really lives
// inside the sandbox.
const char* const valueFile = "/mnt/data/dorovozez/value";
// What a line holds when the read must not touch it.
const char* const unchanged = "unchanged";

// A file's content for a test's name; long ones by their length.
std::string describe(const std::optional<std::string>& content)
{
    if (!content)
        return "no file";
    // Long content would flood the generated parameter names, so the 600-byte case prints as "600
    // bytes".
    if (content->size() > 20)
        return std::to_string(content->size()) + " bytes";
    return testing::PrintToString(*content);
}

class ValueFileTest : public testing::Test {
protected:
    // The directory always exists, so the nullopt cases test a missing file, not a missing
    // directory.
    ValueFileTest() { sandbox.makeDirectory("/mnt/data/dorovozez"); }

    // The file's real path, written with the content first unless that is
    // null (then there is no file).
    std::string valueFileWith(const std::optional<std::string>& content) const
    {
        if (content)
            sandbox.writeFile(valueFile, *content);
        return sandbox.path(valueFile);
    }

    testing_harness::SandboxRoot sandbox;
};

struct LineCase {
    std::optional<std::string> content; // nullopt: no file
    std::size_t maxBytes;
    ValueFileRead result;
    std::string line;
};

void PrintTo(const LineCase& c, std::ostream* os)
{
    *os << describe(c.content) << ", at most " << c.maxBytes << " bytes";
}

class ValueFileLine : public ValueFileTest, public testing::WithParamInterface<LineCase> { };

TEST_P(ValueFileLine, IsTheFirstLineWithoutItsEndUpToTheBound)
{
    const LineCase& c = GetParam();
    // The sentinel lets the Empty and Unopened rows show that the line is left alone rather than
    // cleared.
    std::string line = unchanged;
    EXPECT_EQ(dorovozez::readValueLine(valueFileWith(c.content), line, c.maxBytes), c.result);
    EXPECT_EQ(line, c.line);
}

// The bound counts bytes of the line without its end. With 10, "0000000001" fits whole, while the
// 11-byte "00000000001" gives its first ten bytes, "0000000000". A "\r\n" end is dropped like
// "\n", and an empty first line is still a Line, not Empty.
INSTANTIATE_TEST_SUITE_P(Table, ValueFileLine,
    testing::Values(LineCase { std::string("42\n"), 500, ValueFileRead::Line, "42" },
        LineCase { std::string("1"), 500, ValueFileRead::Line, "1" },
        LineCase { std::string("0\r\n"), 500, ValueFileRead::Line, "0" },
        LineCase { std::string("first\nsecond\n"), 500, ValueFileRead::Line, "first" },
        LineCase { std::string("\n7\n"), 500, ValueFileRead::Line, "" },
        LineCase { std::string("0000000001"), 10, ValueFileRead::Line, "0000000001" },
        LineCase { std::string("00000000001"), 10, ValueFileRead::Line, "0000000000" },
        LineCase { std::string("12345\n"), 3, ValueFileRead::Line, "123" },
        LineCase { std::string(600, '9'), 500, ValueFileRead::Line, std::string(500, '9') },
        LineCase { std::string(), 500, ValueFileRead::Empty, unchanged },
        LineCase { std::nullopt, 500, ValueFileRead::Unopened, unchanged }));

TEST_F(ValueFileTest, DefaultBoundIsFiveHundredBytes)
{
    std::string line;
    // The file holds 501 fives and a newline. With no bound passed, the line stops after 500
    // bytes, so the default is exactly 500.
    ASSERT_EQ(dorovozez::readValueLine(valueFileWith(std::string(501, '5') + "\n"), line),
        ValueFileRead::Line);
    EXPECT_EQ(line, std::string(500, '5'));
}

struct NumberCase {
    std::optional<std::string> content; // nullopt: no file
    int fallback;
    std::optional<int> number;
};

void PrintTo(const NumberCase& c, std::ostream* os)
{
    *os << describe(c.content) << ", fallback " << c.fallback;
}

class ValueFileNumber : public ValueFileTest, public testing::WithParamInterface<NumberCase> { };

TEST_P(ValueFileNumber, IsTheLeadingDecimalOfTheFirstLine)
{
    const NumberCase& c = GetParam();
    EXPECT_EQ(dorovozez::readValueNumber(valueFileWith(c.content), c.fallback), c.number);
}

// The number comes from the first line only. Leading blanks are skipped, trailing text is ignored,
// and out-of-range values clamp, e.g. "2147483648" gives INT_MAX. Only an empty file gives the
// fallback; a missing file gives nullopt.
INSTANTIATE_TEST_SUITE_P(Table, ValueFileNumber,
    testing::Values(NumberCase { std::string("7"), 3, 7 },
        NumberCase { std::string("-3\n"), 3, -3 }, NumberCase { std::string(" 12"), 3, 12 },
        NumberCase { std::string("12abc"), 3, 12 }, NumberCase { std::string("0\n"), 3, 0 },
        // Text that is no number counts as 0, not as the fallback.
        NumberCase { std::string("dim\n"), 3, 0 }, NumberCase { std::string("\n5\n"), 3, 0 },
        NumberCase { std::string("2147483647"), 3, INT_MAX },
        NumberCase { std::string("-2147483648"), 3, INT_MIN },
        NumberCase { std::string("2147483648"), 3, INT_MAX },
        NumberCase { std::string("-99999999999999999999999"), 3, INT_MIN },
        NumberCase { std::string("99999999999999999999999"), 3, INT_MAX },
        NumberCase { std::string(), 3, 3 }, NumberCase { std::string(), -8, -8 },
        NumberCase { std::nullopt, 3, std::nullopt }));

struct WriteCase {
    std::string before; // the file's old content
    std::string text;
    FlushAfterWrite flush;
};

void PrintTo(const WriteCase& c, std::ostream* os)
{
    *os << testing::PrintToString(c.before) << " -> " << testing::PrintToString(c.text)
        << (c.flush == FlushAfterWrite::Yes ? ", flushed" : ", not flushed");
}

class ValueFileWriting : public ValueFileTest, public testing::WithParamInterface<WriteCase> { };

TEST_P(ValueFileWriting, ReplacesTheWholeContent)
{
    const WriteCase& c = GetParam();
    // The old content is longer, shorter or empty in turn, e.g. "123456789" becoming "5", so any
    // leftover byte would show up in the comparison.
    const std::string path = valueFileWith(c.before);
    EXPECT_EQ(dorovozez::writeValueFile(path, c.text, c.flush), ValueFileWrite::Written);
    EXPECT_EQ(sandbox.readFile(valueFile), c.text);
}

INSTANTIATE_TEST_SUITE_P(Table, ValueFileWriting,
    testing::Values(WriteCase { "123456789", "5", FlushAfterWrite::Yes },
        WriteCase { "1\n", "0", FlushAfterWrite::No },
        WriteCase { "", "-42", FlushAfterWrite::Yes },
        WriteCase { "70", "", FlushAfterWrite::No }));

TEST_F(ValueFileTest, WriteCreatesAMissingFile)
{
    EXPECT_EQ(dorovozez::writeValueFile(sandbox.path(valueFile), "10"), ValueFileWrite::Written);
    EXPECT_EQ(sandbox.readFile(valueFile), "10");
}

TEST_F(ValueFileTest, WriteWhereNoFileCanBeOpenedReportsUnopened)
{
    const std::string paths[] = {
        sandbox.path("/no/such/directory/value"),
        sandbox.path("/mnt/data/dorovozez"), // a directory
    };
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        EXPECT_EQ(dorovozez::writeValueFile(path, "1"), ValueFileWrite::Unopened);
    }
    // A failed write must not create the missing directories along the way.
    EXPECT_FALSE(sandbox.exists("/no"));
}

TEST_F(ValueFileTest, WriteCutShortReportsFailed)
{
    const std::string path = valueFileWith(std::string("1"));
    ValueFileWrite result;
    {
        // The limit of 2 holds only inside this block. The test expects "12" to get through and
        // the rest of "12345" to be refused, and that must come back as Failed.
        FileSizeLimit limit(2);
        ASSERT_TRUE(limit.ok());
        result = dorovozez::writeValueFile(path, "12345", FlushAfterWrite::No);
    }
    EXPECT_EQ(result, ValueFileWrite::Failed);
    EXPECT_EQ(sandbox.readFile(valueFile), "12") << "what the limit let through";
}

// Files that are not regular ----------------------------------------------

// Runs `call` on a thread of its own and gives its result when it came back
// within a second. When it did not (blocked in open() on `fifo`), opens the
// FIFO's other end with `peerFlags` so that the thread can finish, and gives
// nullopt.
template <typename Call>
auto returnsPromptly(const std::string& fifo, int peerFlags, Call call)
    -> std::optional<decltype(call())>
{
    // std::launch::async forces a real thread, so wait_for can time out while the call is stuck.
    auto result = std::async(std::launch::async, call);
    if (result.wait_for(std::chrono::seconds(1)) == std::future_status::ready)
        return result.get();
    // Opening the other end lets the stuck call finish. result.wait() then makes sure the thread
    // is done before the FIFO, line or sandbox it uses go away.
    const int peer = ::open(fifo.c_str(), peerFlags | O_NONBLOCK);
    result.wait();
    if (peer >= 0)
        ::close(peer);
    return std::nullopt;
}

class ValueFileFifo : public ValueFileTest {
protected:
    // mkfifo puts a FIFO where the value file would be. EXPECT is used because an ASSERT cannot
    // return early from a constructor.
    ValueFileFifo() { EXPECT_EQ(::mkfifo(fifo.c_str(), 0644), 0); }

    const std::string fifo = sandbox.path(valueFile);
};

TEST_F(ValueFileFifo, ReadWithoutWriterIsUnopenedAtOnce)
{
    std::string line = unchanged;
    // With no writer, a plain open() for reading would block. The read must come back Unopened
    // within the second, and readValueNumber must give nullopt, not the fallback.
    EXPECT_EQ(returnsPromptly(fifo, O_WRONLY, [&] { return dorovozez::readValueLine(fifo, line); }),
        ValueFileRead::Unopened);
    EXPECT_EQ(line, unchanged);
    const auto number
        = returnsPromptly(fifo, O_WRONLY, [&] { return dorovozez::readValueNumber(fifo, 3); });
    ASSERT_TRUE(number.has_value()) << "blocked";
    EXPECT_EQ(*number, std::nullopt);
}

TEST_F(ValueFileFifo, ReadLeavesWhatAWriterPutThere)
{
    // O_RDWR opens both ends, so "1\n" can be written without another process. The read must still
    // refuse the FIFO, and both bytes must remain afterwards.
    const int both = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(both, 0);
    ASSERT_EQ(::write(both, "1\n", 2), 2);
    std::string line = unchanged;
    EXPECT_EQ(dorovozez::readValueLine(fifo, line), ValueFileRead::Unopened);
    EXPECT_EQ(line, unchanged);
    char buffer[4] = {};
    EXPECT_EQ(::read(both, buffer, sizeof buffer), 2) << "the FIFO's data was not read";
    ::close(both);
}

TEST_F(ValueFileFifo, WriteWithoutReaderIsUnopenedAtOnce)
{
    EXPECT_EQ(returnsPromptly(fifo, O_RDONLY, [&] { return dorovozez::writeValueFile(fifo, "1"); }),
        ValueFileWrite::Unopened);
}

TEST_F(ValueFileFifo, WriteWithAReaderPutsNothingIntoIt)
{
    // A reader is open, so opening for writing could succeed. The write must still refuse the
    // FIFO, and the non-blocking read then finds no data (0 or -1).
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(dorovozez::writeValueFile(fifo, "1", FlushAfterWrite::No), ValueFileWrite::Unopened);
    char buffer[4] = {};
    EXPECT_LE(::read(reader, buffer, sizeof buffer), 0);
    ::close(reader);
}

TEST_F(ValueFileTest, ReadOfADirectoryIsUnopened)
{
    std::string line = unchanged;
    EXPECT_EQ(dorovozez::readValueLine(sandbox.path("/mnt/data/dorovozez"), line),
        ValueFileRead::Unopened);
    EXPECT_EQ(line, unchanged);
}

// The raw first line --------------------------------------------------------

TEST_F(ValueFileTest, FirstLineBytesKeepTheLineEndAndStopAtTheBound)
{
    // The bytes stay raw: the embedded NUL and "\r\n" are kept, the second line is not, and a
    // megabyte without a line end stops at the 32-byte bound.
    std::string bytes = unchanged;
    const std::string twoLines("a\0b\r\nsecond\n", 11);
    ASSERT_EQ(
        dorovozez::readFirstLineBytes(valueFileWith(twoLines), bytes, 32), ValueFileRead::Line);
    EXPECT_EQ(bytes, std::string("a\0b\r\n", 5));
    const std::string runaway(1024 * 1024, 'f');
    ASSERT_EQ(
        dorovozez::readFirstLineBytes(valueFileWith(runaway), bytes, 32), ValueFileRead::Line);
    EXPECT_EQ(bytes, std::string(32, 'f'));
    EXPECT_EQ(dorovozez::readFirstLineBytes(valueFileWith(std::string()), bytes, 32),
        ValueFileRead::Empty);
}

} // namespace
