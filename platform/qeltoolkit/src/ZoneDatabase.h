// The system's time-zone database and the terminal's zone setting, without
// any GUI: which zones there are, which one is configured, and making one
// the terminal's.
//
// The database under "/usr/share/zoneinfo" is only read. A zone name is
// taken only when it is a plain relative name ("Europe/Berlin": letters,
// digits and "_", "-", "+", no "." component) whose file in the database
// is a compiled zone file, so that no name from anywhere can make the
// terminal's links point outside the database. Every path goes through
// the program's sandbox mapping.
#pragma once

#include <string>
#include <vector>

namespace QelK {

// The zones of the database's own table ("zone.tab", else "zone1970.tab"),
// sorted, and "UTC" when the database has it. Empty without a database.
std::vector<std::string> availableZones();

// The part of a zone name before its first "/" ("Europe"); the whole name
// for a name without one ("UTC").
std::string zoneRegion(const std::string& zone);
// The rest, as the operator reads it: "Argentina/Buenos Aires" of
// "America/Argentina/Buenos_Aires"; the whole name without a "/".
std::string zonePlace(const std::string& zone);

// Whether the name has the form of a zone name (nothing is read).
bool isZoneName(const std::string& zone);
// Whether the name is a zone name with a compiled zone file in the
// database.
bool zoneInDatabase(const std::string& zone);

// The zone named in "/etc/timezone", else the one "/etc/localtime" links
// to; empty when neither names one.
std::string configuredZone();

// Makes `zone` the terminal's: "/etc/localtime" becomes a relative link to
// its database file (replaced in one step), "/etc/timezone" holds its name
// (written to a new file that replaces the old one), and this process's TZ
// names the zone file. False, with a message on standard output, when the
// zone is not in the database (nothing changes) or a file cannot be
// written.
bool applyZone(const std::string& zone);

// Makes this process keep the time of `zone` (TZ names its database file)
// without touching the system files. False, with TZ unchanged, when the
// zone is not in the database.
bool useZoneInProcess(const std::string& zone);

} // namespace QelK
