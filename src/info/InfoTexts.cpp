#include "info/InfoTexts.h"

#include "system/SystemPath.h"
#include "system/ValueFile.h"

#include <glib.h>

namespace dorovozez {

const char* const unknownVersion = "UNKNOWN VERSION!";

namespace {

// Far more than the version label has room for; a runaway file is cut here.
constexpr std::size_t versionLineMaxBytes = 255;
// "xx:xx:xx:xx:xx:xx" and its newline, with room to spare; the label colours
// every character, so a runaway file must not reach the markup.
constexpr std::size_t macLineMaxBytes = 32;

// Text that GTK and Pango can take: invalid sequences and NUL become U+FFFD.
std::string validUtf8(const std::string& bytes)
{
    std::string withoutNul;
    withoutNul.reserve(bytes.size());
    for (char c : bytes) {
        if (c == '\0')
            withoutNul += "\xEF\xBF\xBD";
        else
            withoutNul += c;
    }
    gchar* valid = g_utf8_make_valid(withoutNul.data(), static_cast<gssize>(withoutNul.size()));
    std::string result(valid);
    g_free(valid);
    return result;
}

} // namespace

std::string readSystemVersion()
{
    std::string line;
    if (readValueLine(systemPath("/etc/system_version"), line, versionLineMaxBytes)
        != ValueFileRead::Line)
        return unknownVersion;
    return validUtf8(line);
}

InfoVersionLine versionLine(int versionInfo, Brand brand, const std::string& version)
{
    InfoVersionLine line;
    const char* prefix = "Ardmoor Brenna PRO V";
    bool smallWhenLong = true;
    if (versionInfo == 2) {
        prefix = "Ardmoor Brenna PRO V";
    } else if (versionInfo == 3) {
        prefix = brand == Brand::Tovi ? "Wex Ombrik V" : "Ardmoor Brenna V";
        smallWhenLong = false;
    } else if (brand == Brand::Tovi) {
        prefix = "Wex PRO Ombrik V";
        line.x = 68;
    } else if (brand == Brand::Pendra) {
        prefix = "Wex PRO Pendra V";
        line.x = 55;
    }
    line.text = prefix + version;
    const glong length
        = g_utf8_validate(version.data(), static_cast<gssize>(version.size()), nullptr)
        ? g_utf8_strlen(version.data(), static_cast<gssize>(version.size()))
        : static_cast<glong>(version.size());
    line.smallFont = smallWhenLong && length > 6;
    return line;
}

const char* productLogoPath(int versionInfo)
{
    return versionInfo == 3 ? "/usr/share/dorovozez/pixmaps/logo_ardmoor.xpm"
                            : "/usr/share/dorovozez/pixmaps/logo_ardmoor_pro.xpm";
}

std::string readMacAddress()
{
    std::string content;
    if (readFirstLineBytes(systemPath("/sys/class/net/eth0/address"), content, macLineMaxBytes)
        != ValueFileRead::Line)
        return std::string();
    return content;
}

std::string macAddressMarkup(const std::string& content)
{
    std::string markup = "MAC address: ";
    const std::string text = validUtf8(content);
    for (const gchar* c = text.c_str(); *c != '\0'; c = g_utf8_next_char(c)) {
        const gchar* next = g_utf8_next_char(c);
        // Only ASCII letters and digits get their colours: the address is
        // hexadecimal, and anything else in the file is not part of it.
        const char* colour = "white";
        if (g_ascii_isalpha(*c))
            colour = "green";
        else if (g_ascii_isdigit(*c))
            colour = "red";
        gchar* escaped = g_markup_escape_text(c, next - c);
        markup += "<span color=\"";
        markup += colour;
        markup += "\">";
        markup += escaped;
        markup += "</span>";
        g_free(escaped);
    }
    return markup;
}

} // namespace dorovozez
