/*
 * Manages the directory of peer sockets: it creates the directory with its parents, builds and
 * parses the "peer-<app>-<pid>" names, lists the entries whose names parse, and deletes a listed
 * socket once its process has ended. peers() only reads names; removeIfStale() is where an entry
 * is checked for being a socket of a dead process.
 */
#include "PeerDirectory.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

namespace vqelipc {
namespace {

const char kSocketPrefix[] = "peer-";

// Reads a run of decimal digits starting at `pos`; false when there is none
// or it does not fit.
bool readNumber(const std::string& text, std::size_t& pos, long& value)
{
    // More than nine digits are refused, so the value always fits an int; "0012" reads as 12.
    const std::size_t start = pos;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9')
        ++pos;
    if (pos == start || pos - start > 9)
        return false;
    value = std::strtol(text.substr(start, pos - start).c_str(), nullptr, 10);
    return true;
}

int makeDirectory(const std::string& path)
{
    // EEXIST is accepted even when the existing entry is not a directory; create() catches that
    // with its final stat.
    if (mkdir(path.c_str(), 0755) == 0 || errno == EEXIST)
        return 0;
    return -errno;
}

} // namespace

PeerDirectory::PeerDirectory(std::string path)
    : path_(std::move(path))
{
}

int PeerDirectory::create() const
{
    if (path_.empty())
        return -EINVAL;
    // Starting at index 1 skips the leading slash, so for "/run/vqelipc" this creates "/run", and
    // the mkdir below creates the whole path.
    for (std::size_t slash = path_.find('/', 1); slash != std::string::npos;
         slash = path_.find('/', slash + 1)) {
        const int rc = makeDirectory(path_.substr(0, slash));
        if (rc != 0)
            return rc;
    }
    const int rc = makeDirectory(path_);
    if (rc != 0)
        return rc;
    struct stat info { };
    if (stat(path_.c_str(), &info) != 0)
        return -errno;
    return S_ISDIR(info.st_mode) ? 0 : -ENOTDIR;
}

std::string PeerDirectory::socketPath(int app, pid_t pid) const
{
    return path_ + "/" + kSocketPrefix + std::to_string(app) + "-" + std::to_string(pid);
}

int PeerDirectory::peers(std::vector<Peer>& result) const
{
    result.clear();
    DIR* dir = opendir(path_.c_str());
    if (dir == nullptr)
        return errno == ENOENT ? 0 : -errno;
    // ".", ".." and names of other forms fail parseSocketName and are skipped.
    while (const dirent* entry = readdir(dir)) {
        int app = 0;
        pid_t pid = 0;
        if (parseSocketName(entry->d_name, app, pid))
            result.push_back(Peer { path_ + "/" + entry->d_name, pid });
    }
    closedir(dir);
    return 0;
}

bool PeerDirectory::removeIfStale(const Peer& peer) const
{
    // kill() with pid 0 or a negative pid addresses process groups, so such pids are never probed.
    if (peer.pid <= 0)
        return false;
    // EPERM means the process exists under another user: not stale.
    if (kill(peer.pid, 0) == 0 || errno != ESRCH)
        return false;
    struct stat info { };
    // lstat does not follow links, so only a socket itself, never a symlink named like one, is
    // unlinked.
    if (lstat(peer.path.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode))
        return false;
    return unlink(peer.path.c_str()) == 0;
}

bool PeerDirectory::parseSocketName(const std::string& name, int& app, pid_t& pid)
{
    const std::size_t prefixLength = sizeof(kSocketPrefix) - 1;
    if (name.compare(0, prefixLength, kSocketPrefix) != 0)
        return false;
    std::size_t pos = prefixLength;
    long appNumber = 0;
    long pidNumber = 0;
    // Example: "peer-2-415" gives app 2 and pid 415; "peer-2-", "peer-2-415.x" and "peer-2-0" are
    // refused.
    if (!readNumber(name, pos, appNumber) || pos >= name.size() || name[pos] != '-')
        return false;
    ++pos;
    if (!readNumber(name, pos, pidNumber) || pos != name.size() || pidNumber <= 0)
        return false;
    app = static_cast<int>(appNumber);
    pid = static_cast<pid_t>(pidNumber);
    return true;
}

} // namespace vqelipc
