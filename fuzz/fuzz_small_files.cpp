// Feeds the readers of the terminal's small files one file per input: the
// first byte chooses the file, the rest is its content. The software
// version (readSystemVersion, versionLine), the MAC address (readMacAddress,
// macAddressMarkup), a window id file (WindowIdFile::read) and a value file
// (readValueNumber), all in a sandbox root.
//
// Beyond not crashing it asserts that
// - each reader takes no more than its bound and only the first line: a
//   short clean first line comes back exactly (the version without, the MAC
//   address with its line end), and the same number as strtol() reads (a
//   window id only within X's 29 bits, else 0);
// - an empty file gives the unknown version, no MAC address, an untouched
//   window id and the fallback number;
// - the version text is valid UTF-8 without NUL or line end;
// - the MAC address markup always parses (Pango) and shows exactly
//   "MAC address: " and the address text, so the file can neither break
//   nor add markup.
#include "FuzzSandbox.h"

#include "info/InfoTexts.h"
#include "info/WindowIdFile.h"
#include "system/ValueFile.h"

#include <glib.h>
#include <pango/pango.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

using dorovozez::ValueFileRead;
using fuzzing::require;

namespace {

const char* const versionFile = "/etc/system_version";
const char* const macFile = "/sys/class/net/eth0/address";
const char* const windowIdFile = "/tmp/vt_ws_id";
const char* const valueFile = "/sys/class/backlight/lcd/brightness";

fuzzing::FuzzSandbox& sandbox()
{
    static fuzzing::FuzzSandbox instance;
    return instance;
}

// The first line without its line end, as the readers see a C string.
std::string firstLine(const std::string& content)
{
    return content.substr(0, content.find_first_of(std::string("\n\0", 2)));
}

bool cleanText(const std::string& text)
{
    return text.find_first_of(std::string("\r\0", 2)) == std::string::npos
        && g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr);
}

// strtol() the way the readers call it, and whether the result fits an int.
bool readsAsInt(const std::string& line, int& number)
{
    errno = 0;
    const long value = std::strtol(line.c_str(), nullptr, 10);
    if (errno == ERANGE || value > INT_MAX || value < INT_MIN)
        return false;
    number = static_cast<int>(value);
    return true;
}

void checkVersion(const std::string& content)
{
    const std::string version = dorovozez::readSystemVersion();
    require(g_utf8_validate(version.data(), static_cast<gssize>(version.size()), nullptr)
            && version.find_first_of(std::string("\n\0", 2)) == std::string::npos,
        "a version text that is no clean UTF-8 line");
    if (content.empty())
        require(version == dorovozez::unknownVersion, "an empty version file gave a version");
    const std::string line = firstLine(content);
    if (!content.empty() && line.size() <= 200 && cleanText(line))
        require(version == line, "a clean version line did not come back as it is");
    for (int versionInfo = 0; versionInfo <= 3; ++versionInfo) {
        for (auto brand :
            { dorovozez::Brand::Larmo, dorovozez::Brand::Pendra, dorovozez::Brand::Tovi }) {
            const dorovozez::InfoVersionLine label
                = dorovozez::versionLine(versionInfo, brand, version);
            require(label.text.size() >= version.size()
                    && label.text.compare(
                           label.text.size() - version.size(), version.size(), version)
                        == 0,
                "the version label lost the version");
        }
    }
}

void checkMacAddress(const std::string& content)
{
    const std::string address = dorovozez::readMacAddress();
    require(address.size() <= 32 && content.compare(0, address.size(), address) == 0,
        "the MAC address is no bounded prefix of the file");
    require(address.find('\n') == std::string::npos || address.find('\n') + 1 == address.size(),
        "the MAC address reaches beyond its first line");
    if (content.empty())
        require(address.empty(), "an empty MAC address file gave an address");
    if (content.size() < 32 && content.find('\n') == std::string::npos)
        require(address == content, "a short MAC address file did not come back as it is");

    const std::string markup = dorovozez::macAddressMarkup(address);
    char* shown = nullptr;
    GError* error = nullptr;
    const gboolean parsed
        = pango_parse_markup(markup.c_str(), -1, 0, nullptr, &shown, nullptr, &error);
    if (error != nullptr)
        std::fprintf(stderr, "markup refused: %s\n", error->message);
    require(parsed, "the MAC address markup does not parse");
    if (cleanText(address))
        require(std::string(shown) == "MAC address: " + address, "the markup shows other text");
    g_free(shown);
    g_clear_error(&error);
}

void checkWindowId(const std::string& content)
{
    const int untouched = 0x5a5a5a;
    int xid = untouched;
    const ValueFileRead result = dorovozez::WindowIdFile::read(windowIdFile, xid);
    require(result == (content.empty() ? ValueFileRead::Empty : ValueFileRead::Line),
        "a window id file read as something else");
    if (result != ValueFileRead::Line) {
        require(xid == untouched, "a window id without a line changed the id");
        return;
    }
    int number = 0;
    const std::string line = firstLine(content);
    if (line.size() < 90 && readsAsInt(line, number)) {
        // Only X's 29-bit resource ids name a window; anything else reads as 0.
        const int expected = number >= 1 && number <= 0x1FFFFFFF ? number : 0;
        require(xid == expected, "a window id read differently from its line");
    }
}

void checkValueNumber(const std::string& content)
{
    const int fallback = 4711;
    const std::optional<int> number
        = dorovozez::readValueNumber(sandbox().path(valueFile), fallback);
    require(number.has_value(), "a regular value file could not be read");
    if (content.empty()) {
        require(*number == fallback, "an empty value file did not give the fallback");
        return;
    }
    int expected = 0;
    const std::string line = firstLine(content);
    if (line.size() < 400 && readsAsInt(line, expected))
        require(*number == expected, "a value read differently from its line");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string content(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 4) {
    case 0:
        sandbox().writeFile(versionFile, content);
        checkVersion(content);
        break;
    case 1:
        sandbox().writeFile(macFile, content);
        checkMacAddress(content);
        break;
    case 2:
        sandbox().writeFile(windowIdFile, content);
        checkWindowId(content);
        break;
    default:
        sandbox().writeFile(valueFile, content);
        checkValueNumber(content);
        break;
    }
    return 0;
}
