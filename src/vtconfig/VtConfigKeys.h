// The names and value codes of the VT application's settings file.
//
// Callers address settings by number; these tables turn the numbers into the
// keys the VT application reads, and list the texts each coded setting may
// hold in the order of their integer codes. The numbering is part of the
// file's contract with the pages, so entries are only ever appended.
#pragma once

namespace VTCONF {

// Numbers of the settings in the root group.
enum GeneralSetting {
    Language = 0,
    DecPoint = 1,
    TimeFormat = 2,
    DateFormat = 3,
    DistUnit = 4,
    AreaUnit = 5,
    VolUnit = 6,
    MassUnit = 7,
    TempUnit = 8,
    PressUnit = 9,
    ForceUnit = 10,
    UnitSyst = 11,
    AuxMode = 12,
};

// Numbers of the settings inside each user terminal's group.
enum UtSetting {
    VTAddr = 0,
    VTFuncInst = 1,
    SendTime = 2,
};

inline constexpr int generalKeyCount = 13;
inline constexpr int utKeyCount = 3;
inline constexpr int utCount = 2;
inline constexpr int dateFormatCount = 6;

inline constexpr const char* generalKeys[generalKeyCount] = {
    "Language",
    "DecPoint",
    "TimeFormat",
    "DateFormat",
    "DistUnit",
    "AreaUnit",
    "VolUnit",
    "MassUnit",
    "TempUnit",
    "PressUnit",
    "ForceUnit",
    "UnitSyst",
    "AuxMode",
};

inline constexpr const char* utKeys[utKeyCount] = { "VTAddr", "VTFuncInst", "SendTime" };

// The operator sees these as UT 0 and UT 1.
inline constexpr const char* utGroups[utCount] = { "ut1", "ut2" };

inline constexpr const char* dateFormats[dateFormatCount] = {
    "DDMMYYYY",
    "DDYYYYMM",
    "MMYYYYDD",
    "MMDDYYYY",
    "YYYYMMDD",
    "YYYYDDMM",
};

inline constexpr const char* unitNames[3] = { "Metric", "Imperial", "US" };
inline constexpr const char* auxModes[3] = { "Disabled", "Enabled", "Learning" };

} // namespace VTCONF
