// The time-zone widget and the zone database beneath it: which zones are
// offered, which zone counts as configured, that only real zone names can
// reach the system files, and picking a zone by touch, which rewrites the
// sandbox's "/etc/localtime" and "/etc/timezone" and this process's TZ.
#include "qeltoolkit/QelButtonMM.h"
#include "qeltoolkit/QelButtonMM2.h"
#include "qeltoolkit/QelWorldWidget.h"

#include "ClockFixture.h"
#include "ZoneDatabase.h"
#include "ZonePickerWindow.h"
#include "harness/MainLoop.h"
#include "harness/ScreenPixels.h"
#include "harness/XInput.h"

#include <gtest/gtest.h>
#include <gtkmm/adjustment.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

using qelk_test::ClockWindow;
using testing_harness::clickWidget;

namespace {

// The host's compiled zone database; linkHostDatabase makes the sandbox's /usr/share/zoneinfo a
// link to it, so the picker tests see real zones and real offsets.
const char* const HostZoneDatabase = "/usr/share/zoneinfo";

// A compiled zone file starts with this magic; the rest does not matter to
// the checks under test.
const char* const FakeZoneFile = "TZif2 fake zone";

std::string readLink(const std::string& path)
{
    char target[4096];
    // readlink neither adds a terminating NUL nor reports truncation, so one byte is held back and
    // the returned length builds the string; a failed call (-1) or an empty target gives an empty
    // string, which then fails the comparison with the expected link text.
    const ssize_t length = readlink(path.c_str(), target, sizeof target - 1);
    return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : std::string();
}

// A small database written into the sandbox.
void writeFakeDatabase(const testing_harness::SandboxRoot& sandbox, const std::string& table,
    const std::string& tableText, const std::vector<std::string>& zoneFiles)
{
    // The table goes at the database root and each zone file under its relative name, so
    // "Europe/Berlin" becomes /usr/share/zoneinfo/Europe/Berlin inside the sandbox; zone files
    // hold only the fake header.
    sandbox.writeFile(std::string("/usr/share/zoneinfo/") + table, tableText);
    for (const std::string& zone : zoneFiles)
        sandbox.writeFile("/usr/share/zoneinfo/" + zone, FakeZoneFile);
}

// Makes the host's real database readable inside the sandbox (a link; the
// tests never write through it).
bool linkHostDatabase(const testing_harness::SandboxRoot& sandbox)
{
    // Without a readable zone.tab on the host there is nothing worth linking, and callers skip the
    // test instead of failing it.
    if (access((std::string(HostZoneDatabase) + "/zone.tab").c_str(), R_OK) != 0)
        return false;
    sandbox.makeDirectory("/usr/share");
    // Only /usr/share is created, because the link itself must be the zoneinfo entry: symlink
    // fails if that path already exists, so this works once per sandbox.
    return symlink(HostZoneDatabase, sandbox.path("/usr/share/zoneinfo").c_str()) == 0;
}

// Taps the middle of a row that is on screen.
void clickRow(Gtk::TreeView& view, int row)
{
    Gdk::Rectangle area;
    // The row's path is built from its number as text ("5" is top-level row 5); get_cell_area
    // answers in bin-window coordinates, which are offset from widget coordinates by the header,
    // hence the conversion before clicking.
    view.get_cell_area(Gtk::TreeModel::Path(std::to_string(row)), *view.get_column(0), area);
    int x = 0, y = 0;
    view.convert_bin_window_to_widget_coords(
        area.get_x() + area.get_width() / 2, area.get_y() + area.get_height() / 2, x, y);
    testing_harness::clickWidgetAt(view, x, y);
}

bool rowOnScreen(Gtk::TreeView& view, int row)
{
    Gtk::TreeModel::Path first, last;
    // With no rows, or before the view is realized, there is no visible range and no row counts as
    // on screen.
    if (!view.get_visible_range(first, last))
        return false;
    // Only top-level indices are compared, both ends inclusive: with rows 0 to 11 visible, row 11
    // is on screen and row 12 is not.
    return row >= first[0] && row <= last[0];
}

} // namespace

// --- The database -------------------------------------------------------------

class ZoneDatabase : public testing::Test {
protected:
    // A fresh root for each test; the zone functions read and write /etc and /usr/share/zoneinfo
    // beneath it, as the file checks below show.
    testing_harness::SandboxRoot sandbox;
};

TEST_F(ZoneDatabase, OffersTheZonesOfTheTableSortedAndUtc)
{
    // The table mixes a comment line, rows with and without a trailing comment field, a
    // three-level name, a name that climbs out of the database and a blank line; only UTC gets a
    // zone file.
    writeFakeDatabase(sandbox, "zone.tab",
        "# comment line\n"
        "DE\t+5230+01322\tEurope/Berlin\tmost of Germany\n"
        "JP\t+353916+1394441\tAsia/Tokyo\n"
        "AR\t-3436-05827\tAmerica/Argentina/Buenos_Aires\tBuenos Aires (BA, CF)\n"
        "XX\t+0000+00000\t../../etc/passwd\n"
        "\n",
        { "UTC" });
    // The table's zones are offered although none of their files exists here; the climbing row is
    // dropped; the list is sorted, with UTC included.
    EXPECT_EQ(QelK::availableZones(),
        (std::vector<std::string> {
            "America/Argentina/Buenos_Aires", "Asia/Tokyo", "Europe/Berlin", "UTC" }));
    EXPECT_EQ(QelK::zoneRegion("America/Argentina/Buenos_Aires"), "America");
    // The region is the first path component and the place is the rest, with underscores shown as
    // spaces.
    EXPECT_EQ(QelK::zonePlace("America/Argentina/Buenos_Aires"), "Argentina/Buenos Aires");
    EXPECT_EQ(QelK::zoneRegion("UTC"), "UTC");
    // A name without a slash serves as both its own region and its own place.
    EXPECT_EQ(QelK::zonePlace("UTC"), "UTC");
}

TEST_F(ZoneDatabase, FallsBackToTheNewerTableAndToNothing)
{
    // With neither table present the list is empty rather than an error.
    EXPECT_TRUE(QelK::availableZones().empty()) << "no database in the sandbox";
    writeFakeDatabase(
        sandbox, "zone1970.tab", "AU\t-3352+15113\tAustralia/Sydney\tNew South Wales\n", {});
    // Only the other table exists here, and its single zone is offered even without a zone file.
    EXPECT_EQ(QelK::availableZones(), std::vector<std::string> { "Australia/Sydney" });
}

// One way of configuring the system: the text of /etc/timezone and the target text of
// /etc/localtime, each left uncreated when null, and the zone configuredZone must report.
struct ConfiguredCase {
    const char* name;
    const char* timezoneFile; // null: absent
    const char* localtimeLink; // null: absent
    const char* zone;
};

// Lets gtest print the case's name instead of its raw bytes when an expectation fails.
void PrintTo(const ConfiguredCase& c, std::ostream* out) { *out << c.name; }

class ConfiguredZone : public ZoneDatabase, public testing::WithParamInterface<ConfiguredCase> { };

TEST_P(ConfiguredZone, IsReadFromTimezoneThenFromTheLink)
{
    const ConfiguredCase& c = GetParam();
    sandbox.makeDirectory("/etc");
    if (c.timezoneFile != nullptr)
        sandbox.writeFile("/etc/timezone", c.timezoneFile);
    if (c.localtimeLink != nullptr) {
        // No database is written for these cases, so the link dangles; the zone can come only from
        // the link's target text, relative targets being read as seen from /etc.
        ASSERT_EQ(symlink(c.localtimeLink, sandbox.path("/etc/localtime").c_str()), 0);
    }
    EXPECT_EQ(QelK::configuredZone(), c.zone);
}

// A timezone file wins over the link; spaces and a trailing \r\n are trimmed; an absolute link
// works; a refused file falls back to the link; with neither source the result is empty.
INSTANTIATE_TEST_SUITE_P(Sources, ConfiguredZone,
    testing::Values(ConfiguredCase { "TimezoneFile", "Europe/Berlin\n", nullptr, "Europe/Berlin" },
        ConfiguredCase { "TimezoneFileWins", "Asia/Tokyo\n", "../usr/share/zoneinfo/Europe/Paris",
            "Asia/Tokyo" },
        ConfiguredCase { "SpacesAround", "  America/New_York \r\n", nullptr, "America/New_York" },
        ConfiguredCase { "AbsoluteLink", nullptr, "/usr/share/zoneinfo/Asia/Tokyo", "Asia/Tokyo" },
        ConfiguredCase { "BadFileFallsBackToLink", "../../etc/shadow\n",
            "../usr/share/zoneinfo/Europe/Paris", "Europe/Paris" },
        ConfiguredCase { "Nothing", nullptr, nullptr, "" }),
    [](const testing::TestParamInfo<ConfiguredCase>& info) {
        // The case name becomes the test's name suffix, so each must be a valid identifier and
        // unique.
        return std::string(info.param.name);
    });

class RefusedZone : public ZoneDatabase, public testing::WithParamInterface<const char*> { };

TEST_P(RefusedZone, ChangesNoFileAndNoTz)
{
    qelk_test::TimeZoneGuard zone("UTC0");
    // Berlin is valid, configured in both places, and /etc/passwd exists, so a refused name cannot
    // fail merely for lack of a target, and any write would show in the checks below.
    writeFakeDatabase(sandbox, "zone.tab", "DE\t+5230+01322\tEurope/Berlin\n", { "Europe/Berlin" });
    sandbox.writeFile("/etc/passwd", "root:x:0:0::/root:/bin/sh\n");
    sandbox.writeFile("/etc/timezone", "Europe/Berlin\n");
    ASSERT_EQ(
        symlink("../usr/share/zoneinfo/Europe/Berlin", sandbox.path("/etc/localtime").c_str()), 0);

    testing::internal::CaptureStdout();
    EXPECT_FALSE(QelK::applyZone(GetParam()));
    const std::string output = testing::internal::GetCapturedStdout();
    // The refusal is reported on stdout, and both system files and TZ must keep their earlier
    // values.
    EXPECT_NE(output.find("not in the zone database"), std::string::npos) << output;
    EXPECT_EQ(sandbox.readFile("/etc/timezone"), "Europe/Berlin\n");
    EXPECT_EQ(readLink(sandbox.path("/etc/localtime")), "../usr/share/zoneinfo/Europe/Berlin");
    EXPECT_STREQ(std::getenv("TZ"), "UTC0");
}

// Empty, climbing, absolute, dot and double-slash segments, a trailing slash, a zone not in the
// table, a bare region, the table file, two names joined by a newline and an option-like word;
// "Europe/./Berlin" is refused even though it reaches a real file.
INSTANTIATE_TEST_SUITE_P(Names, RefusedZone,
    testing::Values("", "../../etc/passwd", "/etc/passwd", "Europe/../../../etc/passwd",
        "Europe/./Berlin", "Europe//Berlin", "Europe/Berlin/", "Europe/Nowhere", "Europe",
        "zone.tab", "Europe/Berlin\nAsia/Tokyo", "-rf"));

TEST_F(ZoneDatabase, MissingEtcIsReportedAsFailure)
{
    qelk_test::TimeZoneGuard zone("UTC0");
    // The name is valid but no /etc exists in the sandbox, so the files cannot be written:
    // applyZone reports failure and TZ is left alone.
    writeFakeDatabase(sandbox, "zone.tab", "DE\t+5230+01322\tEurope/Berlin\n", { "Europe/Berlin" });
    testing::internal::CaptureStdout();
    EXPECT_FALSE(QelK::applyZone("Europe/Berlin"));
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("Error: cannot"), std::string::npos) << output;
    EXPECT_STREQ(std::getenv("TZ"), "UTC0");
}

// --- Picking a zone by touch ----------------------------------------------------

class WorldWidget : public ClockWindow {
protected:
    void SetUp() override
    {
        // Tokyo is configured in both places before the widget is built, because the widget reads
        // the configured zone when constructed.
        if (!linkHostDatabase(sandbox))
            GTEST_SKIP() << "no zone database on this machine (package tzdata)";
        sandbox.writeFile("/etc/timezone", "Asia/Tokyo\n");
        ASSERT_EQ(
            symlink("../usr/share/zoneinfo/Asia/Tokyo", sandbox.path("/etc/localtime").c_str()), 0);
        world = std::make_unique<QelK::QelWorldWidget>(&context);
        // With a parent window the picker opens transient for it, which the first picker test
        // checks.
        world->setParentWindow(&window);
        // Each emission is counted, so the tests can tell one change from several or none.
        world->signal_zone_changed().connect([this] { ++zoneChanges; });
        layout.put(*world, 0, 0);
        showWindow();
    }

    // Returns null if clicking opened no picker or it never got mapped; settling afterwards lets
    // the rows get their geometry, which clickRow depends on.
    QelK::ZonePickerWindow* openPicker()
    {
        clickWidget(*world);
        QelK::ZonePickerWindow* picker = world->get_picker();
        if (picker == nullptr || !testing_harness::waitUntilMapped(*picker))
            return nullptr;
        testing_harness::settle();
        return picker;
    }

    std::unique_ptr<QelK::QelWorldWidget> world;
    int zoneChanges = 0;
};

TEST_F(WorldWidget, PickingAZoneByTouchWritesTheSystemFilesAndTz)
{
    EXPECT_EQ(world->get_zone(), "Asia/Tokyo");
    EXPECT_EQ(world->get_text(), "Asia/Tokyo");

    QelK::ZonePickerWindow* picker = openPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->get_transient_for(), &window);
    // The picker opens on the configured zone, with OK enabled.
    EXPECT_EQ(picker->chosen_zone(), "Asia/Tokyo") << "opens on the configured zone";
    EXPECT_TRUE(picker->okButton().get_enabled());

    // Another region: its places, nothing chosen yet.
    const int europe = picker->regionRow("Europe");
    ASSERT_GE(europe, 0);
    // Choosing a region clears the choice and disables OK until a place is picked.
    clickRow(picker->regionView(), europe);
    EXPECT_EQ(picker->chosen_zone(), "");
    EXPECT_FALSE(picker->okButton().get_enabled());
    const int berlin = picker->placeRow("Europe/Berlin");
    ASSERT_GE(berlin, 0);
    // Berlin must be visible without scrolling for clickRow to hit its cell.
    ASSERT_TRUE(rowOnScreen(picker->placeView(), berlin));
    clickRow(picker->placeView(), berlin);
    EXPECT_EQ(picker->chosen_zone(), "Europe/Berlin");
    clickWidget(picker->okButton());

    EXPECT_FALSE(picker->is_visible());
    EXPECT_EQ(sandbox.readFile("/etc/timezone"), "Europe/Berlin\n");
    // The link is relative and must resolve to a regular file, not dangle.
    EXPECT_EQ(readLink(sandbox.path("/etc/localtime")), "../usr/share/zoneinfo/Europe/Berlin");
    struct stat linked { };
    ASSERT_EQ(stat(sandbox.path("/etc/localtime").c_str(), &linked), 0) << "the link resolves";
    EXPECT_TRUE(S_ISREG(linked.st_mode));
    EXPECT_EQ(
        std::string(std::getenv("TZ")), ":" + sandbox.path("/usr/share/zoneinfo/Europe/Berlin"));

    // The process now keeps Berlin's time: +1 h in winter, +2 h in summer.
    const std::time_t january = 1705312800, july = 1719828000;
    // localtime_r consults the new TZ; the offsets are seconds east of UTC for the two instants
    // named january and july.
    std::tm winter {}, summer {};
    localtime_r(&january, &winter);
    localtime_r(&july, &summer);
    EXPECT_EQ(winter.tm_gmtoff, 3600);
    EXPECT_EQ(summer.tm_gmtoff, 7200);

    EXPECT_EQ(world->get_zone(), "Europe/Berlin");
    EXPECT_EQ(world->get_text(), "Europe/Berlin");
    EXPECT_EQ(
        world->get_detail(), qelk_test::localNow().tm_gmtoff == 3600 ? "UTC+01:00" : "UTC+02:00");
    // Exactly one change, from pressing OK.
    EXPECT_EQ(zoneChanges, 1);
}

TEST_F(WorldWidget, PageButtonsReachTheEndOfALongRegionAndCancelChangesNothing)
{
    QelK::ZonePickerWindow* picker = openPicker();
    ASSERT_NE(picker, nullptr);
    clickRow(picker->regionView(), picker->regionRow("Europe"));
    const int zurich = picker->placeRow("Europe/Zurich");
    // Row 12 or later lies beyond the first page, so reaching Zurich needs paging.
    ASSERT_GT(zurich, 11) << "a region longer than one page";
    EXPECT_FALSE(rowOnScreen(picker->placeView(), zurich));

    // At most ten presses, stopping once the row shows, so a page button that does nothing ends on
    // the assertion instead of looping.
    for (int page = 0; page < 10 && !rowOnScreen(picker->placeView(), zurich); ++page) {
        clickWidget(picker->pageDownButton());
        testing_harness::settle();
    }
    ASSERT_TRUE(rowOnScreen(picker->placeView(), zurich));
    clickRow(picker->placeView(), zurich);
    EXPECT_EQ(picker->chosen_zone(), "Europe/Zurich");

    for (int page = 0; page < 10 && !rowOnScreen(picker->placeView(), 0); ++page) {
        clickWidget(picker->pageUpButton());
        testing_harness::settle();
    }
    EXPECT_TRUE(rowOnScreen(picker->placeView(), 0));

    // Cancel must leave both files and TZ exactly as the widget's construction left them, and emit
    // no change.
    clickWidget(picker->cancelButton());
    EXPECT_FALSE(picker->is_visible());
    EXPECT_EQ(sandbox.readFile("/etc/timezone"), "Asia/Tokyo\n");
    EXPECT_EQ(readLink(sandbox.path("/etc/localtime")), "../usr/share/zoneinfo/Asia/Tokyo");
    EXPECT_EQ(std::string(std::getenv("TZ")), ":" + sandbox.path("/usr/share/zoneinfo/Asia/Tokyo"));
    EXPECT_EQ(zoneChanges, 0);
}

TEST_F(WorldWidget, ProcessKeepsTheConfiguredZoneFromTheStart)
{
    // Started in UTC (the fixture), the program runs on Tokyo time once the
    // widget is built, and says so.
    EXPECT_EQ(std::string(std::getenv("TZ")), ":" + sandbox.path("/usr/share/zoneinfo/Asia/Tokyo"));
    // Tokyo keeps one offset all year, 9 × 3600 = 32400 seconds, so the check does not depend on
    // the date.
    EXPECT_EQ(qelk_test::localNow().tm_gmtoff, 9 * 3600);
    EXPECT_EQ(world->get_detail(), "UTC+09:00");
    EXPECT_TRUE(sandbox.exists("/etc/timezone"));
    // The widget changed TZ but left the file as it was.
    EXPECT_EQ(sandbox.readFile("/etc/timezone"), "Asia/Tokyo\n") << "only read";
}

TEST_F(ClockWindow, WithoutAConfiguredZoneTheProcessZoneIsLeftAlone)
{
    // /etc exists but holds neither file, so no zone is configured.
    sandbox.makeDirectory("/etc");
    QelK::QelWorldWidget world(&context);
    EXPECT_STREQ(std::getenv("TZ"), "UTC0");
    EXPECT_EQ(world.get_zone(), "");
    // With no zone the widget shows "UTC" and a zero offset, and TZ keeps the value the fixture
    // started with.
    EXPECT_EQ(world.get_text(), "UTC");
    EXPECT_EQ(world.get_detail(), "UTC+00:00");
}

TEST_F(WorldWidget, ZoneChangedByAnotherProgramShowsWhenMappedAgain)
{
    // Only the file changes; it wins over the link, which still points to Tokyo.
    sandbox.writeFile("/etc/timezone", "America/New_York\n");
    // As when the notebook leaves the page and comes back to it.
    layout.hide();
    ASSERT_FALSE(world->is_mapped());
    layout.show();
    ASSERT_TRUE(testing_harness::waitUntilMapped(*world));
    // Mapping again rereads the configured zone; the underscore is shown as a space.
    EXPECT_EQ(world->get_text(), "America/New York");
}

TEST_F(ClockWindow, ListOpensOnUtcWhenNoZoneIsConfigured)
{
    if (!linkHostDatabase(sandbox))
        GTEST_SKIP() << "no zone database on this machine (package tzdata)";
    sandbox.makeDirectory("/etc");
    QelK::QelWorldWidget world(&context);
    layout.put(world, 0, 0);
    showWindow();
    clickWidget(world);
    QelK::ZonePickerWindow* picker = world.get_picker();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(testing_harness::waitUntilMapped(*picker));
    // With nothing configured the picker starts on UTC, which is also a place row.
    EXPECT_EQ(picker->chosen_zone(), "UTC");
    EXPECT_GE(picker->placeRow("UTC"), 0);
}
