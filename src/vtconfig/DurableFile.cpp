/*
 * Writes durably by opening the file with POSIX calls and wrapping the descriptor in a stdio
 * stream for the caller's fill function. It then flushes, fsyncs and closes the stream, keeping
 * the first failure's errno. Copying reuses this path, with a read loop as the fill. The directory
 * helpers take the parent from the last slash.
 */
#include "vtconfig/DurableFile.h"

#include "system/ValueFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace VTCONF {
namespace {

std::string parentOf(const std::string& path)
{
    // "a/b/c" gives "a/b", "/c" gives "/", and "c" gives ".".
    const std::string::size_type slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

} // namespace

bool writeFileDurably(const std::string& path, const std::function<bool(std::FILE*)>& fill)
{
    // 0666 and the umask, as for any file the program creates with fopen().
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    std::FILE* out = ::fdopen(fd, "w");
    if (out == nullptr) {
        // errno is saved around close so the caller sees why fdopen failed.
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return false;
    }
    // Buffered output only meets a full disk at the flush, so every step
    // counts; the first failure's errno is the one the caller sees.
    int error = 0;
    const auto step = [&error](bool succeeded) {
        if (!succeeded && error == 0)
            error = errno != 0 ? errno : EIO;
    };
    errno = 0;
    step(fill(out));
    errno = 0;
    step(std::fflush(out) == 0);
    step(!std::ferror(out));
    // fsync is skipped after an earlier failure, but fclose still runs, so the descriptor is never
    // left open.
    if (error == 0)
        step(::fsync(::fileno(out)) == 0);
    errno = 0;
    step(std::fclose(out) == 0);
    errno = error;
    return error == 0;
}

bool copyFileDurably(const std::string& from, const std::string& to)
{
    const int fd = dorovozez::openRegularFile(from, O_RDONLY);
    if (fd < 0)
        return false;
    const bool ok = writeFileDurably(to, [fd](std::FILE* out) {
        char buffer[8192];
        for (;;) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            // End of input finishes the fill successfully. EINTR retries the read, and any other
            // read error or a short fwrite fails the whole copy.
            if (got == 0)
                return true;
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            if (std::fwrite(buffer, 1, static_cast<size_t>(got), out) != static_cast<size_t>(got))
                return false;
        }
    });
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return ok;
}

bool syncParentDirectory(const std::string& path)
{
    const int fd = ::open(parentOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return ok;
}

bool makeParentDirectories(const std::string& path)
{
    const std::string parent = parentOf(path);
    struct stat info { };
    if (::stat(parent.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode);
    // The recursion stops at the first existing ancestor. parent == path catches "/" or "." when
    // stat fails on them, which would otherwise recurse without end.
    if (parent == path || !makeParentDirectories(parent))
        return false;
    // EEXIST counts as success, covering a directory created elsewhere between the stat and the
    // mkdir.
    return ::mkdir(parent.c_str(), 0755) == 0 || errno == EEXIST;
}

} // namespace VTCONF
