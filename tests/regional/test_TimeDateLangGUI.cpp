// The time, date and language page on the test's own X server: its layout,
// the formats it passes to the clock, the parent window it hands down to
// the pop-ups, and, built and wired as start-up does it beside the units
// page in the notebook, a language confirmed on it and a date format
// chosen on the units tab. With DOROVOZEZ_SCREENSHOT_DIR set, pictures of
// the page and its pop-ups are kept there.
#include "regional/SettingsUnitsGUI.h"
#include "regional/TimeDateLangGUI.h"
#include "regional/UnitListPixmaps.h"

#include "LangTerminal.h"
#include "harness/MainLoop.h"
#include "harness/Screenshot.h"
#include "harness/XInput.h"

#include "vtconfig/VtConfigKeys.h"
#include <gtest/gtest.h>
#include <qeltoolkit/QelNoteBookMM.h>

#include <unistd.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

using dorovozez::SettingsUnitsGUI;
using dorovozez::TimeDateLangGUI;
using testing_harness::clickWidget;

namespace {

std::string todayIn(const char* format)
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, format, &local);
    return text;
}

void keepPicture(Gtk::Window& window, const std::string& name)
{
    EXPECT_TRUE(testing_harness::keepScreenshot(window, name)) << name;
}

} // namespace

class TimeDateLangPage : public regional_test::LangTerminal {
protected:
    // The visible top-level windows other than the page's own.
    std::vector<Gtk::Window*> popups()
    {
        std::vector<Gtk::Window*> shown;
        for (Gtk::Window* other : Gtk::Window::list_toplevels()) {
            if (other != &window && other->get_visible())
                shown.push_back(other);
        }
        return shown;
    }

    void build()
    {
        page = std::make_unique<TimeDateLangGUI>(&context, nullptr, store.get());
        page->setParentWindow(&window);
        layout.put(*page, 0, 0);
        showWindow();
    }

    void TearDown() override
    {
        page.reset();
        LangTerminal::TearDown();
    }

    std::unique_ptr<TimeDateLangGUI> page;
};

TEST_F(TimeDateLangPage, ZoneClockAndLanguageStandTopToBottom48PixelsApart)
{
    build();
    int width = 0, height = 0;
    page->get_size_request(width, height);
    EXPECT_EQ(width, TimeDateLangGUI::Width);
    EXPECT_EQ(height, TimeDateLangGUI::Height);

    const Gtk::Allocation zone = page->getWorldWidget().get_allocation();
    const Gtk::Allocation date = page->getDateTimeWidget().get_date_widget().get_allocation();
    const Gtk::Allocation time = page->getDateTimeWidget().get_time_widget().get_allocation();
    const Gtk::Allocation language = page->getLangWidget().get_allocation();
    EXPECT_EQ(zone.get_x(), 3);
    EXPECT_EQ(zone.get_y(), 6);
    EXPECT_EQ(date.get_y(), zone.get_y() + zone.get_height() + 48);
    EXPECT_EQ(time.get_y(), date.get_y() + date.get_height() + 48);
    EXPECT_EQ(language.get_y(), time.get_y() + time.get_height() + 48);
    EXPECT_LE(language.get_y() + language.get_height(), TimeDateLangGUI::Height);

    // The clock runs and takes touches from the start.
    EXPECT_TRUE(page->getDateTimeWidget().get_time_widget().is_ticking());
    EXPECT_TRUE(page->getDateTimeWidget().editable);
    keepPicture(window, "page");
}

TEST_F(TimeDateLangPage, FormatsPassedToThePageShowOnTheClockAtOnce)
{
    build();
    QelK::QelDateWidget& date = page->getDateTimeWidget().get_date_widget();
    QelK::QelTimeWidget& time = page->getDateTimeWidget().get_time_widget();
    EXPECT_EQ(date.get_text(), todayIn("%d/%m/%Y"));

    page->setDateFormat(QelK::DATE_FORMAT_YYYYMMDD);
    EXPECT_EQ(date.get_text(), todayIn("%Y/%m/%d"));
    page->setDateFormat(QelK::DATE_FORMAT_MMDDYYYY);
    EXPECT_EQ(date.get_text(), todayIn("%m/%d/%Y"));

    page->setTimeFormat(QelK::TIME_FORMAT_12H);
    const std::string twelve = time.get_text();
    EXPECT_TRUE(twelve.size() > 3
        && (twelve.substr(twelve.size() - 3) == " AM" || twelve.substr(twelve.size() - 3) == " PM"))
        << twelve;
    keepPicture(window, "page-us-formats");
    page->setTimeFormat(QelK::TIME_FORMAT_24H);
    EXPECT_EQ(time.get_text().size(), 8u) << time.get_text();
}

TEST_F(TimeDateLangPage, PopupsOpenOverTheParentWindowAndCloseOnRequest)
{
    sandbox.makeDirectory("/usr/share");
    const bool haveZones = access("/usr/share/zoneinfo/zone.tab", R_OK) == 0
        && symlink("/usr/share/zoneinfo", sandbox.path("/usr/share/zoneinfo").c_str()) == 0;
    build();

    struct Opener {
        const char* picture;
        Gtk::Widget* face;
    };
    std::vector<Opener> openers { { "date-setter", &page->getDateTimeWidget().get_date_widget() },
        { "time-setter", &page->getDateTimeWidget().get_time_widget() } };
    if (haveZones)
        openers.push_back({ "zone-list", &page->getWorldWidget() });
    for (const Opener& opener : openers) {
        clickWidget(*opener.face);
        ASSERT_TRUE(testing_harness::runMainLoopUntil([this] {
            return popups().size() == 1 && popups()[0]->is_mapped();
        })) << opener.picture;
        Gtk::Window* popup = popups()[0];
        EXPECT_EQ(popup->get_transient_for(), &window) << opener.picture;
        EXPECT_TRUE(popup->get_modal()) << opener.picture;
        keepPicture(*popup, opener.picture);

        // What the shell does when it is asked to close its windows.
        page->hidePopups();
        EXPECT_TRUE(popups().empty()) << opener.picture;
    }
    if (!haveZones)
        GTEST_SKIP() << "no zone database on this machine (package tzdata) for the zone list";
}

TEST_F(TimeDateLangPage, LanguageBlockRestsAsLongAsThePageIsTold)
{
    TimeDateLangGUI usual(&context, nullptr, store.get());
    EXPECT_EQ(usual.getLangWidget().getOkLockoutMs(), dorovozez::LangWidget::OkLockoutMs);
    TimeDateLangGUI told(&context, nullptr, store.get(), 40);
    EXPECT_EQ(told.getLangWidget().getOkLockoutMs(), 40u);
}

TEST_F(TimeDateLangPage, LanguageAndDateFormatAsStartUpWiresThePageBesideTheUnitsTab)
{
    // Start-up: the list images, the pages in their order, the format
    // signals connected and the stored formats passed on once.
    dorovozez::UnitListPixmaps pixmaps(&context, true);
    ASSERT_EQ(pixmaps.missingCount(), 0);
    page = std::make_unique<TimeDateLangGUI>(&context, nullptr, store.get());
    SettingsUnitsGUI units(&context, pixmaps.systemImages.data(),
        pixmaps.systemSelectedImages.data(), pixmaps.decimalImages.data(),
        pixmaps.decimalSelectedImages.data(), pixmaps.timeImages.data(),
        pixmaps.timeSelectedImages.data(), pixmaps.dateImages.data(),
        pixmaps.dateSelectedImages.data(), store.get(), true);
    units.dateFormatSignal.connect(
        [this](int code) { page->setDateFormat(static_cast<QelK::QelDateFormat>(code)); });
    units.timeFormatSignal.connect(
        [this](int code) { page->setTimeFormat(static_cast<QelK::QelTimeFormat>(code)); });
    page->setDateFormat(static_cast<QelK::QelDateFormat>(units.getDateFormat()));
    page->setTimeFormat(static_cast<QelK::QelTimeFormat>(units.getTimeFormat()));

    GtkWidget* pages[] = { GTK_WIDGET(page->gobj()), GTK_WIDGET(units.gobj()) };
    const std::string worldIcon
        = sandbox.path("/usr/share/dorovozez/pixmaps/config_icon_world.xpm");
    const std::string unitsIcon
        = sandbox.path("/usr/share/dorovozez/pixmaps/config_icon_settings2.xpm");
    const char* icons[] = { worldIcon.c_str(), unitsIcon.c_str() };
    QelK::QelNoteBookMM notebook(&context, pages, icons, nullptr, 2, 7, 624, 64);
    layout.put(notebook, 0, 0);
    page->setParentWindow(&window);
    units.setParentWindow(&window);
    showWindow();
    QelK::QelDateWidget& date = page->getDateTimeWidget().get_date_widget();
    EXPECT_EQ(date.get_text(), todayIn("%d/%m/%Y")) << "the factory format DDMMYYYY";

    // The operator picks German and confirms it.
    dorovozez::LangWidget& language = page->getLangWidget();
    while (language.getSelectedRow() >= 0
        && language.getRowText(language.getSelectedRow()) != "German"
        && language.getDownButton().get_enabled())
        clickWidget(language.getDownButton());
    ASSERT_EQ(language.getRowText(language.getSelectedRow()), "German");
    clickWidget(language.getOkButton());
    EXPECT_EQ(localeFile(), "LANG=\"de_DE.UTF-8\"\nLANGUAGE=\"de_DE:de\"\n");
    EXPECT_EQ(storedLanguage(), "de");
    EXPECT_EQ(keyboardCalls().back(), "de -variant nodeadkeys");
    keepPicture(window, "page-german");

    // On the units tab the operator chooses year, month, day. The tab is
    // laid out when it is first shown: the tap waits for its place.
    dorovozez::ListWidget& dateList = units.getList(SettingsUnitsGUI::DateFormatList);
    testing_harness::clickWidgetAt(notebook.get_tab_column(), 48, 96 + 48);
    ASSERT_TRUE(testing_harness::runMainLoopUntil([&] {
        return units.is_mapped() && dateList.getRowArea().get_allocation().get_width() > 1;
    }));
    testing_harness::clickWidgetAt(dateList.getRowArea(), 75, 24);
    ASSERT_TRUE(
        testing_harness::runMainLoopUntil([&] { return dateList.getListArea().is_mapped(); }));
    testing_harness::runMainLoopFor(60);
    testing_harness::clickWidgetAt(dateList.getListArea(), 75, 4 * 48 + 24);

    // The clock has it already, before the page is seen again.
    EXPECT_EQ(date.get_text(), todayIn("%Y/%m/%d"));
    testing_harness::clickWidgetAt(notebook.get_tab_column(), 48, 48);
    ASSERT_TRUE(testing_harness::runMainLoopUntil([&] { return date.is_mapped(); }));
    EXPECT_EQ(date.get_text(), todayIn("%Y/%m/%d"));
    keepPicture(window, "page-after-units");

    // Both went into the one settings file.
    VTCONF::VtConfig fresh;
    EXPECT_EQ(fresh.getGeneral(VTCONF::DateFormat), "YYYYMMDD");
    EXPECT_EQ(fresh.getGeneral(VTCONF::Language), "de");
}
