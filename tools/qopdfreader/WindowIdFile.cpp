#include "WindowIdFile.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace qopdf {
namespace {

// Whether the file at path still names the window. Another program may
// have put anything at that name meanwhile: only a regular file is read,
// and opening never waits (a named pipe there would hold the reader's end
// until some writer came).
bool namesWindow(const std::string& path, unsigned long id)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status { };
    // Room for any window id and its line end.
    char text[32] = {};
    const bool read = fstat(fd, &status) == 0 && S_ISREG(status.st_mode)
        && ::read(fd, text, sizeof text - 1) > 0;
    close(fd);
    return read && std::strtoul(text, nullptr, 10) == id;
}

} // namespace

bool writeWindowId(const std::string& path, unsigned long id, std::string& error)
{
    const std::string text = std::to_string(id) + "\n";
    GError* failure = nullptr;
    if (!g_file_set_contents(
            path.c_str(), text.c_str(), static_cast<gssize>(text.size()), &failure)) {
        error = failure->message;
        g_error_free(failure);
        return false;
    }
    return true;
}

void removeWindowId(const std::string& path, unsigned long id)
{
    if (namesWindow(path, id))
        g_unlink(path.c_str());
}

} // namespace qopdf
