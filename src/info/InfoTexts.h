// What the info page says about the terminal: the version line that the
// version-info option and the brand choose, the product logo that goes with
// it, and the MAC address of the wired interface as coloured Pango markup.
// Reads the terminal's files through systemPath(); no GUI.
#pragma once

#include "system/Brand.h"

#include <string>

namespace dorovozez {

// Stands for the version when the version file gives none.
extern const char* const unknownVersion;

// Where the version label sits unless its text row moves it.
constexpr int versionLabelX = 15;
constexpr int versionLabelY = 620;

struct InfoVersionLine {
    std::string text;
    int x = versionLabelX; // where the label goes
    int y = versionLabelY;
    bool smallFont = false; // "VQel Mono 3x4 13" instead of 15
};

// The first line of /etc/system_version without its line end (its first
// 255 bytes when it is longer), or unknownVersion when the file cannot be
// read or holds no line at all.
std::string readSystemVersion();

// The version label's text, place and font for the version-info value
// (option "--enable-versioninfo") and the brand. Rows that allow it switch
// to the smaller font when the version has more than 6 characters, so that
// long development versions still fit beside the MAC address.
InfoVersionLine versionLine(int versionInfo, Brand brand, const std::string& version);

// The product logo (a terminal path) for the version-info value.
const char* productLogoPath(int versionInfo);

// The first line of /sys/class/net/eth0/address with its newline, cut after
// 32 bytes; empty when the file cannot be read or is no regular file.
std::string readMacAddress();

// "MAC address: " and then every character of the content in a span of its
// own: green for a letter, red for a decimal digit, white for anything else
// (colons, the newline). Each character is escaped for markup, so whatever
// the file holds shows as text and can neither break nor add markup; bytes
// that are not UTF-8 (and NUL) show as U+FFFD.
std::string macAddressMarkup(const std::string& content);

} // namespace dorovozez
