/*
 * Defines the licence viewer's source paths and the candidate licence file names. licenceFileIn
 * finds a package's licence by probing those names in order, and forEachLine streams a file's
 * lines to a callback. forEachLine refuses anything that is not a regular file.
 */
#include "info/CopyrightSources.h"

#include <glib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace dorovozez {

const char* const copyrightNoticePart1 = "/usr/share/dorovozez/files/copyright_notice_p1";
const char* const copyrightDocDirectory = "/usr/share/doc/";
const char* const copyrightNoticePart2 = "/usr/share/dorovozez/files/copyright_notice_p2";
const char* const commonLicencesDirectory = "/usr/share/common-licenses/";
const char* const copyrightNoticePart3 = "/usr/share/dorovozez/files/copyright_notice_p3";

const char* const licenceFileNames[] = { "COPYING", "COPYING.LIB", "COPYING.MIT", "COPYING.LESSER",
    "License.txt", "LICENSE", "generic_MIT", "generic_LGPLv2.1" };
// Derived from the array itself, so adding a name to licenceFileNames updates the count with it;
// it is 8 as the list stands.
const std::size_t licenceFileNameCount = sizeof(licenceFileNames) / sizeof(licenceFileNames[0]);

std::string licenceFileIn(const std::string& packageDir)
{
    std::string path;
    // path is overwritten on each try, so when no name exists the loop ends holding the last
    // candidate, "generic_LGPLv2.1".
    for (std::size_t i = 0; i < licenceFileNameCount; ++i) {
        path = packageDir + "/" + licenceFileNames[i];
        if (g_file_test(path.c_str(), G_FILE_TEST_EXISTS))
            break;
    }
    return path;
}

bool forEachLine(const std::string& path,
    const std::function<void(const char* line, std::size_t length)>& onLine)
{
    // Non-blocking, so that opening a FIFO nobody writes to returns at once;
    // anything but a regular file is then refused.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(fd);
        return false;
    }
    // Once fdopen succeeds the stream owns fd, so fclose below closes it; only the failure paths
    // close fd directly.
    FILE* file = fdopen(fd, "r");
    if (file == nullptr) {
        close(fd);
        return false;
    }
    // getline grows this one buffer as needed and reuses it for every line, so a single free after
    // the loop releases it; line is only valid during each onLine call.
    char* line = nullptr;
    std::size_t capacity = 0;
    ssize_t length = 0;
    // getline returns -1 both at end of file and on a read error, so an error part way through
    // ends the loop early and still yields true.
    while ((length = getline(&line, &capacity, file)) > 0)
        onLine(line, static_cast<std::size_t>(length));
    std::free(line);
    std::fclose(file);
    return true;
}

} // namespace dorovozez
