/*
 * Turns lines from a named pipe into reader commands on the GLib main loop. The caller runs
 * prepare first, which creates or checks the pipe, and then open, which opens a non-blocking read
 * end plus a write end held by the reader itself and watches the read end. Each time the pipe is
 * readable, onReadable drains it into buffer_. takeLines then hands every complete line through
 * parseReaderCommand to the handler and keeps a trailing partial line in buffer_ for the next
 * read.
 */
#include "CommandPipe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace qopdf {
namespace {

// A line longer than this is no command of ours; it is thrown away.
constexpr size_t maxLineLength = 64 * 1024;

std::string systemError(const std::string& what) { return what + ": " + std::strerror(errno); }

} // namespace

ReaderCommand parseReaderCommand(const std::string& line)
{
    ReaderCommand command;
    // An empty line or one not starting with ':' yields Unknown with an empty name.
    if (line.empty() || line[0] != ':')
        return command;
    const size_t nameEnd = line.find(':', 1);
    // For ":open:x:/a:b.pdf", nameEnd is 5 and name is "open"; argumentEnd is 7, so path is
    // "/a:b.pdf" with its colon intact. ":open" alone has no second colon, so name is "open" but
    // the kind stays Unknown.
    command.name = line.substr(1, nameEnd == std::string::npos ? std::string::npos : nameEnd - 1);
    // The path is everything after the third colon.
    size_t pathStart = std::string::npos;
    if (nameEnd != std::string::npos) {
        const size_t argumentEnd = line.find(':', nameEnd + 1);
        if (argumentEnd != std::string::npos)
            pathStart = argumentEnd + 1;
    }
    // ":open:x:" has pathStart equal to the line size, so an open without a path stays Unknown.
    if (command.name == "open" && pathStart != std::string::npos && pathStart < line.size()) {
        command.kind = ReaderCommand::Open;
        command.path = line.substr(pathStart);
    } else if (command.name == "close") {
        command.kind = ReaderCommand::Close;
    }
    return command;
}

CommandPipe::CommandPipe(const std::string& path)
    : path_(path)
{
}

CommandPipe::~CommandPipe()
{
    // The watch is dropped before its descriptor closes.
    watch_.disconnect();
    if (readFd_ >= 0)
        close(readFd_);
    if (keepFd_ >= 0)
        close(keepFd_);
}

bool CommandPipe::prepare(std::string& error)
{
    // An existing name is accepted here; the lstat below checks what it actually is.
    if (mkfifo(path_.c_str(), 0600) != 0 && errno != EEXIST) {
        error = systemError("cannot create " + path_);
        return false;
    }
    struct stat status { };
    // lstat does not follow a symlink, so a link to a pipe fails the S_ISFIFO test.
    if (lstat(path_.c_str(), &status) != 0) {
        error = systemError(path_);
        return false;
    }
    if (!S_ISFIFO(status.st_mode)) {
        error = path_ + " exists and is not a named pipe";
        return false;
    }
    // Opening for writing without blocking succeeds only when someone reads.
    const int probe = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (probe >= 0) {
        close(probe);
        error = "another reader serves " + path_;
        return false;
    }
    return true;
}

bool CommandPipe::open(Handler handler, std::string& error)
{
    // Opening non-blocking returns at once even though no writer exists yet.
    readFd_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (readFd_ < 0) {
        error = systemError("cannot open " + path_);
        return false;
    }
    // This has to come after readFd_: a non-blocking open for writing succeeds only while a reader
    // is open. If it fails, readFd_ stays open until the destructor closes it.
    keepFd_ = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (keepFd_ < 0) {
        error = systemError("cannot keep " + path_ + " open");
        return false;
    }
    handler_ = std::move(handler);
    watch_ = Glib::signal_io().connect(
        sigc::mem_fun(*this, &CommandPipe::onReadable), readFd_, Glib::IO_IN | Glib::IO_HUP);
    return true;
}

bool CommandPipe::onReadable(Glib::IOCondition)
{
    char chunk[4096];
    for (;;) {
        // Reading stops at an error such as EAGAIN once the pipe is empty, or at zero.
        const ssize_t count = read(readFd_, chunk, sizeof chunk);
        if (count > 0) {
            buffer_.append(chunk, static_cast<size_t>(count));
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        break;
    }
    takeLines();
    if (buffer_.size() > maxLineLength) {
        std::fprintf(stderr, "qopdfreader: dropped %zu bytes without a line end\n", buffer_.size());
        buffer_.clear();
    }
    // Returning true keeps the watch installed.
    return true;
}

void CommandPipe::takeLines()
{
    size_t start = 0;
    for (size_t end = buffer_.find('\n'); end != std::string::npos;
         end = buffer_.find('\n', start)) {
        const std::string line = buffer_.substr(start, end - start);
        start = end + 1;
        // Without a handler, complete lines are consumed and discarded.
        if (handler_)
            handler_(parseReaderCommand(line));
    }
    // Erasing once after the loop avoids shifting the buffer per line. For "a\nb\nc", "a" and "b"
    // go to the handler and "c" stays.
    buffer_.erase(0, start);
}

} // namespace qopdf
