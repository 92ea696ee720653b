// Which pages become notebook tabs, in which order, with which icon.
//
// The order of the table is fixed (tab indices are used elsewhere, the
// manual is index 2); the brand and the system-information flag decide how
// many of its rows are offered, and a page that is not part of this build
// has no tab.
#pragma once

#include "system/Brand.h"

#include <array>
#include <string>
#include <vector>

typedef struct _GtkWidget GtkWidget;

namespace dorovozez {

enum class TabPage {
    ScreenAndSound,
    TimeDateLanguage,
    Manual,
    EmbeddedVt,
    Units,
    VtSettings,
    Info,
    Wifi,
    SystemInfo,
};
constexpr int tabTableSize = 9;
// The manual's index in the notebook.
constexpr int manualTabIndex = 2;

// Number of table rows offered: 7 for Pendra (no WiFi, no system
// information), else 8, or 9 with the system-information page enabled.
int tabCount(Brand brand, int systemInfoEnabled);

// The icon file of a row, under the pixmap directory.
const char* tabIconFile(TabPage page);

struct Tab {
    GtkWidget* page;
    std::string iconPath;
};

// The tabs to show: the first tabCount rows whose page exists (non-null),
// in table order, with their icon paths.
std::vector<Tab> notebookTabs(const std::array<GtkWidget*, tabTableSize>& pages, Brand brand,
    int systemInfoEnabled, const std::string& pixmapDir);

} // namespace dorovozez
