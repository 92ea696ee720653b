/*
 * Drives the VT settings page end to end. Each SettingsPage test builds the page over a fresh
 * VTCONF::VtConfig store that reads the sandboxed terminal's settings file, shows it in a window
 * at the screen origin and operates it through X input. Most numbers are entered through the
 * process's one numpad. Tables check what the rows show for given stored values, what entering a
 * number stores, and where each row sits; other tests cover the duplicate-number check, the
 * restart, save-failed and object-pool questions, and a failed save that is taken back. One test
 * captures screenshots on a notebook, and the last runs a separate host program to check that an
 * agreed restart ends it with its message.
 */
#include "terminal/SettingsGUI.h"
#include "terminal/SystemInfo.h"

#include "TerminalSandbox.h"
#include "harness/ChildProcess.h"
#include "harness/MainLoop.h"
#include "harness/ScreenPixels.h"
#include "harness/Screenshot.h"
#include "harness/XInput.h"
#include "harness/XWindows.h"
#include "vtconfig/VtConfig.h"

#include <gdkmm/color.h>
#include <gtest/gtest.h>
#include <gtkmm/fixed.h>
#include <gtkmm/window.h>
#include <qeltoolkit/QelGeneralMM.h>
#include <qeltoolkit/QelMessageBoxMM.h>
#include <qeltoolkit/QelNoteBookMM.h>
#include <qeltoolkit/QelNumpadMM.h>

#include <glib/gstdio.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#ifndef TERMINAL_PAGE_HOST
#error "TERMINAL_PAGE_HOST must name the page host program"
#endif

using dorovozez::NumericWidget;
using dorovozez::SettingsGUI;
using QelK::QelNumpadMM;
using terminal_test::TerminalSandbox;
using testing_harness::clickWidget;
using testing_harness::runMainLoopUntil;

namespace {

using testing_harness::settle;

// Counts overlapping occurrences too, since the search resumes one character after each hit:
// count("aaa", "aa") is 2.
int count(const std::string& text, const std::string& part)
{
    int found = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++found;
    return found;
}

// How many pixels of a widget's rectangle are nearly white (text on the
// dark page).
int brightPixels(Gtk::Widget& widget, int x, int y, int width, int height)
{
    // The pixels are copied from the screen's root window, not from the widget, so the widget must
    // be on screen and not covered when this runs.
    settle();
    int sx = 0, sy = 0;
    testing_harness::widgetToScreen(widget, x, y, sx, sy);
    // Converts the widget-relative rectangle to screen coordinates, then copies it into a new
    // pixbuf that this function owns and must unreference.
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_drawable(
        nullptr, gdk_get_default_root_window(), nullptr, sx, sy, 0, 0, width, height);
    // Returns -1 when the copy fails, and the callers' > 20 checks then fail.
    if (pixbuf == nullptr)
        return -1;
    int bright = 0;
    for (int row = 0; row < height; ++row) {
        // Each row starts at a multiple of the rowstride, which can be larger than width times
        // channels.
        const guchar* line = gdk_pixbuf_get_pixels(pixbuf) + row * gdk_pixbuf_get_rowstride(pixbuf);
        for (int column = 0; column < width; ++column) {
            const guchar* p = line + column * gdk_pixbuf_get_n_channels(pixbuf);
            // A pixel counts as nearly white when all three channels are above 0xE0, so white text
            // counts and grey does not.
            bright += (p[0] > 0xE0 && p[1] > 0xE0 && p[2] > 0xE0) ? 1 : 0;
        }
    }
    g_object_unref(pixbuf);
    return bright;
}

} // namespace

// The page over a real store in a sandbox terminal, in a window at the
// screen's origin; the numpad is the process's one, made anew each test.
class SettingsPage : public testing::Test {
protected:
    void SetUp() override
    {
        // Destroying the process's numpad first means the rows of this test get a new one, which
        // is given the title "dorovozez_numpad".
        QelNumpadMM::destroy_instance();
        QelNumpadMM::set_numpad_title("dorovozez_numpad");
        window.move(0, 0);
        window.set_default_size(520, 740);
        // The background is black because the page's captions are white and the screenshot test
        // measures them against a dark background.
        window.modify_bg(Gtk::STATE_NORMAL, Gdk::Color("black"));
        window.add(layout);
    }

    void TearDown() override
    {
        // The page is taken out of layout before it is destroyed, and it is destroyed before the
        // store it holds a raw pointer to. Tests that already reset the page leave it null, which
        // the check skips.
        if (page && page->get_parent() == &layout)
            layout.remove(*page);
        page.reset();
        store.reset();
        // Destroys the numpad again so no instance survives into the next test.
        QelNumpadMM::destroy_instance();
    }

    // By default the IP address row is off and the network row's own refresh period is used.
    void build(
        int enableIpAddress = 0, unsigned ipRefreshMs = dorovozez::NetworkSettingWidget::RefreshMs)
    {
        // The store is made before the page, so the page reads the settings file as it stands now.
        store = std::make_unique<VTCONF::VtConfig>();
        std::fflush(stdout);
        testing::internal::CaptureStdout();
        // Construction and setParentWindow run inside the capture, so printed ends with what
        // setParentWindow prints and warned holds the conversion warnings.
        testing::internal::CaptureStderr();
        page = std::make_unique<SettingsGUI>(&context, nullptr, nullptr, nullptr, nullptr, nullptr,
            nullptr, nullptr, nullptr, store.get(), 1, enableIpAddress, ipRefreshMs);
        page->setParentWindow(&window);
        std::fflush(stdout);
        std::fflush(stderr);
        printed = testing::internal::GetCapturedStdout();
        warned = testing::internal::GetCapturedStderr();
        // The page is put at (0, 0) so its allocation matches positions measured from the window's
        // corner.
        layout.put(*page, 0, 0);
        window.show_all();
        ASSERT_TRUE(runMainLoopUntil([this] { return window.is_mapped(); }));
        settle(100);
    }

    // The one numpad instance that the rows open.
    QelNumpadMM& numpad() { return *QelNumpadMM::instance(nullptr); }

    void openNumpad(NumericWidget& row)
    {
        clickWidget(row.getEntry());
        ASSERT_TRUE(runMainLoopUntil([this] { return numpad().is_mapped(); }));
        settle();
    }

    // Only the characters '0' to '9' are meant: digit - '0' is cast to a Key, so '7' taps the key
    // whose value is 7.
    void type(const std::string& digits)
    {
        for (char digit : digits)
            clickWidget(numpad().get_key(static_cast<QelNumpadMM::Key>(digit - '0')));
    }

    // The operator taps the row, types the number and confirms; returns
    // what the page wrote to standard error meanwhile.
    std::string enter(NumericWidget& row, const std::string& digits)
    {
        // Only the press of OK is captured, so warnings printed while building or typing are left
        // out of the result.
        openNumpad(row);
        type(digits);
        testing::internal::CaptureStderr();
        clickWidget(numpad().get_key(QelNumpadMM::KeyOk));
        std::fflush(stderr);
        return testing::internal::GetCapturedStderr();
    }

    // Checks visibility rather than mapping, so a question that has been shown but not yet mapped
    // still counts.
    bool restartAsked() { return page->getRestartBox().get_visible(); }

    TerminalSandbox terminal;
    QelK::QelGeneralMM context { false, false };
    Gtk::Window window;
    Gtk::Fixed layout;
    std::unique_ptr<VTCONF::VtConfig> store;
    std::unique_ptr<SettingsGUI> page;
    std::string printed;
    std::string warned;
};

// One settings file: the six raw strings written for ut1 and ut2, then the SA, number and
// broadcast state each UT's rows must show, and how many conversion warnings building must print.
struct Stored {
    const char* name;
    const char* ut1Addr;
    const char* ut1Inst;
    const char* ut1Send;
    const char* ut2Addr;
    const char* ut2Inst;
    const char* ut2Send;
    int sa[2];
    int number[2];
    bool broadcast[2];
    int conversionFailures;
};

void PrintTo(const Stored& stored, std::ostream* out) { *out << stored.name; }

class SettingsPageStart : public SettingsPage, public testing::WithParamInterface<Stored> { };

TEST_P(SettingsPageStart, RowsShowWhatTheStoreHolds)
{
    const Stored& s = GetParam();
    // The raw strings go into the file unchanged, so malformed and out-of-range text reaches the
    // page's parser.
    terminal.writeSettings(s.ut1Addr, s.ut1Inst, s.ut1Send, s.ut2Addr, s.ut2Inst, s.ut2Send);
    build();
    for (int ut = 0; ut < 2; ++ut) {
        EXPECT_EQ(page->getSaWidget(ut).getValue(), s.sa[ut]) << "UT " << ut;
        EXPECT_EQ(page->getSaWidget(ut).getEntry().get_text(), std::to_string(s.sa[ut]));
        // The number row shows the stored function instance plus one, so "0" shows 1 and "1" shows
        // 2.
        EXPECT_EQ(page->getNumberWidget(ut).getValue(), s.number[ut]) << "UT " << ut;
        EXPECT_EQ(page->getBroadcastBox(ut).isChecked(), s.broadcast[ut]) << "UT " << ut;
    }
    EXPECT_EQ(count(warned, "cannot convert string to int\n"), s.conversionFailures) << warned;
    EXPECT_FALSE(restartAsked());
    EXPECT_EQ(terminal.setting("ut1", "VTAddr"), s.ut1Addr) << "showing writes nothing";
}

// In these cases "300" shows as 253 and "12" as 38, while instance "40" shows as 32 and "-5" as 1.
// Only lower-case "true" checks the box, and text that is no number shows 38 or 1 and adds one
// warning per string.
INSTANTIATE_TEST_SUITE_P(Stores, SettingsPageStart,
    testing::Values(Stored { "Factory", "38", "0", "true", "39", "1", "false", { 38, 39 }, { 1, 2 },
                        { true, false }, 0 },
        Stored { "UpperCaseTrueIsNotTrue", "38", "0", "TRUE", "39", "1", "true", { 38, 39 },
            { 1, 2 }, { false, true }, 0 },
        Stored { "OutOfRangeIsClamped", "300", "40", "false", "12", "-5", "false", { 253, 38 },
            { 32, 1 }, { false, false }, 0 },
        Stored { "TextThatIsNoNumber", "abc", "x", "true", "120", "31", "false", { 38, 120 },
            { 1, 32 }, { true, false }, 2 },
        // The tops of a 32-bit and a 64-bit long: shown at the row's limit
        // on either, never wrapped to the other end.
        Stored { "NumbersAtTheTopOfLongAreClamped", "2147483648", "2147483647", "false",
            "-2147483649", "9223372036854775807", "false", { 253, 38 }, { 32, 32 },
            { false, false }, 0 },
        Stored { "NumbersBeyondSixtyFourBitsAreNoNumbers", "99999999999999999999",
            "-9223372036854775809", "false", "40", "1", "false", { 38, 40 }, { 1, 2 },
            { false, false }, 2 }),
    [](const testing::TestParamInfo<Stored>& info) { return std::string(info.param.name); });

// A broadcast tap saves at once: the setting flips, the backup holds the file as it was before the
// tap, and no restart is offered.
TEST_F(SettingsPage, BroadcastTapsSaveAtOnceWithoutRestartQuestion)
{
    build();
    const std::string before = terminal.root.readFile(TerminalSandbox::SettingsPath);
    clickWidget(page->getBroadcastBox(0).getCheckButton());
    EXPECT_EQ(terminal.setting("ut1", "SendTime"), "false");
    EXPECT_EQ(
        terminal.root.readFile(std::string(TerminalSandbox::SettingsPath) + ".backup"), before);
    EXPECT_FALSE(restartAsked());

    // Taps on the two UTs stay separate: ut2 changes without undoing ut1, and ut1 can then be
    // flipped back.
    clickWidget(page->getBroadcastBox(1).getCheckButton());
    EXPECT_EQ(terminal.setting("ut2", "SendTime"), "true");
    EXPECT_EQ(terminal.setting("ut1", "SendTime"), "false");
    clickWidget(page->getBroadcastBox(0).getCheckButton());
    EXPECT_EQ(terminal.setting("ut1", "SendTime"), "true");
    EXPECT_FALSE(restartAsked());
}

// One number entered on a row: which row is used, the digits typed, and the settings group, key
// and text that must be stored.
struct Entry {
    const char* name;
    bool number; // the UT number row, else the address row
    int ut;
    const char* digits;
    const char* group;
    const char* key;
    const char* stored;
};

void PrintTo(const Entry& entry, std::ostream* out) { *out << entry.name; }

class SettingsPageEntry : public SettingsPage, public testing::WithParamInterface<Entry> { };

TEST_P(SettingsPageEntry, NumberEnteredIsSavedAndRestartIsOffered)
{
    const Entry& e = GetParam();
    build();
    // The file as it was before the entry, to compare with the backup that the save writes.
    const std::string before = terminal.root.readFile(TerminalSandbox::SettingsPath);
    NumericWidget& row = e.number ? page->getNumberWidget(e.ut) : page->getSaWidget(e.ut);
    EXPECT_EQ(enter(row, e.digits), "");
    // The address is stored as typed, while the number is stored one lower: "32" becomes "31" and
    // "1" becomes "0".
    EXPECT_EQ(terminal.setting(e.group, e.key), e.stored);
    EXPECT_EQ(
        terminal.root.readFile(std::string(TerminalSandbox::SettingsPath) + ".backup"), before)
        << "the backup holds the previous file";
    // The store in memory must agree with the file, under the key that the row edits.
    EXPECT_EQ(store->getUtSetting(e.ut, e.number ? VTCONF::VTFuncInst : VTCONF::VTAddr), e.stored);
    EXPECT_EQ(row.getValue(), std::stoi(e.digits));
    // The restart question is transient for the page's window, and its title is the one the
    // program test waits for. The numpad must be hidden once OK is pressed.
    ASSERT_TRUE(runMainLoopUntil([this] { return page->getRestartBox().is_mapped(); }));
    EXPECT_EQ(page->getRestartBox().get_title(), "messageboxRestart");
    EXPECT_EQ(page->getRestartBox().get_transient_for(), &window);
    EXPECT_FALSE(numpad().get_visible());
}

INSTANTIATE_TEST_SUITE_P(Rows, SettingsPageEntry,
    testing::Values(Entry { "Ut0Address", false, 0, "120", "ut1", "VTAddr", "120" },
        Entry { "Ut1Address", false, 1, "253", "ut2", "VTAddr", "253" },
        Entry { "Ut0NumberOne", true, 0, "1", "ut1", "VTFuncInst", "0" },
        Entry { "Ut0NumberThirtyTwo", true, 0, "32", "ut1", "VTFuncInst", "31" },
        Entry { "Ut1NumberFive", true, 1, "5", "ut2", "VTFuncInst", "4" }),
    [](const testing::TestParamInfo<Entry>& info) { return std::string(info.param.name); });

class SettingsPageDuplicate : public SettingsPage, public testing::WithParamInterface<int> { };

TEST_P(SettingsPageDuplicate, NumberOfTheOtherUtIsRefused)
{
    const int ut = GetParam();
    // The other UT has number 3 (function instance 2).
    if (ut == 0)
        terminal.writeSettings("38", "0", "true", "39", "2", "false");
    else
        terminal.writeSettings("38", "2", "true", "39", "0", "false");
    build();
    NumericWidget& row = page->getNumberWidget(ut);
    openNumpad(row);
    type("3");
    // While 3 is typed, the numpad shows it as invalid and OK leaves the numpad open. Deleting and
    // typing 4 makes the entry valid, and 4 is stored as "3".
    EXPECT_EQ(numpad().get_look(), QelNumpadMM::Look::Invalid);
    clickWidget(numpad().get_key(QelNumpadMM::KeyOk));
    EXPECT_TRUE(numpad().get_visible()) << "OK refuses the other UT's number";

    clickWidget(numpad().get_key(QelNumpadMM::KeyDelete));
    type("4");
    EXPECT_EQ(numpad().get_look(), QelNumpadMM::Look::Ok);
    clickWidget(numpad().get_key(QelNumpadMM::KeyOk));
    EXPECT_EQ(terminal.setting(ut == 0 ? "ut1" : "ut2", "VTFuncInst"), "3");
}

INSTANTIATE_TEST_SUITE_P(BothUts, SettingsPageDuplicate, testing::Values(0, 1),
    [](const testing::TestParamInfo<int>& info) { return "Ut" + std::to_string(info.param); });

// The other UT's stored instance is the largest 64-bit value, so one more would not fit in that
// type. The test expects 32 to count as free and to be stored as "31".
TEST_F(SettingsPage, OtherUtAtTheTopOfSixtyFourBitsIsComparedWithoutOverflow)
{
    terminal.writeSettings("38", "0", "true", "39", "9223372036854775807", "false");
    build();
    openNumpad(page->getNumberWidget(0));
    type("32");
    EXPECT_EQ(numpad().get_look(), QelNumpadMM::Look::Ok);
    clickWidget(numpad().get_key(QelNumpadMM::KeyOk));
    EXPECT_EQ(terminal.setting("ut1", "VTFuncInst"), "31");
}

TEST_F(SettingsPage, RefusedRestartQuestionGoesAway)
{
    build();
    enter(page->getSaWidget(0), "100");
    ASSERT_TRUE(runMainLoopUntil([this] { return page->getRestartBox().is_mapped(); }));
    // Button 0 of the restart question is the refusal.
    clickWidget(*page->getRestartBox().get_button(0));
    EXPECT_FALSE(restartAsked());
    EXPECT_EQ(terminal.setting("ut1", "VTAddr"), "100") << "the change stays saved";
}

TEST_F(SettingsPage, CloseRequestHidesRestartAndObjectPoolQuestions)
{
    build();
    clickWidget(page->getClearPools().getOkButton());
    ASSERT_TRUE(
        runMainLoopUntil([this] { return page->getClearPools().getConfirmBox().is_mapped(); }));
    // Both questions are raised together, the restart question by show() directly, so the test
    // sees hideDialogs close each of them.
    page->getRestartBox().show();
    page->hideDialogs();
    EXPECT_FALSE(page->getClearPools().getConfirmBox().get_visible());
    EXPECT_FALSE(restartAsked());
}

TEST_F(SettingsPage, FailedSaveIsShownAndTakenBack)
{
    build();
    const std::string before = terminal.root.readFile(TerminalSandbox::SettingsPath);
    // The temporary file cannot be written where a directory stands.
    const std::string temporary = terminal.root.path(TerminalSandbox::SettingsPath) + ".tmp";
    // A return of 0 means the directory was made; without it the save would succeed and the test
    // would prove nothing.
    ASSERT_EQ(g_mkdir(temporary.c_str(), 0755), 0);

    // Entering 120 on UT0's SA row must fail to save. The page prints a warning naming ut1/VTAddr
    // and shows the save-failed box instead of the restart question. The row, the store and the
    // file all go back to 38 and the earlier content.
    const std::string reported = enter(page->getSaWidget(0), "120");
    EXPECT_NE(reported.find("WARNING: VT settings page: ut1/VTAddr was not saved (write failed)"),
        std::string::npos)
        << reported;
    EXPECT_TRUE(page->getSaveFailedBox().get_visible());
    EXPECT_FALSE(restartAsked()) << "nothing was saved that a restart would apply";
    EXPECT_EQ(page->getSaWidget(0).getValue(), 38);
    EXPECT_EQ(store->getUtSetting(0, VTCONF::VTAddr), "38");
    EXPECT_EQ(terminal.root.readFile(TerminalSandbox::SettingsPath), before);
    clickWidget(*page->getSaveFailedBox().get_button(0));
    EXPECT_FALSE(page->getSaveFailedBox().get_visible());

    // A broadcast tap while saving still fails leaves the box checked, matching the file's "true",
    // and shows the save-failed box again.
    clickWidget(page->getBroadcastBox(0).getCheckButton());
    EXPECT_TRUE(page->getBroadcastBox(0).isChecked()) << "the box shows what the file holds";
    EXPECT_EQ(store->getUtSetting(0, VTCONF::SendTime), "true");
    EXPECT_TRUE(page->getSaveFailedBox().get_visible());
    clickWidget(*page->getSaveFailedBox().get_button(0));

    // Once saving works again, the next change goes in alone.
    ASSERT_EQ(g_rmdir(temporary.c_str()), 0);
    // After the directory is removed, only the ut2 broadcast change is written. The failed address
    // and broadcast changes are not carried along, so ut1 keeps 38 and "true".
    clickWidget(page->getBroadcastBox(1).getCheckButton());
    EXPECT_EQ(terminal.setting("ut2", "SendTime"), "true");
    EXPECT_EQ(terminal.setting("ut1", "VTAddr"), "38");
    EXPECT_EQ(terminal.setting("ut1", "SendTime"), "true");
    EXPECT_FALSE(page->getSaveFailedBox().get_visible());
}

TEST_F(SettingsPage, ParentWindowReachesNumpadAndQuestions)
{
    build();
    // setParentWindow must announce itself exactly once, as the last thing printed during build.
    // It must also hand the window to the restart question, every numeric row and, once opened,
    // the object-pool question.
    const std::string announced = "SettingsGUI::setParentWindow\n";
    ASSERT_GE(printed.size(), announced.size());
    EXPECT_EQ(printed.substr(printed.size() - announced.size()), announced) << printed;
    EXPECT_EQ(count(printed, announced), 1);
    EXPECT_EQ(page->getRestartBox().getParentWindow(), &window);
    for (int ut = 0; ut < 2; ++ut) {
        EXPECT_EQ(page->getSaWidget(ut).getParentWindow(), &window);
        EXPECT_EQ(page->getNumberWidget(ut).getParentWindow(), &window);
    }
    clickWidget(page->getClearPools().getOkButton());
    EXPECT_EQ(page->getClearPools().getConfirmBox().getParentWindow(), &window);
    // Closes the object-pool question so no modal window stays up after the test.
    page->hideDialogs();
}

// Where one row must sit relative to the page's allocation; widget picks that row from the page.
struct Place {
    const char* name;
    // The captureless lambdas in the table convert to this plain function pointer.
    Gtk::Widget& (*widget)(SettingsGUI&);
    int x, y;
};

void PrintTo(const Place& place, std::ostream* out) { *out << place.name; }

class SettingsPageLayout : public SettingsPage, public testing::WithParamInterface<Place> { };

TEST_P(SettingsPageLayout, RowSitsAtItsPlace)
{
    // Built with 1 so the network row is shown, which the last case needs.
    build(1);
    Gtk::Widget& widget = GetParam().widget(*page);
    const Gtk::Allocation a = widget.get_allocation();
    const Gtk::Allocation origin = page->get_allocation();
    EXPECT_EQ(a.get_x() - origin.get_x(), GetParam().x);
    EXPECT_EQ(a.get_y() - origin.get_y(), GetParam().y);
}

// Every row starts 10 pixels in. The rows run from the CAN termination row at 10 to the network
// row at 670, and the SA and number rows are 53 apart (200, 253, 306, 359).
INSTANTIATE_TEST_SUITE_P(Rows, SettingsPageLayout,
    testing::Values(Place { "CanTermination",
                        [](SettingsGUI& p) -> Gtk::Widget& { return p.getCanTerm(); }, 10, 10 },
        Place { "Ut0Broadcast", [](SettingsGUI& p) -> Gtk::Widget& { return p.getBroadcastBox(0); },
            10, 100 },
        Place { "Ut1Broadcast", [](SettingsGUI& p) -> Gtk::Widget& { return p.getBroadcastBox(1); },
            10, 145 },
        Place { "Ut0Sa", [](SettingsGUI& p) -> Gtk::Widget& { return p.getSaWidget(0); }, 10, 200 },
        Place { "Ut1Sa", [](SettingsGUI& p) -> Gtk::Widget& { return p.getSaWidget(1); }, 10, 253 },
        Place { "Ut0Number", [](SettingsGUI& p) -> Gtk::Widget& { return p.getNumberWidget(0); },
            10, 306 },
        Place { "Ut1Number", [](SettingsGUI& p) -> Gtk::Widget& { return p.getNumberWidget(1); },
            10, 359 },
        Place { "ResetWizard", [](SettingsGUI& p) -> Gtk::Widget& { return p.getResetWizard(); },
            10, 503 },
        Place {
            "EnableEcu", [](SettingsGUI& p) -> Gtk::Widget& { return p.getEnableEcu(); }, 10, 556 },
        Place { "ClearPools", [](SettingsGUI& p) -> Gtk::Widget& { return p.getClearPools(); }, 10,
            609 },
        Place {
            "Network", [](SettingsGUI& p) -> Gtk::Widget& { return p.getNetwork(); }, 10, 670 }),
    [](const testing::TestParamInfo<Place>& info) { return std::string(info.param.name); });

TEST_F(SettingsPage, IpAddressLineOnlyWhenEnabled)
{
    // With 0, the network row is neither shown nor refreshing. The page is taken out of layout
    // before it is reset and built again.
    build(0);
    EXPECT_FALSE(page->isNetworkShown());
    EXPECT_FALSE(page->getNetwork().isRefreshing());
    layout.remove(*page);
    page.reset();
    build(1);
    EXPECT_TRUE(page->isNetworkShown());
    EXPECT_TRUE(page->getNetwork().isRefreshing());
}

TEST_F(SettingsPage, IpAddressLineRefreshesAsOftenAsThePageIsTold)
{
    build();
    // The default period comes through unchanged, and a period of 40 passed to the page reaches
    // the network row even while that row is off.
    EXPECT_EQ(page->getNetwork().getRefreshMs(), dorovozez::NetworkSettingWidget::RefreshMs);
    layout.remove(*page);
    page.reset();
    build(0, 40);
    EXPECT_EQ(page->getNetwork().getRefreshMs(), 40u);
}

// The page, the numpad over it and the restart question as the operator
// sees them on the main window's notebook; the pictures go to
// DOROVOZEZ_SCREENSHOT_DIR when set.
TEST_F(SettingsPage, PageNumpadAndQuestionOnScreen)
{
    // Files for the CAN termination and TECU rows, so those rows come up with known content before
    // their captions are measured.
    terminal.root.writeFile("/sysdev/gpio/CAN1_TERM/value", "0");
    terminal.root.writeFile("/mnt/data/dorovozez/can0_termination", "1");
    terminal.root.writeFile("/mnt/data/qeltecu/enabled", "1");
    store = std::make_unique<VTCONF::VtConfig>();
    // Built directly rather than through build(), because the page goes into a notebook instead of
    // layout and no output is captured.
    page = std::make_unique<SettingsGUI>(&context, nullptr, nullptr, nullptr, nullptr, nullptr,
        nullptr, nullptr, nullptr, store.get(), 1, 1);
    dorovozez::SystemInfo systemInfo(true);

    Gtk::Window main;
    main.modify_bg(Gtk::STATE_NORMAL, Gdk::Color("black"));
    main.move(0, 0);
    main.set_default_size(720, 736);
    Gtk::Fixed frame;
    // The notebook takes raw GtkWidget pointers; the page stays owned by the fixture and
    // systemInfo by this test.
    GtkWidget* pages[] = { GTK_WIDGET(page->gobj()), GTK_WIDGET(systemInfo.gobj()) };
    const std::string settingsIcon
        = terminal.root.path("/usr/share/dorovozez/pixmaps/config_icon_settings.xpm");
    const std::string infoIcon
        = terminal.root.path("/usr/share/dorovozez/pixmaps/config_icon_systeminfo.xpm");
    const char* icons[] = { settingsIcon.c_str(), infoIcon.c_str() };
    GdkDrawable* drawables[] = { nullptr, nullptr };
    QelK::QelNoteBookMM notebook(&context, pages, icons, drawables, 2, 7, 624, 64);
    GdkPixmap* panel = context.create_pixmap(
        terminal.root.path("/usr/share/dorovozez/notebook_providepixmap.xpm"));
    // The panel pixmap must load from the sandbox before it is handed to the notebook.
    ASSERT_NE(panel, nullptr);
    notebook.providePixmap(panel, 12, 52);
    frame.put(notebook, 108, 0);
    main.add(frame);
    // The main window is the parent, so the numpad and questions open over it.
    page->setParentWindow(&main);
    main.show_all();
    ASSERT_TRUE(runMainLoopUntil([&] { return page->is_mapped(); }));
    settle(200);

    // Captions are white on the dark panel, and the page keeps inside it.
    EXPECT_GT(brightPixels(page->getSaWidget(0), 0, 0, 200, 48), 20);
    EXPECT_GT(brightPixels(page->getCanTerm(), 0, 0, 300, 48), 20);
    EXPECT_GT(brightPixels(page->getEnableEcu(), 0, 0, 300, 48), 20);
    const Gtk::Allocation area = notebook.get_page_area().get_allocation();
    const Gtk::Allocation clear = page->getClearPools().get_allocation();
    // The object-pool row must end inside the notebook's page area, both to the right and at the
    // bottom.
    EXPECT_LE(clear.get_x() + clear.get_width(), area.get_x() + area.get_width());
    EXPECT_LE(clear.get_y() + clear.get_height(), area.get_y() + area.get_height());

    // Screenshots go to DOROVOZEZ_SCREENSHOT_DIR when it is set, and otherwise into the sandbox
    // root.
    const char* keep = std::getenv("DOROVOZEZ_SCREENSHOT_DIR");
    const std::string directory = keep != nullptr ? std::string(keep) : terminal.root.root();
    g_mkdir_with_parents(directory.c_str(), 0755);
    EXPECT_TRUE(testing_harness::captureWindow(main, directory + "/terminal-page.png"));

    // Typing "12" and then, after the pictures, "0" enters 120, which is saved and raises the
    // restart question.
    openNumpad(page->getSaWidget(0));
    type("12");
    settle(100);
    EXPECT_TRUE(testing_harness::captureWindow(numpad(), directory + "/terminal-numpad.png"));
    EXPECT_TRUE(testing_harness::captureWindow(main, directory + "/terminal-page-numpad.png"));
    type("0");
    clickWidget(numpad().get_key(QelNumpadMM::KeyOk));
    ASSERT_TRUE(runMainLoopUntil([this] { return page->getRestartBox().is_mapped(); }));
    settle(100);
    EXPECT_TRUE(
        testing_harness::captureWindow(page->getRestartBox(), directory + "/terminal-restart.png"));
    // Refuses the restart so the page is free for the object-pool question.
    clickWidget(*page->getRestartBox().get_button(0));

    clickWidget(page->getClearPools().getOkButton());
    ASSERT_TRUE(
        runMainLoopUntil([this] { return page->getClearPools().getConfirmBox().is_mapped(); }));
    settle(100);
    EXPECT_TRUE(testing_harness::captureWindow(
        page->getClearPools().getConfirmBox(), directory + "/terminal-delete-pools.png"));
    page->hideDialogs();

    // Switches to the system information page for the last picture.
    notebook.set_current(1);
    settle(200);
    EXPECT_TRUE(testing_harness::captureWindow(main, directory + "/terminal-systeminfo.png"));
    // Takes the notebook out of the window tree and destroys the page while the notebook and
    // systemInfo still exist. page is then null, so TearDown skips its own removal.
    main.remove();
    frame.remove(notebook);
    page.reset();
}

// The whole way in a program of its own: the operator enters 120 as UT0 SA
// on the numpad and agrees to the restart, which under the sandbox root
// ends the program with its message instead of restarting the host.
TEST(SettingsPageProgram, AgreedRestartEndsTheProgramWithItsMessage)
{
    // The sandbox exists before the host starts, and its files are read below to see what the host
    // saved.
    TerminalSandbox terminal;
    testing_harness::ChildProcess host({ TERMINAL_PAGE_HOST });
    // Waits for the host's window by its title; 0 means it never appeared, and the host's output
    // is printed to show why.
    const unsigned long pageWindow = testing_harness::waitForMappedWindow("terminal-page");
    ASSERT_NE(pageWindow, 0u) << host.output();
    // The UT0 SA entry: row at (10, 200), entry 385 pixels in, 100 x 48.
    testing_harness::clickWindowAt(pageWindow, 10 + 385 + 50, 200 + 24);
    const unsigned long numpadWindow = testing_harness::waitForMappedWindow("dorovozez_numpad");
    ASSERT_NE(numpadWindow, 0u) << host.output();
    // Clicks the keys 1, 2, 0 and then OK, each at the centre of its square.
    for (QelNumpadMM::Key key :
        { QelNumpadMM::Key1, QelNumpadMM::Key2, QelNumpadMM::Key0, QelNumpadMM::KeyOk }) {
        int x = 0, y = 0;
        QelNumpadMM::key_position(key, x, y);
        testing_harness::clickWindowAt(
            numpadWindow, x + QelNumpadMM::KeySize / 2, y + QelNumpadMM::KeySize / 2);
    }
    const unsigned long question = testing_harness::waitForMappedWindow("messageboxRestart");
    ASSERT_NE(question, 0u) << host.output();
    EXPECT_EQ(terminal.setting("ut1", "VTAddr"), "120");
    // The backup keeps the earlier 38 while the file holds the new 120.
    EXPECT_EQ(terminal.backupSetting("ut1", "VTAddr"), "38");

    // Consent: the tick, bottom right of the 350 x 250 question.
    testing_harness::clickWindowAt(question, 350 - 12 - 36, 250 - 12 - 36);
    // wait(10000) bounds the wait for the host to end. A zero exit status and the restart message
    // in its output show that the consent reached the page.
    EXPECT_EQ(host.wait(10000), 0) << host.output();
    EXPECT_NE(host.output().find("System restart requested"), std::string::npos) << host.output();
}
