#include "info/PdfReaderPipe.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace dorovozez {
namespace {

// With O_NONBLOCK the open returns at once, failing with ENXIO while no
// process has the pipe open for reading.
int openForWriting(const std::string& path)
{
    return open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

bool isPipe(int fd)
{
    struct stat status { };
    return fstat(fd, &status) == 0 && S_ISFIFO(status.st_mode);
}

// A reader that ends between our open and our write must not take the
// program down with SIGPIPE: the write then fails with EPIPE instead.
ssize_t writeWithoutSigpipe(int fd, const std::string& data)
{
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    sigset_t pending;
    sigpending(&pending);
    const bool alreadyPending = sigismember(&pending, SIGPIPE) == 1;

    const ssize_t written = write(fd, data.data(), data.size());
    const int error = errno;
    if (written < 0 && error == EPIPE && !alreadyPending) {
        const struct timespec noWait = { 0, 0 };
        sigtimedwait(&pipeSignal, nullptr, &noWait);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    errno = error;
    return written;
}

} // namespace

ReaderPipeStatus sendReaderCommand(
    const std::string& pipePath, const std::string& command, const char* reporter)
{
    const char* pipe = pipePath.c_str();
    if (access(pipe, F_OK) != 0 || access(pipe, W_OK) != 0) {
        std::fprintf(stderr, "%s - No access to %s: %s\n", reporter, pipe, std::strerror(errno));
        return ReaderPipeStatus::NoAccess;
    }
    const int fd = openForWriting(pipePath);
    if (fd < 0) {
        const int error = errno;
        std::fprintf(stderr, "%s - %s: %s\n", reporter, pipe, std::strerror(error));
        return error == ENXIO ? ReaderPipeStatus::NoReader : ReaderPipeStatus::OpenFailed;
    }
    // The name lies in a directory everyone may write to: only a named
    // pipe gets our commands.
    if (!isPipe(fd)) {
        close(fd);
        std::fprintf(stderr, "%s - No access to %s: %s\n", reporter, pipe, "not a named pipe");
        return ReaderPipeStatus::NotAPipe;
    }

    const ssize_t written = writeWithoutSigpipe(fd, command);
    // A partial write on a pipe that does not block means the pipe was full.
    const int error = written < 0 ? errno : EAGAIN;
    close(fd);
    if (written != static_cast<ssize_t>(command.size())) {
        std::fprintf(stderr, "%s - %s write %d/%d): %s\n", reporter, pipe,
            static_cast<int>(written), static_cast<int>(command.size()), std::strerror(error));
        return ReaderPipeStatus::ShortWrite;
    }
    return ReaderPipeStatus::Sent;
}

bool readerListening(const std::string& pipePath)
{
    const int fd = openForWriting(pipePath);
    if (fd < 0)
        return false;
    const bool listening = isPipe(fd);
    close(fd);
    return listening;
}

} // namespace dorovozez
