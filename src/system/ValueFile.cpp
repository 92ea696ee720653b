/*
 * Reads and writes small value files through plain descriptors, each opened by openRegularFile so
 * that a FIFO or device is refused first. Reading is layered: readUpTo fills a buffer,
 * readFirstLineBytes cuts it to the first line, readValueLine drops the line end and
 * readValueNumber parses what remains. writeValueFile writes the whole text, counts a failed close
 * as a failure and then may sync.
 */
#include "system/ValueFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace dorovozez {

int openRegularFile(const std::string& path, int flags)
{
    // O_NONBLOCK keeps open() of a FIFO from waiting for a writer; the mode 0644 matters only when
    // O_CREAT makes the file.
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0)
        return -1;
    struct stat info { };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

namespace {

// At most maxBytes of the file, or of its first line when asked. Plain
// descriptors and no stream: the backlight poll reads a value file every
// second for months.
std::string readUpTo(int fd, std::size_t maxBytes, bool firstLineOnly)
{
    std::string text(maxBytes, '\0');
    std::size_t got = 0;
    while (got < maxBytes) {
        const ssize_t count = ::read(fd, &text[got], maxBytes - got);
        if (count < 0 && errno == EINTR)
            continue;
        // End of file or any other error ends the read, keeping the bytes already in hand.
        if (count <= 0)
            break;
        got += static_cast<std::size_t>(count);
        // Only the bytes just read are searched: when "12\n" arrives as "1" and then "2\n", the
        // second read finds the line end and stops.
        if (firstLineOnly && text.find('\n', got - static_cast<std::size_t>(count)) < got)
            break;
    }
    text.resize(got);
    return text;
}

} // namespace

ValueFileRead readFirstLineBytes(const std::string& path, std::string& bytes, std::size_t maxBytes)
{
    const int fd = openRegularFile(path, O_RDONLY);
    if (fd < 0)
        return ValueFileRead::Unopened;
    std::string text = readUpTo(fd, maxBytes, true);
    ::close(fd);
    // A maxBytes of 0 and a file with no bytes both give Empty.
    if (text.empty())
        return ValueFileRead::Empty;
    const std::size_t lineEnd = text.find('\n');
    if (lineEnd != std::string::npos)
        text.resize(lineEnd + 1);
    bytes = text;
    return ValueFileRead::Line;
}

bool readSmallFile(const std::string& path, std::string& text, std::size_t maxBytes)
{
    const int fd = openRegularFile(path, O_RDONLY);
    if (fd < 0)
        return false;
    text = readUpTo(fd, maxBytes, false);
    ::close(fd);
    return true;
}

ValueFileRead readValueLine(const std::string& path, std::string& line, std::size_t maxBytes)
{
    std::string text;
    const ValueFileRead result = readFirstLineBytes(path, text, maxBytes);
    if (result != ValueFileRead::Line)
        return result;
    // As a C string of the first line: it ends at the line end or a NUL.
    text.resize(std::min(text.size(), text.find_first_of(std::string("\n\0", 2))));
    // Trace: "42\r\n" is cut to "42\r" at the line end, then loses the carriage return, leaving
    // "42".
    if (!text.empty() && text.back() == '\r')
        text.pop_back();
    line = text;
    return ValueFileRead::Line;
}

std::optional<int> readValueNumber(const std::string& path, int fallback)
{
    std::string line;
    switch (readValueLine(path, line)) {
    case ValueFileRead::Unopened:
        return std::nullopt;
    case ValueFileRead::Empty:
        return fallback;
    case ValueFileRead::Line:
        break;
    }
    errno = 0;
    // strtol stops at the first non-digit, so "42 mA" gives 42 and "abc" gives 0.
    const long number = std::strtol(line.c_str(), nullptr, 10);
    // With a 64-bit long, "99999999999" exceeds INT_MAX and comes back as INT_MAX.
    if (errno == ERANGE || number > INT_MAX || number < INT_MIN)
        return number < 0 ? INT_MIN : INT_MAX;
    return static_cast<int>(number);
}

ValueFileWrite writeValueFile(
    const std::string& path, const std::string& text, FlushAfterWrite flush)
{
    const int fd = openRegularFile(path, O_WRONLY | O_CREAT | O_TRUNC);
    if (fd < 0)
        return ValueFileWrite::Unopened;
    std::size_t written = 0;
    bool ok = true;
    while (ok && written < text.size()) {
        const ssize_t count = ::write(fd, text.data() + written, text.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        // A write of zero bytes counts as a failure and ends the loop.
        ok = count > 0;
        if (ok)
            written += static_cast<std::size_t>(count);
    }
    ok = (::close(fd) == 0) && ok;
    if (flush == FlushAfterWrite::Yes)
        ::sync();
    return ok ? ValueFileWrite::Written : ValueFileWrite::Failed;
}

} // namespace dorovozez
