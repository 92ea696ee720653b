// The VT application's settings file, as the settings program sees it.
//
// VtConfig owns the libconfig file that the terminal's VT application reads
// when it starts (language, formats, units, and the ISOBUS settings of the
// two user terminals), keeps its contents in memory for the pages, and
// writes it back on request. The file is kept usable across crashes and
// power cuts: a save writes a temporary file and renames it into place,
// keeping the previous version as a backup, and a file that cannot be read
// or lacks a setting is replaced at start-up from that backup or, failing
// that, from the platform's default file. Other programs write the same
// file: whatever they leave there (a torn or incomplete file, a FIFO, a
// directory, a huge file) is never taken into memory, never blocks the GUI
// thread and never moved over the good backup.
//
// Settings are addressed by number (VtConfigKeys.h) and every value is text;
// the class-wide conversions turn the coded texts into their integer codes
// and back. Used on the GUI thread only.
#pragma once

#include "vtconfig/VtConfigError.h"
#include "vtconfig/VtConfigKeys.h"

#include <memory>
#include <string>

namespace libconfig {
class Config;
}

namespace VTCONF {

class VtConfig {
public:
    // Results of save().
    enum SaveResult {
        SaveOk = 0,
        // A rename failed; the new contents wait in the temporary file and the
        // previous version is still the settings file or its backup.
        SaveRenameFailed = 1,
        // The temporary file could not be written; nothing was moved.
        SaveWriteFailed = 2,
    };

    // Loads the settings file, recovering it from the backup or the default
    // file when needed. Throws VtConfigError when even the default file is
    // unusable.
    VtConfig();
    virtual ~VtConfig();
    VtConfig(const VtConfig&) = delete;
    VtConfig& operator=(const VtConfig&) = delete;

    // Root setting `index` (0-12); empty when the index is out of range or
    // the setting is absent.
    std::string getGeneral(int index) const;
    // Sets root setting `index`, creating it as text when absent; other
    // indices are ignored. Stays in memory until save().
    void setGeneral(int index, const std::string& value);

    // Setting `key` (0-2) of user terminal `ut` (0-1); empty when absent.
    std::string getUtSetting(int ut, int key) const;
    void setUtSetting(int ut, int key, const std::string& value);

    // Writes the contents to the settings file and keeps the previous
    // version as its backup; a settings file that is unusable is replaced
    // and the backup kept, one that is no regular file is left alone (a
    // rename failure). Returns a SaveResult; on failure the message has gone
    // to standard error and the contents stay in memory.
    int save();

    // Replaces the contents in memory by those of the file at `path` when it
    // can be read and holds every checked setting. Any other file (missing,
    // no regular file, far too large, torn, incomplete) is reported and
    // leaves the contents as they were; returns whether it was taken.
    bool readFile(const std::string& path);

    // Code of a value text; trailing line ends are removed from `text` first.
    // Texts that are neither a known value nor a number give 0.
    static int stringToInt(std::string& text);
    static int stringToInt(const std::string& text);
    static std::string timeFormatString(int code);
    static std::string dateFormatString(int code);
    static std::string decPointString(int code);
    static std::string unitString(int code);

    // The settings file; the units page watches it for other writers.
    const std::string configPath;
    const std::string backupPath;

private:
    // What is at configPath now, as far as a save is concerned.
    enum class FileOnDisk { Missing, NotRegular, Unusable, Usable };

    static bool checkSettings(const libconfig::Config& contents);
    // Takes the file's contents when it can be parsed, checked or not.
    void takeParsed(const std::string& path);
    FileOnDisk settingsFileOnDisk() const;
    void restoreFrom(const std::string& source, bool alsoBackup);

    std::unique_ptr<libconfig::Config> config;
    const std::string defaultPath;
};

} // namespace VTCONF
