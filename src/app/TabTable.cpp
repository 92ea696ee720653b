/*
 * Turns the fixed tab table into the notebook's tab list. tabCount gives how many leading rows are
 * offered for the brand and flag, tabIconFile names each row's icon, and notebookTabs walks those
 * rows in order, keeping only rows whose page exists.
 */
#include "app/TabTable.h"

namespace dorovozez {

int tabCount(Brand brand, int systemInfoEnabled)
{
    // Seven rows, 0 to 6, leave out the WiFi and system-information rows.
    if (brand == Brand::Pendra)
        return 7;
    // Eight rows drop only the last row, system information.
    return systemInfoEnabled ? 9 : 8;
}

const char* tabIconFile(TabPage page)
{
    switch (page) {
    case TabPage::ScreenAndSound:
        return "config_icon_soundscreen.xpm";
    case TabPage::TimeDateLanguage:
        return "config_icon_world.xpm";
    case TabPage::Manual:
        return "config_icon_manual.xpm";
    case TabPage::EmbeddedVt:
        return "config_icon_joystick.xpm";
    case TabPage::Units:
        return "config_icon_settings2.xpm";
    case TabPage::VtSettings:
        return "config_icon_settings.xpm";
    case TabPage::Info:
        return "config_icon_info.xpm";
    case TabPage::Wifi:
        return "config_icon_wifi.xpm";
    case TabPage::SystemInfo:
        return "config_icon_systeminfo.xpm";
    }
    // Reached only for a value outside the enum; the icon path is then just the directory.
    return "";
}

std::vector<Tab> notebookTabs(const std::array<GtkWidget*, tabTableSize>& pages, Brand brand,
    int systemInfoEnabled, const std::string& pixmapDir)
{
    std::vector<Tab> tabs;
    const int count = tabCount(brand, systemInfoEnabled);
    // For Larmo with the flag 0, rows 0 to 7 are checked; a null page drops its tab and the
    // following tabs move up one index.
    for (int row = 0; row < count; ++row) {
        if (pages[row] != nullptr)
            tabs.push_back({ pages[row], pixmapDir + tabIconFile(static_cast<TabPage>(row)) });
    }
    return tabs;
}

} // namespace dorovozez
