/*
 * Reads the compiled zone database and the two files under "/etc" that name the terminal's zone,
 * and rewrites those files. The table readers feed availableZones. isZoneName vets every name
 * before it is appended to a path, and zoneInDatabase adds a stat and a check for the "TZif"
 * header. applyZone runs that check first. It then replaces the link and the name file, each by
 * creating a pid-suffixed sibling and renaming it over the old one, and finally points this
 * process's TZ at the zone through useZoneInProcess.
 */
#include "ZoneDatabase.h"

#include "system/SystemPath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

namespace QelK {
namespace {

const char* const ZoneDirectory = "/usr/share/zoneinfo";
const char* const TimezoneFile = "/etc/timezone";
const char* const LocaltimeLink = "/etc/localtime";
// Relative, so the link resolves to the same database under any root.
const char* const LinkPrefix = "../usr/share/zoneinfo/";

// The name is appended unchanged, so callers pass it through isZoneName first.
std::string zoneFile(const std::string& zone)
{
    return dorovozez::systemPath(std::string(ZoneDirectory) + "/" + zone);
}

// Fields are split on whitespace, so the zone is the third one; lines with fewer fields, or whose
// zone fails isZoneName, are dropped. A missing table makes the first getline fail and gives an
// empty list.
std::vector<std::string> zonesOfTable(const std::string& table)
{
    std::vector<std::string> zones;
    std::ifstream in(dorovozez::systemPath(std::string(ZoneDirectory) + "/" + table));
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        // Columns: country codes, coordinates, zone, comment.
        std::istringstream fields(line);
        std::string codes, coordinates, zone;
        if (fields >> codes >> coordinates >> zone && isZoneName(zone))
            zones.push_back(zone);
    }
    return zones;
}

// Example: "  UTC\r" gives first 2 and last 4, so substr(2, 3) is "UTC"; an all-blank line gives
// the empty string.
std::string trimmed(const std::string& text)
{
    const char* const space = " \t\r\n\f\v";
    const std::size_t first = text.find_first_not_of(space);
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// The fsync on the directory itself makes the renames done inside it durable.
bool syncDirectory(const std::string& directory)
{
    const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = fsync(fd) == 0;
    close(fd);
    return synced;
}

// A single write is made, so a short write counts as failure. Mode 0644 is still subject to the
// umask.
bool writeWholeFile(const std::string& path, const std::string& text)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // On the terminal power may go at any moment: the name must be on the
    // medium before it replaces the old one.
    const bool synced = fsync(fd) == 0;
    const bool closed = close(fd) == 0;
    return written && synced && closed;
}

// Reads errno when called, so it must come straight after the failing call and before any cleanup
// call such as unlink.
void reportFailure(const char* what, const std::string& path)
{
    std::printf("Error: cannot %s '%s': %s\n", what, path.c_str(), std::strerror(errno));
}

} // namespace

// The second table is read only when the first yields nothing. Sorting and then std::unique also
// drops a second "UTC" when a table already lists it.
std::vector<std::string> availableZones()
{
    std::vector<std::string> zones = zonesOfTable("zone.tab");
    if (zones.empty())
        zones = zonesOfTable("zone1970.tab");
    if (zoneInDatabase("UTC"))
        zones.push_back("UTC");
    std::sort(zones.begin(), zones.end());
    zones.erase(std::unique(zones.begin(), zones.end()), zones.end());
    return zones;
}

// With no "/" find gives npos, and substr(0, npos) is the whole name.
std::string zoneRegion(const std::string& zone) { return zone.substr(0, zone.find('/')); }

std::string zonePlace(const std::string& zone)
{
    const std::size_t slash = zone.find('/');
    std::string place = slash == std::string::npos ? zone : zone.substr(slash + 1);
    std::replace(place.begin(), place.end(), '_', ' ');
    return place;
}

// The checks on the leading and trailing "/" are needed because getline never yields a final empty
// part: "Europe/" splits into "Europe" alone. An inner "a//b" is caught by part.empty(). A leading
// "." rules out "." and "..", so no name climbs out of the directory.
bool isZoneName(const std::string& zone)
{
    if (zone.empty() || zone.size() > 255 || zone.front() == '/' || zone.back() == '/')
        return false;
    std::istringstream parts(zone);
    for (std::string part; std::getline(parts, part, '/');) {
        if (part.empty() || part[0] == '.' || part[0] == '-')
            return false;
        for (char c : part) {
            const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')
                || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '+';
            if (!allowed)
                return false;
        }
    }
    return true;
}

bool zoneInDatabase(const std::string& zone)
{
    if (!isZoneName(zone))
        return false;
    // stat follows links, so a link to a regular file inside the database passes, while a region
    // directory such as "Europe" fails S_ISREG.
    const std::string path = zoneFile(zone);
    struct stat info { };
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    std::ifstream in(path, std::ios::binary);
    char magic[4] = {};
    return in.read(magic, sizeof magic) && std::memcmp(magic, "TZif", sizeof magic) == 0;
}

// Only the first line of the name file is used. readlink does not terminate its result, hence the
// explicit length. Both "../usr/share/zoneinfo/UTC" and "/usr/share/zoneinfo/UTC" yield "UTC".
std::string configuredZone()
{
    std::ifstream in(dorovozez::systemPath(TimezoneFile));
    std::string line;
    if (std::getline(in, line)) {
        line = trimmed(line);
        if (isZoneName(line))
            return line;
    }
    char target[4096];
    const ssize_t length
        = readlink(dorovozez::systemPath(LocaltimeLink).c_str(), target, sizeof target - 1);
    if (length > 0) {
        const std::string link(target, static_cast<std::size_t>(length));
        const std::string marker = "zoneinfo/";
        const std::size_t at = link.find(marker);
        if (at != std::string::npos) {
            const std::string zone = link.substr(at + marker.size());
            if (isZoneName(zone))
                return zone;
        }
    }
    return std::string();
}

bool applyZone(const std::string& zone)
{
    if (!zoneInDatabase(zone)) {
        std::printf("Error: time zone '%s' is not in the zone database\n", zone.c_str());
        return false;
    }
    const std::string etc = dorovozez::systemPath("/etc");
    // The pid keeps two processes from sharing a temporary name.
    const std::string suffix = ".new-" + std::to_string(getpid());

    // The link first: it is what the C library reads.
    const std::string link = dorovozez::systemPath(LocaltimeLink);
    const std::string newLink = link + suffix;
    // Clears a leftover temporary, since symlink fails with EEXIST on an existing name.
    unlink(newLink.c_str());
    if (symlink((LinkPrefix + zone).c_str(), newLink.c_str()) != 0) {
        reportFailure("create", newLink);
        return false;
    }
    // rename swaps the name in one step, so readers see either the old link or the new one.
    if (rename(newLink.c_str(), link.c_str()) != 0) {
        reportFailure("replace", link);
        unlink(newLink.c_str());
        return false;
    }

    const std::string name = dorovozez::systemPath(TimezoneFile);
    const std::string newName = name + suffix;
    // The newline matters little to configuredZone, which reads the first line and trims it.
    if (!writeWholeFile(newName, zone + "\n")) {
        reportFailure("write", newName);
        unlink(newName.c_str());
        return false;
    }
    if (rename(newName.c_str(), name.c_str()) != 0) {
        reportFailure("replace", name);
        unlink(newName.c_str());
        return false;
    }
    syncDirectory(etc);
    return useZoneInProcess(zone);
}

bool useZoneInProcess(const std::string& zone)
{
    if (!zoneInDatabase(zone))
        return false;
    // The C library reads TZ only when asked to.
    setenv("TZ", (":" + zoneFile(zone)).c_str(), 1);
    tzset();
    return true;
}

} // namespace QelK
