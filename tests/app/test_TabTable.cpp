/*
 * Checks the tab table: how many tabs each brand gets with and without system information, and
 * which pages and icons notebookTabs lists, in which order. Pages are fake distinct addresses that
 * are only compared by value, and each icon path is the given prefix followed by the icon's file
 * name.
 */
#include "app/TabTable.h"

#include <gtest/gtest.h>

#include <ostream>

using dorovozez::Brand;
using dorovozez::notebookTabs;
using dorovozez::tabCount;
using dorovozez::tabTableSize;

namespace {

struct TabCountCase {
    Brand brand;
    int systemInfo;
    int expected;
};

// GoogleTest uses this to name each parameter set in failure messages, e.g. "… without system
// information".
void PrintTo(const TabCountCase& c, std::ostream* out)
{
    *out << c.brand << (c.systemInfo ? " with" : " without") << " system information";
}

class TabCountRule : public testing::TestWithParam<TabCountCase> { };

TEST_P(TabCountRule, DependsOnBrandAndSystemInfo)
{
    EXPECT_EQ(tabCount(GetParam().brand, GetParam().systemInfo), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Brands, TabCountRule,
    testing::Values(TabCountCase { Brand::Larmo, 0, 8 }, TabCountCase { Brand::Larmo, 1, 9 },
        TabCountCase { Brand::Pendra, 0, 7 }, TabCountCase { Brand::Pendra, 1, 7 },
        TabCountCase { Brand::Tovi, 0, 8 }, TabCountCase { Brand::Tovi, 1, 9 }));

// Distinct fake widget addresses: the table only compares and passes them on.
std::array<GtkWidget*, tabTableSize> allPages()
{
    // Static, so the addresses outlive the call and are the same on every call; one char per slot
    // makes all of them distinct.
    static char storage[tabTableSize];
    std::array<GtkWidget*, tabTableSize> pages {};
    for (int i = 0; i < tabTableSize; ++i)
        pages[i] = reinterpret_cast<GtkWidget*>(&storage[i]);
    return pages;
}

TEST(NotebookTabs, PendraDropsWifiAndSystemInfoButKeepsOrderAndIcons)
{
    const auto pages = allPages();
    // Pendra with system information still gets 7 tabs: slot 2 keeps page 2 with the manual icon,
    // and the info icon ends up last, at index 6.
    const auto tabs = notebookTabs(pages, Brand::Pendra, 1, "/p/");
    ASSERT_EQ(tabs.size(), 7u);
    EXPECT_EQ(tabs[0].iconPath, "/p/config_icon_soundscreen.xpm");
    EXPECT_EQ(tabs[2].page, pages[2]);
    EXPECT_EQ(tabs[2].iconPath, "/p/config_icon_manual.xpm");
    EXPECT_EQ(tabs[6].iconPath, "/p/config_icon_info.xpm");
}

TEST(NotebookTabs, SystemInfoIsTheNinthTab)
{
    const auto tabs = notebookTabs(allPages(), Brand::Larmo, 1, "/p/");
    ASSERT_EQ(tabs.size(), 9u);
    EXPECT_EQ(tabs[7].iconPath, "/p/config_icon_wifi.xpm");
    EXPECT_EQ(tabs[8].iconPath, "/p/config_icon_systeminfo.xpm");
}

TEST(NotebookTabs, MissingPagesGetNoTabAndTheRestKeepTheirOrder)
{
    auto pages = allPages();
    // With slots 1 and 3 empty, Larmo without system information drops from 8 tabs to 6; each
    // later page moves down, so pages[7] lands at index 5.
    pages[1] = nullptr;
    pages[3] = nullptr;
    const auto tabs = notebookTabs(pages, Brand::Larmo, 0, "/p/");
    ASSERT_EQ(tabs.size(), 6u);
    EXPECT_EQ(tabs[0].page, pages[0]);
    EXPECT_EQ(tabs[1].page, pages[2]);
    EXPECT_EQ(tabs[2].page, pages[4]);
    EXPECT_EQ(tabs[5].page, pages[7]);
}

} // namespace
