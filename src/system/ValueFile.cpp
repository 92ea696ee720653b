#include "system/ValueFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace dorovozez {

// Plain descriptors and no stream: the backlight poll reads a value file
// every second for months.
ValueFileRead readValueLine(const std::string& path, std::string& line, std::size_t maxBytes)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return ValueFileRead::Unopened;
    std::string text(maxBytes, '\0');
    std::size_t got = 0;
    while (got < maxBytes) {
        const ssize_t count = ::read(fd, &text[got], maxBytes - got);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        got += static_cast<std::size_t>(count);
        if (text.find('\n', got - static_cast<std::size_t>(count)) < got)
            break;
    }
    ::close(fd);
    if (got == 0)
        return ValueFileRead::Empty;
    // As a C string of the first line: it ends at the line end or a NUL.
    text.resize(std::min(got, text.find_first_of(std::string("\n\0", 2))));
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
    const long number = std::strtol(line.c_str(), nullptr, 10);
    if (errno == ERANGE || number > INT_MAX || number < INT_MIN)
        return number < 0 ? INT_MIN : INT_MAX;
    return static_cast<int>(number);
}

ValueFileWrite writeValueFile(const std::string& path, const std::string& text, FlushAfterWrite flush)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return ValueFileWrite::Unopened;
    std::size_t written = 0;
    bool ok = true;
    while (ok && written < text.size()) {
        const ssize_t count = ::write(fd, text.data() + written, text.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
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
