/*
 * Drives the units page on a real X server with clicks and checks its twelve lists against two
 * files: the libconfig settings file under HOME and the profile file. A choice rewrites the
 * settings file at once and keeps the previous contents in a ".backup" file; a profile choice
 * writes the profile word and eight unit keys. The UnitsPage fixture points HOME at /home/root and
 * fills a sandbox root. Files are written before buildPage, which creates the images, a VtConfig
 * store and the page inside a window at the screen's origin. Further tests cover files changed by
 * another process, unreadable and unwritable files, popup positions and the pixels on screen.
 */
#include "regional/SettingsUnitsGUI.h"
#include "regional/UnitListPixmaps.h"

#include "harness/ChildProcess.h"
#include "harness/MainLoop.h"
#include "harness/SandboxRoot.h"
#include "harness/ScreenPixels.h"
#include "harness/Screenshot.h"
#include "harness/XInput.h"
#include "vtconfig/VtConfig.h"

#include <gtest/gtest.h>
#include <gtkmm/fixed.h>
#include <gtkmm/window.h>
#include <libconfig.h++>
#include <qeltoolkit/QelGeneralMM.h>
#include <qeltoolkit/QelMessageBoxMM.h>
#include <qeltoolkit/QelNoteBookMM.h>

#include <glib/gstdio.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using dorovozez::ListWidget;
using dorovozez::SettingsUnitsGUI;

namespace {

// Both paths are given as seen by the terminal; sandbox.path maps them into the sandbox root.
const char* const settingsPath = "/home/root/.vqel/vt.config";
const char* const profilePath = "/usr/share/dorovozez/files/profile_file";

using Values = std::map<std::string, std::string>;

// A settings file as the VT application writes it.
std::string settingsText(const Values& changes)
{
    // The factory values, overlaid by changes. Because std::map keeps its keys sorted, the lines
    // come out in alphabetical key order, for example DecPoint = ","; for the change { "DecPoint",
    // "," }.
    Values values { { "Language", "en" }, { "DecPoint", "." }, { "TimeFormat", "24" },
        { "DateFormat", "DDMMYYYY" }, { "DistUnit", "Metric" }, { "AreaUnit", "Metric" },
        { "VolUnit", "Metric" }, { "MassUnit", "Metric" }, { "TempUnit", "Metric" },
        { "PressUnit", "Metric" }, { "ForceUnit", "Metric" }, { "UnitSyst", "Metric" },
        { "AuxMode", "Enabled" } };
    for (const auto& change : changes)
        values[change.first] = change.second;
    std::string text;
    for (const auto& value : values)
        text += value.first + " = \"" + value.second + "\";\n";
    // Two groups follow the string keys; readSettings keeps only root strings, so ut1 and ut2
    // never appear in the compared Values.
    return text + "ut1 : { VTAddr = \"38\"; VTFuncInst = \"0\"; SendTime = \"true\"; };\n"
        + "ut2 : { VTAddr = \"39\"; VTFuncInst = \"1\"; SendTime = \"false\"; };\n";
}

// Runs the main loop until `text` has been printed on standard output (or
// for at most timeoutMs) and returns what was printed.
std::string runMainLoopUntilPrinted(const std::string& text, int timeoutMs = 10000)
{
    // g_get_monotonic_time counts microseconds, so the default 10000 ms gives a deadline
    // 10,000,000 later.
    const gint64 deadline = g_get_monotonic_time() + gint64(timeoutMs) * 1000;
    std::string printed;
    // Output is captured in 50 ms slices and appended, so text printed in any slice is kept; the
    // loop ends as soon as the text appears or the deadline passes.
    while (printed.find(text) == std::string::npos && g_get_monotonic_time() < deadline) {
        testing::internal::CaptureStdout();
        testing_harness::runMainLoopFor(50);
        printed += testing::internal::GetCapturedStdout();
    }
    return printed;
}

// The root settings of a settings file, read with libconfig itself.
Values readSettings(const std::string& realPath)
{
    libconfig::Config config;
    // libconfig++ throws on a read or parse error, so a test that reads a broken settings file
    // fails with that exception.
    config.readFile(realPath.c_str());
    Values values;
    const libconfig::Setting& root = config.getRoot();
    // Only top-level string settings are collected; groups such as ut1 and ut2 are skipped.
    for (int i = 0; i < root.getLength(); ++i) {
        if (root[i].getType() == libconfig::Setting::TypeString)
            values[root[i].getName()] = static_cast<const char*>(root[i]);
    }
    return values;
}

std::vector<QelK::QelMessageBoxMM*> visibleMessageBoxes()
{
    std::vector<QelK::QelMessageBoxMM*> boxes;
    // Every toplevel window is checked, and only the visible ones that are message boxes are kept.
    for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
        auto* box = dynamic_cast<QelK::QelMessageBoxMM*>(window);
        if (box != nullptr && box->get_visible())
            boxes.push_back(box);
    }
    return boxes;
}

using testing_harness::settle;

// The colour of a row showing its current choice, in the 0xRRGGBB form pixelAt returns.
constexpr unsigned Amber = 0xFFB000;

// Settles pending drawing first, then reads the rectangle at (x, y) of the widget from the root
// window. The caller unrefs the result; null means the grab failed.
GdkPixbuf* grabScreen(Gtk::Widget& widget, int x, int y, int width, int height)
{
    settle();
    int sx = 0, sy = 0;
    testing_harness::widgetToScreen(widget, x, y, sx, sy);
    return gdk_pixbuf_get_from_drawable(
        nullptr, gdk_get_default_root_window(), nullptr, sx, sy, 0, 0, width, height);
}

unsigned pixelAt(GdkPixbuf* pixbuf, int x, int y)
{
    // The offset is y times the rowstride plus x times the channel count. For example, with a
    // rowstride of 192 and 4 channels, pixel (2, 1) starts at byte 200. Only the first three bytes
    // (RGB) are used.
    const guchar* p = gdk_pixbuf_get_pixels(pixbuf) + y * gdk_pixbuf_get_rowstride(pixbuf)
        + x * gdk_pixbuf_get_n_channels(pixbuf);
    return (unsigned(p[0]) << 16) | (unsigned(p[1]) << 8) | unsigned(p[2]);
}

// The colour (0xRRGGBB) the screen shows at (x, y) of the widget.
unsigned screenPixel(Gtk::Widget& widget, int x, int y)
{
    GdkPixbuf* pixbuf = grabScreen(widget, x, y, 1, 1);
    if (pixbuf == nullptr)
        return 0xFFFFFFFFu;
    const unsigned rgb = pixelAt(pixbuf, 0, 0);
    g_object_unref(pixbuf);
    return rgb;
}

// The first column of a rectangle that shows a nearly white pixel (text on
// the dark page), counted from x; -1 when there is none.
int firstBrightColumn(Gtk::Widget& widget, int x, int y, int width, int height)
{
    GdkPixbuf* pixbuf = grabScreen(widget, x, y, width, height);
    if (pixbuf == nullptr)
        return -1;
    int first = -1;
    // The outer loop stops at the first column holding a pixel whose three channels all exceed
    // 0xE0. 0xF0F0F0 counts, while Amber does not because its blue channel is 0x00.
    for (int column = 0; column < width && first < 0; ++column) {
        for (int row = 0; row < height; ++row) {
            const unsigned rgb = pixelAt(pixbuf, column, row);
            if (((rgb >> 16) & 0xFF) > 0xE0 && ((rgb >> 8) & 0xFF) > 0xE0 && (rgb & 0xFF) > 0xE0)
                first = column;
        }
    }
    g_object_unref(pixbuf);
    return first;
}

} // namespace

// A terminal with the shipped images, a settings file and a profile file,
// and the units page in a window at the screen's origin.
class UnitsPage : public testing::Test {
protected:
    // HOME is saved and then overwritten, so the page looks for its settings under /home/root;
    // TearDown puts the old value back.
    void SetUp() override
    {
        const char* home = std::getenv("HOME");
        hadHome = home != nullptr;
        savedHome = home ? home : "";
        setenv("HOME", "/home/root", 1);
        sandbox.installData();
        sandbox.installTerminalFiles();
        // The window sits at the screen's origin with a fixed size, so the screen positions
        // checked later do not depend on the window manager.
        window.move(0, 0);
        window.set_default_size(720, 736);
        window.add(layout);
    }

    void TearDown() override
    {
        // The page is destroyed before the store because it was handed store.get() and does not
        // own the store.
        page.reset();
        store.reset();
        // HOME is restored when it was set before, and removed otherwise.
        if (hadHome)
            setenv("HOME", savedHome.c_str(), 1);
        else
            unsetenv("HOME");
    }

    void writeSettings(const Values& changes)
    {
        sandbox.writeFile(settingsPath, settingsText(changes));
    }
    Values settings() const { return readSettings(sandbox.path(settingsPath)); }
    // The backup sits next to the settings file with ".backup" appended.
    Values backup() const { return readSettings(sandbox.path(settingsPath) + ".backup"); }

    void buildPage(bool newUnitScreen = true)
    {
        // Each build creates images for the chosen screen mode and asserts that none of the image
        // files are missing.
        pixmaps = std::make_unique<dorovozez::UnitListPixmaps>(&context, newUnitScreen);
        ASSERT_EQ(pixmaps->missingCount(), 0);
        store = std::make_unique<VTCONF::VtConfig>();
        page = std::make_unique<SettingsUnitsGUI>(&context, pixmaps->systemImages.data(),
            pixmaps->systemSelectedImages.data(), pixmaps->decimalImages.data(),
            pixmaps->decimalSelectedImages.data(), pixmaps->timeImages.data(),
            pixmaps->timeSelectedImages.data(), pixmaps->dateImages.data(),
            pixmaps->dateSelectedImages.data(), store.get(), newUnitScreen);
        // Both signals are recorded so tests can check which choices were announced and with what
        // index.
        page->dateFormatSignal.connect([this](int code) { dateSignals.push_back(code); });
        page->timeFormatSignal.connect([this](int code) { timeSignals.push_back(code); });
        layout.put(*page, 100, 20);
        page->setParentWindow(&window);
        window.show_all();
        // Waits until the window is mapped and then settles, so the following clicks land on
        // widgets that are already drawn.
        ASSERT_TRUE(testing_harness::runMainLoopUntil([this] { return window.is_mapped(); }));
        settle(100);
    }

    ListWidget& list(SettingsUnitsGUI::UnitList which) { return page->getList(which); }

    // The operator's two taps: open the list, tap the row of the choice.
    void choose(SettingsUnitsGUI::UnitList which, int index)
    {
        // The first tap at (75, 24) on the row opens the popup. Each list row is 48 pixels high,
        // so the second tap at index * 48 + 24 hits the middle of a row; index 4 gives y = 216.
        // The popup must be closed afterwards.
        ListWidget& chosen = list(which);
        testing_harness::clickWidgetAt(chosen.getRowArea(), 75, 24);
        ASSERT_TRUE(testing_harness::runMainLoopUntil(
            [&chosen] { return chosen.getListArea().is_mapped(); }));
        settle();
        testing_harness::clickWidgetAt(chosen.getListArea(), 75, index * 48 + 24);
        ASSERT_FALSE(chosen.isPopupShown());
    }

    std::vector<int> selections() const
    {
        std::vector<int> indices;
        // Entries follow the UnitList order given in the comment above the expected values of the
        // first test.
        for (int i = 0; i < SettingsUnitsGUI::UnitListCount; ++i)
            indices.push_back(page->getList(SettingsUnitsGUI::UnitList(i)).getSelectedIndex());
        return indices;
    }

    testing_harness::SandboxRoot sandbox;
    bool hadHome = false;
    std::string savedHome;
    QelK::QelGeneralMM context { false, false };
    Gtk::Window window;
    Gtk::Fixed layout;
    std::unique_ptr<dorovozez::UnitListPixmaps> pixmaps;
    std::unique_ptr<VTCONF::VtConfig> store;
    std::unique_ptr<SettingsUnitsGUI> page;
    std::vector<int> dateSignals;
    std::vector<int> timeSignals;
};

TEST_F(UnitsPage, ListsShowTheStoredValuesAndTheProfile)
{
    writeSettings({ { "DistUnit", "Imperial" }, { "VolUnit", "US" }, { "MassUnit", "Imperial" },
        { "UnitSyst", "US" }, { "TimeFormat", "12" }, { "DateFormat", "MMDDYYYY" },
        { "DecPoint", "," } });
    sandbox.writeFile(profilePath, "US");
    buildPage();
    // Profile, distance, area, volume, mass, temperature, pressure, force,
    // system, time, date, decimal.
    EXPECT_EQ(selections(), (std::vector<int> { 2, 1, 0, 2, 1, 0, 0, 0, 2, 1, 3, 0 }));
    EXPECT_EQ(page->getTimeFormat(), 1);
    EXPECT_EQ(page->getDateFormat(), 3);
}

struct Choice {
    const char* name;
    SettingsUnitsGUI::UnitList list;
    int index;
    const char* key;
    const char* stored;
    // When this is set, the test writes it to the file before building the page.
    const char* storedBefore = nullptr; // the key's value in the file first; null: factory
};

// Names each parameter in failure messages and test names by its name field.
void PrintTo(const Choice& choice, std::ostream* out) { *out << choice.name; }

class UnitsPageChoice : public UnitsPage, public testing::WithParamInterface<Choice> { };

TEST_P(UnitsPageChoice, ChoiceIsSavedAtOnceWithPreviousFileAsBackup)
{
    const Choice choice = GetParam();
    if (choice.storedBefore != nullptr)
        writeSettings({ { choice.key, choice.storedBefore } });
    buildPage();
    const Values before = settings();
    // If the file already held the chosen value, the later comparison would pass even without any
    // save.
    ASSERT_NE(before.at(choice.key), choice.stored) << "the choice must change the file";

    choose(choice.list, choice.index);

    // Read straight after the tap: the file changed in the tap's handler.
    const Values after = settings();
    // Only the chosen key may change; every other string setting must read back as it was.
    Values expected = before;
    expected[choice.key] = choice.stored;
    EXPECT_EQ(after, expected);
    // The backup holds the whole file exactly as it was before the tap.
    EXPECT_EQ(backup(), before);
    EXPECT_EQ(list(choice.list).getSelectedIndex(), choice.index);

    // Only the time and date lists announce a choice, once each, with the chosen index.
    const bool time = choice.list == SettingsUnitsGUI::TimeFormatList;
    const bool date = choice.list == SettingsUnitsGUI::DateFormatList;
    EXPECT_EQ(timeSignals, time ? std::vector<int> { choice.index } : std::vector<int> {});
    EXPECT_EQ(dateSignals, date ? std::vector<int> { choice.index } : std::vector<int> {});

    // The page's own save comes back through the file watch; the lists
    // stay as chosen.
    testing_harness::runMainLoopFor(300);
    EXPECT_EQ(list(choice.list).getSelectedIndex(), choice.index);
}

// In the unit lists, Metric is 0, Imperial 1 and US 2. The date indices 4, 5 and 1 store YYYYMMDD,
// YYYYDDMM and DDYYYYMM. DecimalPoint first writes "," so that choosing "." changes the file.
INSTANTIATE_TEST_SUITE_P(Lists, UnitsPageChoice,
    testing::Values(
        Choice { "DistanceImperial", SettingsUnitsGUI::DistanceList, 1, "DistUnit", "Imperial" },
        Choice { "AreaImperial", SettingsUnitsGUI::AreaList, 1, "AreaUnit", "Imperial" },
        Choice { "VolumeUS", SettingsUnitsGUI::VolumeList, 2, "VolUnit", "US" },
        Choice { "MassUS", SettingsUnitsGUI::MassList, 2, "MassUnit", "US" },
        Choice {
            "TemperatureImperial", SettingsUnitsGUI::TemperatureList, 1, "TempUnit", "Imperial" },
        Choice { "PressureImperial", SettingsUnitsGUI::PressureList, 1, "PressUnit", "Imperial" },
        Choice { "ForceImperial", SettingsUnitsGUI::ForceList, 1, "ForceUnit", "Imperial" },
        Choice { "SystemUS", SettingsUnitsGUI::SystemList, 2, "UnitSyst", "US" },
        Choice { "TwelveHours", SettingsUnitsGUI::TimeFormatList, 1, "TimeFormat", "12" },
        Choice { "DateYYYYMMDD", SettingsUnitsGUI::DateFormatList, 4, "DateFormat", "YYYYMMDD" },
        Choice { "DateYYYYDDMM", SettingsUnitsGUI::DateFormatList, 5, "DateFormat", "YYYYDDMM" },
        Choice { "DateDDYYYYMM", SettingsUnitsGUI::DateFormatList, 1, "DateFormat", "DDYYYYMM" },
        Choice { "DecimalComma", SettingsUnitsGUI::DecimalList, 0, "DecPoint", "," },
        Choice { "DecimalPoint", SettingsUnitsGUI::DecimalList, 1, "DecPoint", ".", "," }),
    [](const testing::TestParamInfo<Choice>& info) { return std::string(info.param.name); });

// The factory value is already "24", so this case starts from "12" to make choosing row 0 change
// the file.
TEST_F(UnitsPage, TwentyFourHoursAfterTwelveStoresTwentyFour)
{
    writeSettings({ { "TimeFormat", "12" } });
    buildPage();
    ASSERT_EQ(list(SettingsUnitsGUI::TimeFormatList).getSelectedIndex(), 1);
    choose(SettingsUnitsGUI::TimeFormatList, 0);
    EXPECT_EQ(settings()["TimeFormat"], "24");
    EXPECT_EQ(backup()["TimeFormat"], "12");
    EXPECT_EQ(timeSignals, std::vector<int> { 0 });
}

struct Profile {
    const char* word;
    int index;
    Values units;
};

void PrintTo(const Profile& profile, std::ostream* out) { *out << profile.word; }

class UnitsPageProfile : public UnitsPage, public testing::WithParamInterface<Profile> { };

TEST_P(UnitsPageProfile, ChoosingProfileWritesProfileFileAndTheEightUnitKeys)
{
    const Profile profile = GetParam();
    // Units of no profile at all, so each profile changes something.
    writeSettings({ { "DistUnit", "US" }, { "AreaUnit", "Metric" }, { "VolUnit", "Imperial" },
        { "MassUnit", "Metric" }, { "TempUnit", "US" }, { "PressUnit", "Imperial" },
        { "ForceUnit", "Metric" }, { "UnitSyst", "Imperial" }, { "DateFormat", "MMYYYYDD" },
        { "TimeFormat", "12" }, { "DecPoint", "," } });
    // The profile file starts as the number 1, which reads as Imperial, as the profile-file cases
    // below show.
    sandbox.writeFile(profilePath, "1\n");
    buildPage();
    const Values before = settings();

    choose(SettingsUnitsGUI::ProfileList, profile.index);

    // After a choice, the profile file holds the profile's word, not its number.
    EXPECT_EQ(sandbox.readFile(profilePath), profile.word);
    Values expected = before;
    for (const auto& unit : profile.units)
        expected[unit.first] = unit.second;
    EXPECT_EQ(settings(), expected);
    EXPECT_EQ(backup(), before);
    // A profile choice changes no time or date setting, so it sends neither signal.
    EXPECT_TRUE(timeSignals.empty());
    EXPECT_TRUE(dateSignals.empty());

    // The unit lists show the profile's units at once.
    const std::map<std::string, int> code { { "Metric", 0 }, { "Imperial", 1 }, { "US", 2 } };
    const int distance = code.at(profile.units.at("DistUnit"));
    const int volume = code.at(profile.units.at("VolUnit"));
    const int system = code.at(profile.units.at("UnitSyst"));
    EXPECT_EQ(selections(),
        (std::vector<int> { profile.index, distance, distance, volume, volume, distance, distance,
            distance, system, 1, 2, 0 }));
}

INSTANTIATE_TEST_SUITE_P(Profiles, UnitsPageProfile,
    testing::Values(
        Profile { "Metric", 0,
            { { "DistUnit", "Metric" }, { "AreaUnit", "Metric" }, { "VolUnit", "Metric" },
                { "MassUnit", "Metric" }, { "TempUnit", "Metric" }, { "PressUnit", "Metric" },
                { "ForceUnit", "Metric" }, { "UnitSyst", "Metric" } } },
        Profile { "Imperial", 1,
            { { "DistUnit", "Imperial" }, { "AreaUnit", "Imperial" }, { "VolUnit", "Imperial" },
                { "MassUnit", "Imperial" }, { "TempUnit", "Imperial" }, { "PressUnit", "Imperial" },
                { "ForceUnit", "Imperial" }, { "UnitSyst", "Imperial" } } },
        Profile { "US", 2,
            { { "DistUnit", "Imperial" }, { "AreaUnit", "Imperial" }, { "VolUnit", "US" },
                { "MassUnit", "US" }, { "TempUnit", "Imperial" }, { "PressUnit", "Imperial" },
                { "ForceUnit", "Imperial" }, { "UnitSyst", "US" } } }),
    [](const testing::TestParamInfo<Profile>& info) { return std::string(info.param.word); });

TEST_F(UnitsPage, UnknownProfileWordChangesNoSetting)
{
    buildPage();
    const std::string before = sandbox.readFile(settingsPath);
    // An unknown word leaves the settings file byte for byte as it was and creates no backup.
    page->setProfile("Nautical");
    EXPECT_EQ(sandbox.readFile(settingsPath), before);
    EXPECT_FALSE(sandbox.exists(std::string(settingsPath) + ".backup"));
}

struct ProfileFile {
    const char* name;
    bool present;
    const char* content;
    const char* word;
    int index;
};

void PrintTo(const ProfileFile& file, std::ostream* out) { *out << file.name; }

class UnitsPageProfileFile : public UnitsPage, public testing::WithParamInterface<ProfileFile> { };

TEST_P(UnitsPageProfileFile, ProfileListShowsTheProfileFile)
{
    const ProfileFile file = GetParam();
    // When the file is not present, it is deleted, so the page starts with no profile file at all.
    if (file.present)
        sandbox.writeFile(profilePath, file.content);
    else
        g_unlink(sandbox.path(profilePath).c_str());
    buildPage();
    EXPECT_EQ(page->readProfile(), file.word);
    EXPECT_EQ(list(SettingsUnitsGUI::ProfileList).getSelectedIndex(), file.index);
}

// The number forms and the words both work, newlines inside the content are ignored ("U\nS\n"
// reads as US), and a missing file reads as Metric at index 0.
INSTANTIATE_TEST_SUITE_P(Files, UnitsPageProfileFile,
    testing::Values(ProfileFile { "NumberTwoWithNewline", true, "2\n", "US", 2 },
        ProfileFile { "NumberOne", true, "1", "Imperial", 1 },
        ProfileFile { "NumberZero", true, "0\n", "Metric", 0 },
        ProfileFile { "WordImperial", true, "Imperial", "Imperial", 1 },
        ProfileFile { "WordUSWithNewlines", true, "U\nS\n", "US", 2 },
        ProfileFile { "Missing", false, "", "Metric", 0 }),
    [](const testing::TestParamInfo<ProfileFile>& info) { return std::string(info.param.name); });

struct Writer {
    const char* name;
    const char* script; // $1 the settings file, $2 a file with the new contents
};

void PrintTo(const Writer& writer, std::ostream* out) { *out << writer.name; }

class UnitsPageWriter : public UnitsPage, public testing::WithParamInterface<Writer> { };

TEST_P(UnitsPageWriter, ListsFollowAnotherProgram)
{
    buildPage();
    ASSERT_EQ(list(SettingsUnitsGUI::DistanceList).getSelectedIndex(), 0);
    // The new contents are prepared outside the watched settings path.
    const std::string next = sandbox.root() + "/next.config";
    {
        std::ofstream out(next);
        out << settingsText({ { "DistUnit", "Imperial" }, { "MassUnit", "US" },
            { "DateFormat", "YYYYMMDD" }, { "TimeFormat", "12" }, { "DecPoint", "," } });
    }

    // With sh -c, "writer" becomes $0, so the settings path is $1 and the new file is $2, as each
    // script expects.
    testing_harness::ChildProcess writer(
        { "sh", "-c", GetParam().script, "writer", sandbox.path(settingsPath), next });
    ASSERT_EQ(writer.wait(), 0) << writer.output();

    // Distance Imperial 1, mass US 2, time "12" 1, date YYYYMMDD 4 and decimal "," 0; the profile
    // and every other list stay at 0.
    const std::vector<int> expected { 0, 1, 0, 0, 2, 0, 0, 0, 0, 1, 4, 0 };
    // The lists change only once the page has noticed the write, so the main loop runs for up to
    // 10 s until they match.
    EXPECT_TRUE(testing_harness::runMainLoopUntil([&] { return selections() == expected; }, 10000))
        << "the lists still show " << testing::PrintToString(selections());
    EXPECT_EQ(page->getDateFormat(), 4);
    EXPECT_TRUE(dateSignals.empty()) << "only the operator's choices are announced";
}

// The three writers cover truncating and rewriting the same file, renaming a new file over it, and
// sed -i, which also puts a new file in place.
INSTANTIATE_TEST_SUITE_P(Writers, UnitsPageWriter,
    testing::Values(Writer { "RewritesInPlace", "cat \"$2\" > \"$1\"" },
        Writer { "RenamesIntoPlace", "cp \"$2\" \"$1.new\" && mv \"$1.new\" \"$1\"" },
        Writer { "EditsWithSed",
            "sed -i -e 's/^DistUnit = .*/DistUnit = \"Imperial\";/'"
            " -e 's/^MassUnit = .*/MassUnit = \"US\";/'"
            " -e 's/^DateFormat = .*/DateFormat = \"YYYYMMDD\";/'"
            " -e 's/^TimeFormat = .*/TimeFormat = \"12\";/'"
            " -e 's/^DecPoint = .*/DecPoint = \",\";/' \"$1\"" }),
    [](const testing::TestParamInfo<Writer>& info) { return std::string(info.param.name); });

TEST_F(UnitsPage, TwoChoiceListKeepsItsChoiceWhenFileSaysUS)
{
    writeSettings({ { "DistUnit", "Imperial" } });
    buildPage();
    // The distance list starts at Imperial (1). When the file says US, it must stay there while
    // the volume list moves to US.
    ASSERT_EQ(list(SettingsUnitsGUI::DistanceList).getSelectedIndex(), 1);

    // Standard error is captured and discarded while the page reloads the file.
    testing::internal::CaptureStderr();
    writeSettings({ { "DistUnit", "US" }, { "VolUnit", "US" } });
    // The volume list reaching US (2) shows the new file has been read, so the distance list is
    // checked only after that.
    const bool followed = testing_harness::runMainLoopUntil(
        [&] { return list(SettingsUnitsGUI::VolumeList).getSelectedIndex() == 2; }, 10000);
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(followed);
    EXPECT_EQ(list(SettingsUnitsGUI::DistanceList).getSelectedIndex(), 1);
}

TEST_F(UnitsPage, UnreadableFileLeavesListsAsTheyWere)
{
    writeSettings({ { "DateFormat", "MMDDYYYY" } });
    buildPage();
    const std::vector<int> shown = selections();

    // The value changes, but the file is not valid libconfig, so the read must fail and the lists
    // must keep what they showed.
    sandbox.writeFile(settingsPath, "DateFormat = \"YYYYMMDD\"\nthis is not libconfig {");
    // The watch reports the change and the page reads the file.
    EXPECT_NE(runMainLoopUntilPrinted("Config parse error").find("Config parse error"),
        std::string::npos);
    EXPECT_EQ(selections(), shown);
}

TEST_F(UnitsPage, FailedSaveIsShownToOperatorAndProgramGoesOn)
{
    buildPage();
    const std::string before = sandbox.readFile(settingsPath);
    // A directory where the temporary file must go: the write fails.
    const std::string blocker = sandbox.path(settingsPath) + ".tmp";
    // g_mkdir returns 0 on success; if the directory was not created, the write would not fail and
    // the test would prove nothing.
    ASSERT_EQ(g_mkdir(blocker.c_str(), 0755), 0);

    testing::internal::CaptureStderr();
    choose(SettingsUnitsGUI::DateFormatList, 4);
    const std::string errors = testing::internal::GetCapturedStderr();
    // Both messages must appear on standard error during the failing tap.
    EXPECT_NE(errors.find("I/O error while writing config file."), std::string::npos) << errors;
    EXPECT_NE(errors.find("not saved"), std::string::npos) << errors;

    EXPECT_EQ(sandbox.readFile(settingsPath), before);
    EXPECT_TRUE(dateSignals.empty()) << "the clock must not show a format that was not stored";
    // Index 0 is the factory DDMMYYYY still in the file.
    EXPECT_EQ(list(SettingsUnitsGUI::DateFormatList).getSelectedIndex(), 0)
        << "the list shows what the file holds";
    const std::vector<QelK::QelMessageBoxMM*> boxes = visibleMessageBoxes();
    // Exactly one message box must be open. The test waits until it is mapped and settled before
    // tapping its first button, which must close it.
    ASSERT_EQ(boxes.size(), 1u);
    ASSERT_TRUE(testing_harness::runMainLoopUntil([&] { return boxes[0]->is_mapped(); }));
    settle(100);
    testing_harness::clickWidget(*boxes[0]->get_button(0));
    EXPECT_TRUE(visibleMessageBoxes().empty());

    // Once the disk takes writes again, so does the page.
    ASSERT_EQ(g_rmdir(blocker.c_str()), 0);
    choose(SettingsUnitsGUI::DateFormatList, 4);
    EXPECT_EQ(settings()["DateFormat"], "YYYYMMDD");
    EXPECT_EQ(dateSignals, std::vector<int> { 4 });
    EXPECT_TRUE(visibleMessageBoxes().empty());
}

TEST_F(UnitsPage, HideListsClosesOpenListWithoutChoosing)
{
    buildPage();
    ListWidget& date = list(SettingsUnitsGUI::DateFormatList);
    // Opens the date popup without choosing a row, then closes it from the page.
    testing_harness::clickWidgetAt(date.getRowArea(), 75, 24);
    ASSERT_TRUE(testing_harness::runMainLoopUntil([&] { return date.getListArea().is_mapped(); }));

    page->hideLists();
    settle();
    EXPECT_FALSE(date.isPopupShown());
    EXPECT_EQ(date.getSelectedIndex(), 0);
    EXPECT_TRUE(dateSignals.empty());
    // After hideLists, the caption of the closed list is back at normal font weight.
    EXPECT_EQ(date.getCaption().get_style()->get_font().get_weight(), Pango::WEIGHT_NORMAL);
}

TEST_F(UnitsPage, ListsOpenAtTheirPlacesOverTheWindow)
{
    buildPage();
    // The rows are mostly 53 pixels apart, with 77-pixel steps before the distance and time rows.
    // Most popups open 12 pixels below their row; the date popup opens at 356, above its row.
    const int popupY[] = { 22, 99, 152, 205, 258, 311, 364, 417, 470, 547, 356, 603 };
    const int rowY[] = { 10, 87, 140, 193, 246, 299, 352, 405, 458, 535, 588, 641 };
    int windowX = 0, windowY = 0;
    // The window's origin on screen, read from its GDK window, is the reference for every popup
    // position.
    gdk_window_get_origin(GTK_WIDGET(window.gobj())->window, &windowX, &windowY);
    for (int i = 0; i < SettingsUnitsGUI::UnitListCount; ++i) {
        ListWidget& shown = list(SettingsUnitsGUI::UnitList(i));
        const Gtk::Allocation place = shown.get_allocation();
        // Every list is placed 25 pixels left of the page and at its own height from the page's
        // top.
        EXPECT_EQ(place.get_x() - page->get_allocation().get_x(), -25) << "list " << i;
        EXPECT_EQ(place.get_y() - page->get_allocation().get_y(), rowY[i]) << "list " << i;

        testing_harness::clickWidgetAt(shown.getRowArea(), 75, 24);
        ASSERT_TRUE(
            testing_harness::runMainLoopUntil([&] { return shown.getListArea().is_mapped(); }));
        int x = 0, y = 0;
        gdk_window_get_origin(GTK_WIDGET(shown.getPopup().gobj())->window, &x, &y);
        // Every popup opens 416 pixels right of the window's origin.
        EXPECT_EQ(x - windowX, 416) << "list " << i;
        EXPECT_EQ(y - windowY, popupY[i]) << "list " << i;
        // Each popup is closed before the next list is opened.
        page->hideLists();
        settle(30);
    }
}

struct CaptionMode {
    const char* name;
    bool newUnitScreen;
};

void PrintTo(const CaptionMode& mode, std::ostream* out) { *out << mode.name; }

class UnitsPageCaptions : public UnitsPage, public testing::WithParamInterface<CaptionMode> { };

TEST_P(UnitsPageCaptions, CaptionsAreIconsOnTheNewUnitScreenElseTexts)
{
    const bool icons = GetParam().newUnitScreen;
    buildPage(icons);
    // The captions follow the UnitList order.
    const char* const texts[] = { "Unit Profile", "Dist Unit", "Area Unit", "Vol Unit", "Mass Unit",
        "Temp Unit", "Press Unit", "Force Unit", "System Unit", "Time Format", "Date Format",
        "Dec Point" };
    for (int i = 0; i < SettingsUnitsGUI::UnitListCount; ++i) {
        ListWidget& shown = list(SettingsUnitsGUI::UnitList(i));
        EXPECT_EQ(shown.isIconMode(), icons) << texts[i];
        if (!icons) {
            EXPECT_EQ(shown.getCaption().get_text(), texts[i]);
        } else {
            EXPECT_TRUE(shown.getIconArea().is_mapped()) << texts[i];
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, UnitsPageCaptions,
    testing::Values(CaptionMode { "NewUnitScreen", true }, CaptionMode { "Classic", false }),
    [](const testing::TestParamInfo<CaptionMode>& info) { return std::string(info.param.name); });

// The page as the operator sees it: in the notebook over its background
// panel, with the date format list open. The pictures go to
// DOROVOZEZ_SCREENSHOT_DIR when it is set.
TEST_F(UnitsPage, PageAndOpenListShowEveryChoiceInItsPlace)
{
    // With MMDDYYYY in the file, row 3 of the open date list must be the amber one.
    writeSettings({ { "DistUnit", "Imperial" }, { "DateFormat", "MMDDYYYY" } });
    for (bool icons : { true, false }) {
        SCOPED_TRACE(icons ? "new unit screen" : "classic");
        // Each pass builds its own images, store, page, notebook and window, all destroyed at the
        // end of the pass.
        dorovozez::UnitListPixmaps images(&context, icons);
        VTCONF::VtConfig config;
        SettingsUnitsGUI units(&context, images.systemImages.data(),
            images.systemSelectedImages.data(), images.decimalImages.data(),
            images.decimalSelectedImages.data(), images.timeImages.data(),
            images.timeSelectedImages.data(), images.dateImages.data(),
            images.dateSelectedImages.data(), &config, icons);
        Gtk::Window main;
        main.modify_bg(Gtk::STATE_NORMAL, Gdk::Color("black"));
        main.move(0, 0);
        main.set_default_size(720, 736);
        Gtk::Fixed frame;
        GtkWidget* pages[] = { GTK_WIDGET(units.gobj()) };
        const std::string icon
            = sandbox.path("/usr/share/dorovozez/pixmaps/config_icon_settings2.xpm");
        const char* icons_[] = { icon.c_str() };
        GdkDrawable* drawables[] = { nullptr };
        QelK::QelNoteBookMM notebook(&context, pages, icons_, drawables, 1, 7, 624, 64);
        GdkPixmap* panel = context.create_pixmap(
            sandbox.path("/usr/share/dorovozez/notebook_providepixmap.xpm"));
        ASSERT_NE(panel, nullptr);
        notebook.providePixmap(panel, 12, 52);
        frame.put(notebook, 108, 0);
        main.add(frame);
        units.setParentWindow(&main);
        main.show_all();
        ASSERT_TRUE(testing_harness::runMainLoopUntil([&] { return units.is_mapped(); }));
        settle(200);

        // Every row shows the amber look of its current choice; a text
        // caption shows inside the page, white on the dark panel.
        for (int i = 0; i < SettingsUnitsGUI::UnitListCount; ++i) {
            ListWidget& row = units.getList(SettingsUnitsGUI::UnitList(i));
            // Pixel (6, 24) lies near the left edge, halfway down the row.
            EXPECT_EQ(screenPixel(row.getRowArea(), 6, 24), Amber) << "list " << i;
            // The list starts 25 pixels left of the page, which cuts that
            // strip off: the text begins clear of it.
            if (!icons) {
                // The scan covers columns 25 to 299 of the caption, so the returned column is
                // counted from x = 25.
                const int textStart = firstBrightColumn(row.getCaption(), 25, 0, 275, 48);
                EXPECT_GE(textStart, 10) << "list " << i;
                EXPECT_LT(textStart, 100) << "list " << i;
            }
        }

        const char* keep = std::getenv("DOROVOZEZ_SCREENSHOT_DIR");
        // Without DOROVOZEZ_SCREENSHOT_DIR, the pictures go into the sandbox root.
        const std::string directory = keep != nullptr ? std::string(keep) : sandbox.root();
        const std::string suffix = icons ? "" : "-classic";
        EXPECT_TRUE(
            testing_harness::captureWindow(main, directory + "/units-page" + suffix + ".png"));

        ListWidget& date = units.getList(SettingsUnitsGUI::DateFormatList);
        testing_harness::clickWidgetAt(date.getRowArea(), 75, 24);
        ASSERT_TRUE(
            testing_harness::runMainLoopUntil([&] { return date.getListArea().is_mapped(); }));
        settle(200);
        // Only row 3, the stored choice, shows Amber; the other five rows must show 0x242A31.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(screenPixel(date.getListArea(), 6, i * 48 + 24), i == 3 ? Amber : 0x242A31u)
                << "date row " << i;
        EXPECT_TRUE(testing_harness::captureWindow(
            date.getPopup(), directory + "/units-date-list" + suffix + ".png"));
        EXPECT_TRUE(testing_harness::captureWindow(
            main, directory + "/units-page-date-open" + suffix + ".png"));
        // The list is closed before the pass ends and its window is destroyed.
        units.hideLists();
        settle();
    }
}
