#include "wifi/WifiLog.h"

#include "system/SystemPath.h"

#include <easylogging++.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

// The program's one easylogging++ storage.
INITIALIZE_EASYLOGGINGPP

namespace dorovozez {

namespace {

const off_t maxLogFileSize = 2097152;

// The log file's descriptor, -1 when there is none. easylogging++ opens its
// files by name, also when it starts one again at the size limit, and so
// follows a symbolic link that anyone may plant in /tmp; it writes to no
// file of its own here, and every line goes through this descriptor, opened
// once without following a link.
int logFd = -1;

void closeLogFile()
{
    if (logFd >= 0)
        close(logFd);
    logFd = -1;
}

// Refused when the name is a symbolic link or anything but a regular file
// (a FIFO would block the writer): one line on standard error, no log.
void openLogFile(const std::string& path)
{
    closeLogFile();
    const int fd = open(
        path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    struct stat info { };
    if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int reason = fd < 0 ? errno : EINVAL;
        std::fprintf(stderr, "WiFi log %s refused (%s): logging nowhere\n", path.c_str(),
            reason == ELOOP ? "a symbolic link" : std::strerror(reason));
        if (fd >= 0)
            close(fd);
        return;
    }
    logFd = fd;
}

// Writes the default logger's lines to the log file, which starts again
// (emptied through the descriptor) when a line would take it past the
// size limit.
class WifiLogFile : public el::LogDispatchCallback {
protected:
    void handle(const el::LogDispatchData* data) override
    {
        const el::LogMessage* message = data->logMessage();
        if (logFd < 0 || data->dispatchAction() != el::base::DispatchAction::NormalLog
            || message->logger()->id() != el::base::consts::kDefaultLoggerId)
            return;
        const std::string line = message->logger()->logBuilder()->build(message, true);
        struct stat info { };
        const bool full = fstat(logFd, &info) == 0
            && info.st_size + static_cast<off_t>(line.size()) > maxLogFileSize;
        if (full && ftruncate(logFd, 0) != 0)
            return; // the line would take the file past the limit
        const ssize_t written = write(logFd, line.data(), line.size());
        (void)written; // a full /tmp loses the line, as it would lose any
    }
};

const char* const wifiLogFileId = "WifiLogFile";

} // namespace

std::string wifiLogFile() { return systemPath("/tmp/zozevi.log"); }

void configureWifiLog()
{
    el::Configurations configuration;
    configuration.setToDefault();
    configuration.setGlobally(el::ConfigurationType::ToFile, "false");
    configuration.set(el::Level::Info, el::ConfigurationType::Enabled, "true");
    configuration.set(el::Level::Warning, el::ConfigurationType::Enabled, "true");
    configuration.set(el::Level::Error, el::ConfigurationType::Enabled, "true");
    // Where each line comes from, so a line in the log leads to its code.
    configuration.setGlobally(
        el::ConfigurationType::Format, "%datetime %level [%logger] [%func] [%loc] %msg");
    el::Loggers::reconfigureLogger("default", configuration);
    el::Helpers::installLogDispatchCallback<WifiLogFile>(wifiLogFileId);
    openLogFile(wifiLogFile());
}

void flushWifiLog() { el::Loggers::flushAll(); }

} // namespace dorovozez
