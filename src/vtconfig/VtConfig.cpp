#include "vtconfig/VtConfig.h"

#include "system/SystemPath.h"
#include "system/ValueFile.h"
#include "vtconfig/DurableFile.h"

#include <libconfig.h++>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

namespace VTCONF {
namespace {

std::string homeDirectory()
{
    const char* home = std::getenv("HOME");
    return home != nullptr ? std::string(home) : std::string("/home/root");
}

const std::map<std::string, int>& valueMap()
{
    static const std::map<std::string, int> codes = [] {
        std::map<std::string, int> map;
        for (int code = 0; code < 3; ++code) {
            map[unitNames[code]] = code;
            map[auxModes[code]] = code;
        }
        for (int code = 0; code < dateFormatCount; ++code)
            map[dateFormats[code]] = code;
        map[","] = 0;
        map["."] = 1;
        map["24"] = 0;
        map["12"] = 1;
        return map;
    }();
    return codes;
}

std::string utPath(int ut, int key) { return std::string(utGroups[ut]) + "." + utKeys[key]; }

// Makes `name` a text setting inside `group`, replacing a setting of another
// type: the VT application reads every value as text.
void setText(libconfig::Setting& group, const char* name, const std::string& value)
{
    if (group.exists(name) && group[name].getType() != libconfig::Setting::TypeString)
        group.remove(name);
    if (!group.exists(name))
        group.add(name, libconfig::Setting::TypeString);
    group[name] = value;
}

void reportFileError(const char* what, const std::string& path)
{
    std::fprintf(stderr, "WARNING: %s %s: %s\n", what, path.c_str(), std::strerror(errno));
}

// The VT application's file holds some twenty short settings, well under a
// kilobyte. Far larger files were not written by it: beyond a mebibyte, or
// with more than a thousand settings (the parser's time grows with the
// square of the settings in a group: 20,000 of them take seconds), a file
// is as unusable as a torn one.
constexpr off_t settingsFileMaxBytes = 1024 * 1024;
constexpr std::ptrdiff_t settingsFileMaxSettings = 1000;

// Every setting has its "=" or ":"; counting them in the raw text, strings
// and comments included, bounds the number of settings from above.
bool holdsTooManySettings(const std::string& text)
{
    return std::count_if(text.begin(), text.end(), [](char c) { return c == '=' || c == ':'; })
        > settingsFileMaxSettings;
}

enum class SettingsText { Unreadable, TooLarge, Read };

// The whole file, opened without blocking and read only when it is a
// regular file of a size the VT application could have written.
SettingsText readSettingsText(const std::string& path, std::string& text)
{
    const int fd = dorovozez::openRegularFile(path, O_RDONLY);
    if (fd < 0)
        return SettingsText::Unreadable;
    struct stat info { };
    SettingsText result = SettingsText::Read;
    if (::fstat(fd, &info) != 0) {
        result = SettingsText::Unreadable;
    } else if (info.st_size > settingsFileMaxBytes) {
        result = SettingsText::TooLarge;
    } else {
        // Room for one byte more than fstat() saw: a file at the bound that
        // grew past it is still told apart.
        std::string buffer(static_cast<std::size_t>(info.st_size) + 1, '\0');
        std::size_t got = 0;
        while (got < buffer.size()) {
            const ssize_t count = ::read(fd, &buffer[got], buffer.size() - got);
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0)
                result = SettingsText::Unreadable;
            if (count <= 0)
                break;
            got += static_cast<std::size_t>(count);
        }
        buffer.resize(got);
        if (got > static_cast<std::size_t>(settingsFileMaxBytes) || holdsTooManySettings(buffer))
            result = SettingsText::TooLarge;
        text = buffer;
    }
    ::close(fd);
    return result;
}

// The file's contents, or null when it cannot be read or parsed (reported).
std::unique_ptr<libconfig::Config> parseSettingsFile(const std::string& path)
{
    std::string text;
    switch (readSettingsText(path, text)) {
    case SettingsText::Unreadable:
        std::printf("VT Config file missing: %s", path.c_str());
        std::fflush(stdout);
        return nullptr;
    case SettingsText::TooLarge:
        std::fprintf(stderr, "WARNING: Config file too large: %s\n", path.c_str());
        return nullptr;
    case SettingsText::Read:
        break;
    }
    auto parsed = std::make_unique<libconfig::Config>();
    try {
        parsed->readString(text);
    } catch (const libconfig::ConfigException&) {
        std::printf("Config parse error");
        std::fflush(stdout);
        return nullptr;
    }
    return parsed;
}

} // namespace

VtConfig::VtConfig()
    : configPath(dorovozez::systemPath(homeDirectory() + "/.vqel/vt.config"))
    , backupPath(configPath + ".backup")
    , config(std::make_unique<libconfig::Config>())
    , defaultPath(dorovozez::systemPath(homeDirectory() + "/vtconfig_default"))
{
    // A file that cannot be parsed leaves the previous contents in memory,
    // and the check looks at those again.
    takeParsed(configPath);
    if (checkSettings(*config))
        return;

    std::fputs("WARNING: Something is wrong on config file. Use backup file !!!\n", stderr);
    std::fprintf(stderr, "WARNING: Backup file: %s\n", backupPath.c_str());
    takeParsed(backupPath);
    if (checkSettings(*config)) {
        restoreFrom(backupPath, false);
        return;
    }

    std::fputs("WARNING: Backup file is wrong. Use default !!!\n", stderr);
    takeParsed(defaultPath);
    if (!checkSettings(*config))
        throw VtConfigError("ERROR: Default config is not OK too !!!");
    restoreFrom(defaultPath, true);
}

VtConfig::~VtConfig() = default;

void VtConfig::takeParsed(const std::string& path)
{
    if (auto parsed = parseSettingsFile(path))
        config = std::move(parsed);
}

bool VtConfig::readFile(const std::string& path)
{
    // Keep the current contents unless the whole file was read and holds
    // every setting: another program's torn or incomplete file must never
    // replace settings that a later save() would then write back stripped.
    auto parsed = parseSettingsFile(path);
    if (!parsed || !checkSettings(*parsed)) {
        std::fputs(
            "WARNING: Something is wrong on config file. Keep current settings !!!\n", stderr);
        return false;
    }
    config = std::move(parsed);
    return true;
}

bool VtConfig::checkSettings(const libconfig::Config& contents)
{
    std::string value;
    // AuxMode came later than the VT applications that wrote older files,
    // so its absence is no reason to throw a file away.
    for (int index = 0; index < AuxMode; ++index) {
        if (!contents.lookupValue(generalKeys[index], value)) {
            std::fputs("Try read config: Setting not found.\n", stderr);
            return false;
        }
    }
    for (int ut = 0; ut < utCount; ++ut) {
        for (int key = 0; key < utKeyCount; ++key) {
            if (!contents.lookupValue(utPath(ut, key), value)) {
                std::fprintf(stderr, "UT %d setting not found.\n", ut);
                return false;
            }
        }
    }
    return true;
}

VtConfig::FileOnDisk VtConfig::settingsFileOnDisk() const
{
    struct stat info { };
    if (::stat(configPath.c_str(), &info) != 0)
        return FileOnDisk::Missing;
    if (!S_ISREG(info.st_mode))
        return FileOnDisk::NotRegular;
    const auto parsed = parseSettingsFile(configPath);
    return parsed && checkSettings(*parsed) ? FileOnDisk::Usable : FileOnDisk::Unusable;
}

void VtConfig::restoreFrom(const std::string& source, bool alsoBackup)
{
    std::vector<std::string> targets { configPath };
    if (alsoBackup)
        targets.push_back(backupPath);
    for (const std::string& target : targets)
        ::unlink(target.c_str());
    // A terminal whose home was wiped has no .vqel directory to copy into.
    if (!makeParentDirectories(configPath))
        reportFileError("Cannot create the directory of", configPath);
    for (const std::string& target : targets) {
        if (!copyFileDurably(source, target))
            reportFileError("Cannot restore", target);
    }
    if (!syncParentDirectory(configPath) && errno != EINVAL)
        reportFileError("Cannot flush the directory of", configPath);
}

std::string VtConfig::getGeneral(int index) const
{
    std::string value;
    if (index >= 0 && index < generalKeyCount)
        config->lookupValue(generalKeys[index], value);
    return value;
}

void VtConfig::setGeneral(int index, const std::string& value)
{
    if (index < 0 || index >= generalKeyCount)
        return;
    try {
        setText(config->getRoot(), generalKeys[index], value);
    } catch (const libconfig::ConfigException&) {
        std::fprintf(stderr, "WARNING: Cannot set %s\n", generalKeys[index]);
    }
}

std::string VtConfig::getUtSetting(int ut, int key) const
{
    std::string value;
    if (ut >= 0 && ut < utCount && key >= 0 && key < utKeyCount)
        config->lookupValue(utPath(ut, key), value);
    return value;
}

void VtConfig::setUtSetting(int ut, int key, const std::string& value)
{
    if (ut < 0 || ut >= utCount || key < 0 || key >= utKeyCount)
        return;
    try {
        libconfig::Setting& root = config->getRoot();
        const char* group = utGroups[ut];
        if (root.exists(group) && !root[group].isGroup())
            root.remove(group);
        if (!root.exists(group))
            root.add(group, libconfig::Setting::TypeGroup);
        setText(root[group], utKeys[key], value);
    } catch (const libconfig::ConfigException&) {
        std::fprintf(stderr, "WARNING: Cannot set %s\n", utPath(ut, key).c_str());
    }
}

int VtConfig::save()
{
    // Only a regular file is ever moved: a directory or anything else under
    // the settings file's name is not ours, and renaming it into the
    // backup's place would cost the good backup.
    const FileOnDisk onDisk = settingsFileOnDisk();
    if (onDisk == FileOnDisk::NotRegular) {
        std::fprintf(stderr, "WARNING: Not a regular file, left alone: %s\n", configPath.c_str());
        return SaveRenameFailed;
    }

    // The temporary file is complete and on the disk before any name
    // changes, so a power cut at any point leaves either the old or the new
    // file in place, and a complete backup whenever the settings file is
    // missing.
    const std::string temporaryPath = configPath + ".tmp";
    const bool written = writeFileDurably(temporaryPath, [this](std::FILE* out) {
        config->write(out);
        return true;
    });
    if (!written) {
        // Only a regular file can be a torn write of ours; a directory or
        // whatever else sits under that name is not ours to remove.
        struct stat info { };
        if (::lstat(temporaryPath.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            ::unlink(temporaryPath.c_str());
        std::fputs("I/O error while writing config file.\n", stderr);
        return SaveWriteFailed;
    }

    // Without a settings file the backup is the only complete version left;
    // deleting it before the rename below fails would lose it.
    if (onDisk == FileOnDisk::Missing) {
        std::fputs("Error renaming to backup file.\n", stderr);
        return SaveRenameFailed;
    }
    // A settings file that another program left torn or incomplete is no
    // previous version: it is replaced, and the good backup stays.
    if (onDisk == FileOnDisk::Unusable) {
        std::fputs("WARNING: Something is wrong on config file. Keep backup file !!!\n", stderr);
    } else {
        ::unlink(backupPath.c_str());
        if (::rename(configPath.c_str(), backupPath.c_str()) != 0) {
            std::fputs("Error renaming to backup file.\n", stderr);
            return SaveRenameFailed;
        }
    }
    if (::rename(temporaryPath.c_str(), configPath.c_str()) != 0) {
        std::fputs("Error renaming to config file.\n", stderr);
        return SaveRenameFailed;
    }
    if (!syncParentDirectory(configPath) && errno != EINVAL)
        reportFileError("Cannot flush the directory of", configPath);
    // Other programs' files written just before (the system locale file)
    // count on this flush as well.
    ::sync();
    return SaveOk;
}

int VtConfig::stringToInt(std::string& text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();

    // Texts first: "12" is the 12-hour format, code 1, not the number 12.
    const auto known = valueMap().find(text);
    if (known != valueMap().end())
        return known->second;

    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long number = std::strtol(begin, &end, 10);
    if (end == begin || errno == ERANGE || number < INT_MIN || number > INT_MAX) {
        std::fprintf(stderr, "cannot convert string: %s to int, using 0 as dedault\n", begin);
        return 0;
    }
    return static_cast<int>(number);
}

int VtConfig::stringToInt(const std::string& text)
{
    std::string copy(text);
    return stringToInt(copy);
}

std::string VtConfig::timeFormatString(int code) { return code == 1 ? "12" : "24"; }

std::string VtConfig::dateFormatString(int code)
{
    // A code from outside the list falls back to the first format, as the
    // other conversions fall back to their first entry.
    if (code < 0 || code >= dateFormatCount)
        code = 0;
    return dateFormats[code];
}

std::string VtConfig::decPointString(int code) { return code == 0 ? "," : "."; }

std::string VtConfig::unitString(int code)
{
    if (code == 1)
        return "Imperial";
    if (code == 2)
        return "US";
    return "Metric";
}

} // namespace VTCONF
