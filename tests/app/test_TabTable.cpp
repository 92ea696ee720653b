#include "app/TabTable.h"

#include <gtest/gtest.h>

using dorovozez::notebookTabs;
using dorovozez::tabCount;
using dorovozez::tabTableSize;

namespace {

struct TabCountCase {
    int brand;
    int systemInfo;
    int expected;
};

class TabCountRule : public testing::TestWithParam<TabCountCase> { };

TEST_P(TabCountRule, DependsOnBrandAndSystemInfo)
{
    EXPECT_EQ(tabCount(GetParam().brand, GetParam().systemInfo), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Brands, TabCountRule,
    testing::Values(TabCountCase { 0, 0, 8 }, TabCountCase { 0, 1, 9 }, TabCountCase { 1, 0, 7 },
        TabCountCase { 1, 1, 7 }, TabCountCase { 2, 0, 8 }, TabCountCase { 2, 1, 9 }));

// Distinct fake widget addresses: the table only compares and passes them on.
std::array<GtkWidget*, tabTableSize> allPages()
{
    static char storage[tabTableSize];
    std::array<GtkWidget*, tabTableSize> pages {};
    for (int i = 0; i < tabTableSize; ++i)
        pages[i] = reinterpret_cast<GtkWidget*>(&storage[i]);
    return pages;
}

TEST(NotebookTabs, PendraDropsWifiAndSystemInfoButKeepsOrderAndIcons)
{
    const auto pages = allPages();
    const auto tabs = notebookTabs(pages, 1, 1, "/p/");
    ASSERT_EQ(tabs.size(), 7u);
    EXPECT_EQ(tabs[0].iconPath, "/p/config_icon_soundscreen.xpm");
    EXPECT_EQ(tabs[2].page, pages[2]);
    EXPECT_EQ(tabs[2].iconPath, "/p/config_icon_manual.xpm");
    EXPECT_EQ(tabs[6].iconPath, "/p/config_icon_info.xpm");
}

TEST(NotebookTabs, SystemInfoIsTheNinthTab)
{
    const auto tabs = notebookTabs(allPages(), 0, 1, "/p/");
    ASSERT_EQ(tabs.size(), 9u);
    EXPECT_EQ(tabs[7].iconPath, "/p/config_icon_wifi.xpm");
    EXPECT_EQ(tabs[8].iconPath, "/p/config_icon_systeminfo.xpm");
}

TEST(NotebookTabs, MissingPagesGetNoTabAndTheRestKeepTheirOrder)
{
    auto pages = allPages();
    pages[1] = nullptr;
    pages[3] = nullptr;
    const auto tabs = notebookTabs(pages, 0, 0, "/p/");
    ASSERT_EQ(tabs.size(), 6u);
    EXPECT_EQ(tabs[0].page, pages[0]);
    EXPECT_EQ(tabs[1].page, pages[2]);
    EXPECT_EQ(tabs[2].page, pages[4]);
    EXPECT_EQ(tabs[5].page, pages[7]);
}

} // namespace
