#include "system/ValueFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace dorovozez {

ValueFileRead readValueLine(const std::string& path, std::string& line, std::size_t maxBytes)
{
    std::FILE* file = std::fopen(path.c_str(), "re");
    if (file == nullptr)
        return ValueFileRead::Unopened;
    std::vector<char> buffer(maxBytes + 1, '\0');
    const bool read = std::fgets(buffer.data(), static_cast<int>(buffer.size()), file) != nullptr;
    std::fclose(file);
    if (!read)
        return ValueFileRead::Empty;
    line = buffer.data();
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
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
