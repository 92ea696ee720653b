#include "info/InfoGUI.h"

#include "InfoTestSupport.h"
#include "harness/MainLoop.h"
#include "harness/SandboxRoot.h"
#include "harness/Screenshot.h"
#include "harness/XInput.h"

#include <qeltoolkit/QelGeneralMM.h>
#include <qeltoolkit/QelWindowMM.h>

#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <gtkmm/window.h>
#include <pango/pango.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

using dorovozez::Brand;
using dorovozez::InfoGUI;

namespace {

// Paths inside the sandbox. SetUp writes both files, and cases overwrite or remove them.
const char* const versionFile = "/etc/system_version";
const char* const macFile = "/sys/class/net/eth0/address";

// Where start-up shows the page: a window of the notebook page's size.
class PageWindow {
public:
    // A 504 by 720 window at the screen's origin with a dark background, so anything drawn on the
    // page stands out from the background.
    explicit PageWindow(InfoGUI& page)
    {
        window.set_default_size(504, 720);
        window.move(0, 0);
        window.modify_bg(Gtk::STATE_NORMAL, Gdk::Color("#101418"));
        // The window only holds the page, and the page's owner keeps it. Tests declare the host
        // after the page, so the window is destroyed first.
        window.add(page);
    }
    Gtk::Window window;
};

} // namespace

class InfoPage : public testing::Test {
protected:
    void SetUp() override
    {
        sandbox.installData();
        // A five-character version and a complete address serve as defaults for tests that do not
        // set their own.
        sandbox.writeFile(versionFile, "1.4.2\n");
        sandbox.writeFile(macFile, "00:1b:2c:3d:4e:5f\n");
    }

    std::unique_ptr<InfoGUI> makePage(
        int copyrightEnabled = 1, int versionInfo = 1, Brand brand = Brand::Larmo)
    {
        // The text size argument is fixed at 6.
        return std::make_unique<InfoGUI>(&context, copyrightEnabled, 6, versionInfo, brand);
    }

    testing_harness::SandboxRoot sandbox;
    QelK::QelGeneralMM context { false, false };
};

// Version label ---------------------------------------------------------

struct VersionCase {
    const char* name;
    int versionInfo;
    Brand brand;
    const char* fileContent; // nullptr: no version file
    const char* text;
    int x, y;
    int fontSize;
};

void PrintTo(const VersionCase& c, std::ostream* out) { *out << c.name; }

class InfoPageVersion : public InfoPage, public testing::WithParamInterface<VersionCase> { };

TEST_P(InfoPageVersion, TextPlaceAndFontFollowValueBrandAndVersionLength)
{
    const VersionCase& c = GetParam();
    if (c.fileContent != nullptr)
        sandbox.writeFile(versionFile, c.fileContent);
    else
        g_remove(sandbox.path(versionFile).c_str());

    auto page = makePage(1, c.versionInfo, c.brand);
    PageWindow host(*page);
    ASSERT_TRUE(info_test::showAndWait(host.window));

    Gtk::Label& label = page->getVersionLabel();
    EXPECT_EQ(label.get_text(), c.text);
    int x = -1, y = -1;
    // The position is read from the page's Fixed, not from the allocation, so it is where the page
    // put the label.
    info_test::childPosition(*page, label, x, y);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
    const Pango::FontDescription font = label.get_style()->get_font();
    EXPECT_EQ(font.get_family(), "VQel Mono 3x4");
    // The point size times PANGO_SCALE, as Pango stores it.
    EXPECT_EQ(font.get_size(), c.fontSize * PANGO_SCALE);
    float xalign = 0, yalign = 0;
    label.get_alignment(xalign, yalign);
    // The text is centred both ways within the label.
    EXPECT_EQ(xalign, 0.5f);
    EXPECT_EQ(yalign, 0.5f);
}

// The font size follows the version's length: "1.4.20" has six characters and keeps 15, while
// "1.4.200" has seven and drops to 13, with or without a newline. The long fallback text drops the
// size too, except under value 3. Values 0, 1 and 5 all take the default row, where the x position
// depends on the brand.
INSTANTIATE_TEST_SUITE_P(Rows, InfoPageVersion,
    testing::Values(
        // Value 2: PRO text for every brand, smaller font when long.
        VersionCase {
            "Pro_Larmo_6", 2, Brand::Larmo, "1.4.20\n", "Ardmoor Brenna PRO V1.4.20", 15, 620, 15 },
        VersionCase {
            "Pro_Tovi_7", 2, Brand::Tovi, "1.4.200\n", "Ardmoor Brenna PRO V1.4.200", 15, 620, 13 },
        VersionCase { "Pro_Pendra_7", 2, Brand::Pendra, "1.4.200", "Ardmoor Brenna PRO V1.4.200",
            15, 620, 13 },
        // Value 3: the non-PRO texts, never smaller, never moved.
        VersionCase {
            "Plain_Tovi_7", 3, Brand::Tovi, "1.4.200\n", "Wex Ombrik V1.4.200", 15, 620, 15 },
        VersionCase {
            "Plain_Larmo_7", 3, Brand::Larmo, "1.4.200\n", "Ardmoor Brenna V1.4.200", 15, 620, 15 },
        VersionCase {
            "Plain_Pendra_6", 3, Brand::Pendra, "123456\n", "Ardmoor Brenna V123456", 15, 620, 15 },
        VersionCase { "Plain_Larmo_Missing", 3, Brand::Larmo, nullptr,
            "Ardmoor Brenna VUNKNOWN VERSION!", 15, 620, 15 },
        // Any other value: by brand, tovi and Pendra moved.
        VersionCase {
            "Default_Tovi_6", 1, Brand::Tovi, "123456\n", "Wex PRO Ombrik V123456", 68, 620, 15 },
        VersionCase {
            "Default_Tovi_7", 1, Brand::Tovi, "1234567\n", "Wex PRO Ombrik V1234567", 68, 620, 13 },
        VersionCase { "Default_Pendra_6", 0, Brand::Pendra, "123456\n", "Wex PRO Pendra V123456",
            55, 620, 15 },
        VersionCase { "Default_Pendra_7", 1, Brand::Pendra, "1234567\n", "Wex PRO Pendra V1234567",
            55, 620, 13 },
        VersionCase { "Default_Larmo_6", 1, Brand::Larmo, "123456\n", "Ardmoor Brenna PRO V123456",
            15, 620, 15 },
        VersionCase { "Default_Larmo_7", 5, Brand::Larmo, "1234567\n",
            "Ardmoor Brenna PRO V1234567", 15, 620, 13 },
        VersionCase { "Default_Larmo_Missing", 1, Brand::Larmo, nullptr,
            "Ardmoor Brenna PRO VUNKNOWN VERSION!", 15, 620, 13 },
        VersionCase { "Default_Tovi_Missing", 1, Brand::Tovi, nullptr,
            "Wex PRO Ombrik VUNKNOWN VERSION!", 68, 620, 13 },
        VersionCase { "Default_Larmo_Empty", 1, Brand::Larmo, "",
            "Ardmoor Brenna PRO VUNKNOWN VERSION!", 15, 620, 13 },
        // Only the first line counts, without its newline.
        VersionCase { "Default_Larmo_TwoLines", 1, Brand::Larmo, "2.0.1\nbuilt 2026\n",
            "Ardmoor Brenna PRO V2.0.1", 15, 620, 15 }),
    [](const testing::TestParamInfo<VersionCase>& info) { return std::string(info.param.name); });

// MAC address -----------------------------------------------------------

struct MacCase {
    const char* name;
    std::optional<std::string> content; // nullopt: no address file
    std::string shown; // the label's text after "MAC address: "
    std::string colours; // one per character shown: r, g, w
};

void PrintTo(const MacCase& c, std::ostream* out) { *out << c.name; }

class InfoPageMac : public InfoPage, public testing::WithParamInterface<MacCase> { };

namespace {

// The colour of the foreground attribute that covers the byte at `index`,
// 'r', 'g', 'w', '?' for another colour, '-' for none.
char colourAt(PangoAttrList* attributes, int index)
{
    // Known colours by name. Each is parsed with pango_color_parse and compared channel by channel
    // with the attribute's colour.
    static const std::pair<char, const char*> names[]
        = { { 'r', "red" }, { 'g', "green" }, { 'w', "white" } };
    char found = '-';
    PangoAttrIterator* it = pango_attr_list_get_iterator(attributes);
    // Walks every attribute range; a later range that covers the index overrides an earlier
    // result.
    do {
        int start = 0, end = 0;
        pango_attr_iterator_range(it, &start, &end);
        if (index < start || index >= end)
            continue;
        auto* attribute
            = reinterpret_cast<PangoAttrColor*>(pango_attr_iterator_get(it, PANGO_ATTR_FOREGROUND));
        if (attribute == nullptr)
            continue;
        // Marked unknown first, so a foreground colour that matches no name stays '?'.
        found = '?';
        for (const auto& name : names) {
            PangoColor colour;
            pango_color_parse(&colour, name.second);
            if (colour.red == attribute->color.red && colour.green == attribute->color.green
                && colour.blue == attribute->color.blue)
                found = name.first;
        }
    } while (pango_attr_iterator_next(it));
    pango_attr_iterator_destroy(it);
    return found;
}

} // namespace

TEST_P(InfoPageMac, EveryCharacterShowsLiterallyInTheColourOfItsKind)
{
    const MacCase& c = GetParam();
    if (c.content)
        sandbox.writeFile(macFile, *c.content);
    else
        g_remove(sandbox.path(macFile).c_str());

    auto page = makePage();
    PageWindow host(*page);
    ASSERT_TRUE(info_test::showAndWait(host.window));

    Gtk::Label& label = page->getMacLabel();
    const std::string prefix = "MAC address: ";
    ASSERT_EQ(label.get_text(), prefix + c.shown);
    int x = -1, y = -1;
    info_test::childPosition(*page, label, x, y);
    EXPECT_EQ(x, 88);
    EXPECT_EQ(y, 660);

    // Colours are read from the layout's attribute list, however the label set them.
    PangoAttrList* attributes = pango_layout_get_attributes(label.get_layout()->gobj());
    ASSERT_NE(attributes, nullptr);
    const std::string text = label.get_text();
    std::string colours;
    // Steps by UTF-8 character but passes the byte offset, so a three-byte replacement character
    // gets a single letter.
    for (const char* p = text.c_str(); *p != '\0'; p = g_utf8_next_char(p))
        colours += colourAt(attributes, static_cast<int>(p - text.c_str()));
    // The prefix carries no colour attribute, so it must read '-' throughout.
    EXPECT_EQ(colours, std::string(prefix.size(), '-') + c.colours);
}

// Digits show red, ASCII letters green and everything else white, so "A0:FF:09" gives g r w g g w
// r r. The text is cut to 32 characters, so 40 sevens show as 32. Explicit string lengths keep NUL
// and broken bytes in the file contents, and each character shown gets one colour letter.
INSTANTIATE_TEST_SUITE_P(Contents, InfoPageMac,
    testing::Values(MacCase { "AddressWithNewline", std::string("00:1b:2c:3d:4e:5f\n"),
                        "00:1b:2c:3d:4e:5f\n", "rrwrgwrgwrgwrgwrgw" },
        MacCase { "UpperCaseLetters", std::string("A0:FF:09"), "A0:FF:09", "grwggwrr" },
        // Only the address's line counts, and only as far as an address goes.
        MacCase { "SecondLine", std::string("00:1b:2c:3d:4e:5f\nff\n"), "00:1b:2c:3d:4e:5f\n",
            "rrwrgwrgwrgwrgwrgw" },
        MacCase { "LongLine", std::string(40, '7'), std::string(32, '7'), std::string(32, 'r') },
        MacCase { "MissingFile", std::nullopt, "", "" },
        MacCase { "EmptyFile", std::string(""), "", "" },
        // Markup in the file is text, not markup.
        MacCase { "MarkupInFile", std::string("<b>1</b>&\"'"), "<b>1</b>&\"'", "wgwrwwgwwww" },
        MacCase { "ClosingSpanInFile", std::string("</span><span color=\"blue\">"),
            "</span><span color=\"blue\">", "wwggggwwggggwgggggwwggggww" },
        // Bytes that are no text show as one replacement character each;
        // a letter beyond ASCII is not part of an address.
        MacCase { "BrokenBytes",
            std::string("a\xFF"
                        "1\xC3\xA9",
                5),
            "a\xEF\xBF\xBD"
            "1\xC3\xA9",
            "gwrw" },
        MacCase { "NulByte",
            std::string("a\0"
                        "1",
                3),
            "a\xEF\xBF\xBD"
            "1",
            "gwr" }),
    [](const testing::TestParamInfo<MacCase>& info) { return std::string(info.param.name); });

// Regression: a runaway address file was read whole and every byte became
// markup; 64 KiB held the GUI for seconds, 1 MiB for minutes.
TEST_F(InfoPage, RunawayAddressFileIsCutAndThePageBuiltAtOnce)
{
    // 64 KiB of letters, far more than an address. Only the first 32 are shown, and building the
    // page must take under a second.
    sandbox.writeFile(macFile, std::string(64 * 1024, 'a'));
    const gint64 before = g_get_monotonic_time();
    auto page = makePage();
    // Only construction is timed; showing the page is not part of it.
    EXPECT_LT(g_get_monotonic_time() - before, 1000 * G_TIME_SPAN_MILLISECOND);
    EXPECT_EQ(page->getMacLabel().get_text(), "MAC address: " + std::string(32, 'a'));
}

// Logos -------------------------------------------------------------------

struct LogoCase {
    const char* name;
    int versionInfo;
    Brand brand;
    // The product logo file the case expects, and the line printed when that logo cannot be
    // loaded.
    const char* productLogo;
    const char* missingMessage;
};

void PrintTo(const LogoCase& c, std::ostream* out) { *out << c.name; }

class InfoPageLogos : public InfoPage, public testing::WithParamInterface<LogoCase> { };

TEST_P(InfoPageLogos, BothLogosShowTheirImagesInTheirAreas)
{
    const LogoCase& c = GetParam();
    auto page = makePage(1, c.versionInfo, c.brand);
    PageWindow host(*page);
    ASSERT_TRUE(info_test::showAndWait(host.window));

    int x = -1, y = -1;
    // The places and sizes of the two logo areas in the page are the same whatever the brand and
    // value.
    info_test::childPosition(*page, page->getAefArea(), x, y);
    EXPECT_EQ(x, 290);
    EXPECT_EQ(y, 10);
    EXPECT_EQ(page->getAefArea().get_allocation().get_width(), 219);
    EXPECT_EQ(page->getAefArea().get_allocation().get_height(), 88);
    info_test::childPosition(*page, page->getProductArea(), x, y);
    EXPECT_EQ(x, 8);
    EXPECT_EQ(y, 23);
    EXPECT_EQ(page->getProductArea().get_allocation().get_width(), 268);
    EXPECT_EQ(page->getProductArea().get_allocation().get_height(), 56);

    // Zero differing pixels means opaque image pixels show exactly and transparent ones show
    // black.
    EXPECT_EQ(info_test::differingPixels(
                  page->getAefArea(), sandbox.path("/usr/share/dorovozez/pixmaps/logo_aef.xpm")),
        0);
    EXPECT_EQ(info_test::differingPixels(page->getProductArea(),
                  sandbox.path(std::string("/usr/share/dorovozez/pixmaps/") + c.productLogo)),
        0);
}

TEST_P(InfoPageLogos, MissingImagesAreReportedAndLeaveTheAreasBlank)
{
    const LogoCase& c = GetParam();
    g_remove(sandbox.path("/usr/share/dorovozez/pixmaps").c_str()); // the link to the images

    // The capture covers both building and showing the page, since either may print.
    testing::internal::CaptureStdout();
    auto page = makePage(1, c.versionInfo, c.brand);
    PageWindow host(*page);
    const bool shown = info_test::showAndWait(host.window);
    const std::string output = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(shown);

    // The exact lines in this order; only the second line depends on the case.
    EXPECT_EQ(output,
        std::string("pixmapLogoAEF == NULL\n") + c.missingMessage + "\n"
            + "pixmapLogoAEF && pixmapLogoAEFBuffer && general -> NULL\n"
            + "pixmapLogoArdmoor && pixmapLogoArdmoorBuffer && general -> NULL\n");
    EXPECT_EQ(info_test::distinctColours(page->getAefArea()), 1);
    EXPECT_EQ(info_test::distinctColours(page->getProductArea()), 1);
}

// Value 2 expects the pro logo, value 3 the plain one, and any other value the pro logo again with
// a message of its own.
INSTANTIATE_TEST_SUITE_P(Values, InfoPageLogos,
    testing::Values(LogoCase { "ProSim", 2, Brand::Larmo, "logo_ardmoor_pro.xpm",
                        "pixmapLogoArdmoor (pro sim) == NULL" },
        LogoCase { "BrennaSim", 3, Brand::Tovi, "logo_ardmoor.xpm",
            "pixmapLogoArdmoor (brenna sim) == NULL" },
        LogoCase {
            "Default", 1, Brand::Pendra, "logo_ardmoor_pro.xpm", "pixmapLogoArdmoor == NULL" }),
    [](const testing::TestParamInfo<LogoCase>& info) { return std::string(info.param.name); });

// Shop address ------------------------------------------------------------

struct ShopCase {
    const char* name;
    Brand brand;
    const char* config; // nullptr: no shop.conf
    const char* shown;
};

void PrintTo(const ShopCase& c, std::ostream* out) { *out << c.name; }

class InfoPageShop : public InfoPage, public testing::WithParamInterface<ShopCase> { };

TEST_P(InfoPageShop, ShopAddressComesFromTheShopConfigurationOrTheBuiltInOne)
{
    const ShopCase& c = GetParam();
    // The key file lies in the data directory; without it, the brand's built-in address applies.
    if (c.config != nullptr)
        sandbox.writeFile("/usr/share/dorovozez/files/shop.conf", c.config);
    auto page = makePage(1, 1, c.brand);
    PageWindow host(*page);
    ASSERT_TRUE(info_test::showAndWait(host.window));
    EXPECT_EQ(page->getShopLabel().get_text(), c.shown);
    // Markup is off, so an address containing tags shows them as text.
    EXPECT_FALSE(page->getShopLabel().get_use_markup());
    int x = -1, y = -1;
    info_test::childPosition(*page, page->getShopLabel(), x, y);
    EXPECT_EQ(x, 143);
    EXPECT_EQ(y, 685);
}

// Keys under the [Shop] group are per brand. Spaces around a value are dropped, and an empty value
// hides the address. A missing key, or a file with no group, gives the built-in address. One brand
// shows no address whatever the file says.
INSTANTIATE_TEST_SUITE_P(Brands, InfoPageShop,
    testing::Values(ShopCase { "LarmoBuiltIn", Brand::Larmo, nullptr, "www.ardmoor-shop.example" },
        ShopCase { "ToviBuiltIn", Brand::Tovi, nullptr, "www.wex-shop.example" },
        ShopCase { "PendraHasNone", Brand::Pendra, nullptr, "" },
        ShopCase { "PendraIgnoresConfig", Brand::Pendra,
            "[Shop]\npendra=shop.example\nlarmo=x.example\n", "" },
        ShopCase { "LarmoConfigured", Brand::Larmo,
            "# integrator\n[Shop]\nlarmo=  shop.ardmoor.example  \n", "shop.ardmoor.example" },
        ShopCase { "ToviConfigured", Brand::Tovi,
            "[Shop]\nlarmo=a.example\ntovi=<b>wex</b>.example\n", "<b>wex</b>.example" },
        ShopCase {
            "ToviKeyMissing", Brand::Tovi, "[Shop]\nlarmo=a.example\n", "www.wex-shop.example" },
        ShopCase { "LarmoEmptyValueHidesAddress", Brand::Larmo, "[Shop]\nlarmo=\n", "" },
        ShopCase { "BrokenConfigGivesBuiltIn", Brand::Larmo, "larmo=no group\n",
            "www.ardmoor-shop.example" }),
    [](const testing::TestParamInfo<ShopCase>& info) { return std::string(info.param.name); });

// Copyright button and viewer -------------------------------------------

TEST_F(InfoPage, WithoutCopyrightNoticesThereIsNoButtonAndNoViewer)
{
    auto page = makePage(0);
    PageWindow host(*page);
    ASSERT_TRUE(info_test::showAndWait(host.window));
    // The button exists but is never placed in the page.
    EXPECT_EQ(page->getCopyrightButton().get_parent(), nullptr);
    // Calling the click handler and hidePopup anyway must neither show the viewer nor load any
    // text.
    page->btn_clicked(&page->getCopyrightButton());
    page->hidePopup();
    EXPECT_FALSE(page->getCopyrightNotice().is_visible());
    EXPECT_EQ(page->getCopyrightNotice().getTextBuffer()->get_char_count(), 0);
}

TEST_F(InfoPage, CopyrightButtonOpensTheViewerAndLoadsTheNoticesOnce)
{
    sandbox.writeFile("/usr/share/dorovozez/files/copyright_notice_p1", "first\n");
    sandbox.writeFile("/usr/share/dorovozez/files/copyright_notice_p2", "second\n");
    sandbox.writeFile("/usr/share/dorovozez/files/copyright_notice_p3", "third\n");
    sandbox.writeFile("/usr/share/doc/tool/COPYING", "tool licence\n");

    auto page = makePage(1);
    PageWindow host(*page);
    // The page passes the window on to its viewer, as the get_transient_for check below shows.
    page->setParentWindow(&host.window);
    ASSERT_TRUE(info_test::showAndWait(host.window));
    int x = -1, y = -1;
    info_test::childPosition(*page, page->getCopyrightButton(), x, y);
    // The button sits at 460,660, level with the address row.
    EXPECT_EQ(x, 460);
    EXPECT_EQ(y, 660);
    EXPECT_EQ(page->getCopyrightButton().get_allocation().get_width(), 48);

    dorovozez::CopyrightNoticeWidget& viewer = page->getCopyrightNotice();
    EXPECT_EQ(viewer.get_transient_for(), &host.window);
    EXPECT_FALSE(viewer.is_visible());
    testing_harness::clickWidget(page->getCopyrightButton());
    EXPECT_TRUE(viewer.is_visible());
    // Notice one, the single doc package under its heading, then notices two and three.
    const std::string loaded = "first\n\nCopyright file for: tool\n\ntool licence\nsecond\nthird\n";
    EXPECT_TRUE(info_test::sameText(info_test::bufferText(viewer.getTextBuffer()), loaded));

    // Screenshots are taken only when the environment variable names a directory. settle lets the
    // viewer finish drawing first.
    if (const char* dir = std::getenv("DOROVOZEZ_INFO_SCREENSHOTS")) {
        info_test::settle();
        EXPECT_TRUE(testing_harness::captureWindow(viewer, std::string(dir) + "/viewer.png"));
    }

    testing_harness::clickWidget(viewer.getOkButton());
    EXPECT_FALSE(viewer.is_visible());

    // The second opening shows what the first one loaded.
    sandbox.writeFile("/usr/share/dorovozez/files/copyright_notice_p1", "changed\n");
    testing_harness::clickWidget(page->getCopyrightButton());
    EXPECT_TRUE(viewer.is_visible());
    EXPECT_TRUE(info_test::sameText(info_test::bufferText(viewer.getTextBuffer()), loaded));

    // The close request of other programs hides it.
    page->hidePopup();
    EXPECT_FALSE(viewer.is_visible());
}

TEST_F(InfoPage, ViewerIsPaintedBeforeTheLoadAndCanBeClosedDuringIt)
{
    sandbox.writeFile("/usr/share/dorovozez/files/copyright_notice_p1", "first\n");
    sandbox.writeFile("/usr/share/dorovozez/files/copyright_notice_p2", "second\n");
    sandbox.writeFile("/usr/share/dorovozez/files/copyright_notice_p3", "third\n");
    std::string licence;
    for (int line = 0; line < 60; ++line)
        licence += "THE SOFTWARE IS PROVIDED AS IS, line " + std::to_string(line) + "\n";
    for (int k = 0; k < 300; ++k)
        sandbox.writeFile("/usr/share/doc/package-" + std::to_string(k) + "/COPYING", licence);

    auto page = makePage(1);
    PageWindow host(*page);
    page->setParentWindow(&host.window);
    ASSERT_TRUE(info_test::showAndWait(host.window));

    // What the screen shows when the first text goes in.
    dorovozez::CopyrightNoticeWidget& viewer = page->getCopyrightNotice();
    int okColoursAtFirstInsert = -1;
    // Connected before the default handler, so it runs before the first text reaches the buffer
    // and sees the screen as it was then.
    viewer.getTextBuffer()->signal_insert().connect(
        [&](const Gtk::TextBuffer::iterator&, const Glib::ustring&, int) {
            // Only the first insert counts; -1 marks that none has happened yet.
            if (okColoursAtFirstInsert < 0)
                okColoursAtFirstInsert = info_test::distinctColours(viewer.getOkButton());
        },
        false);

    struct Observed {
        dorovozez::CopyrightNoticeWidget* viewer;
        bool closedWhileLoading = false;
    } observed { &viewer };
    // Fires every 20 ms from the main loop passes of the load. Once text has arrived, it clicks OK
    // once and removes itself by returning FALSE.
    const guint source = g_timeout_add(
        20,
        [](gpointer data) -> gboolean {
            auto* o = static_cast<Observed*>(data);
            if (!o->viewer->isLoading() || o->viewer->getTextBuffer()->get_char_count() == 0)
                return TRUE;
            testing_harness::clickWidget(o->viewer->getOkButton());
            o->closedWhileLoading = o->viewer->isLoading() && !o->viewer->is_visible();
            return FALSE;
        },
        &observed);
    testing_harness::clickWidget(page->getCopyrightButton());
    // A source that never clicked would still point at observed on this stack, so it is removed
    // here.
    if (!observed.closedWhileLoading)
        g_source_remove(source);

    // The OK button shows its face and image, not just the window's black.
    EXPECT_GT(okColoursAtFirstInsert, 1) << "the load began before the viewer was painted";
    EXPECT_TRUE(observed.closedWhileLoading);
    EXPECT_FALSE(viewer.is_visible());
    // The load went on to the end behind the closed window.
    std::string expected = "first\n";
    // Every entry of the doc directory is taken to be one of the packages written above, in the
    // directory's order.
    for (const std::string& name : info_test::directoryOrder(sandbox.path("/usr/share/doc")))
        expected += "\nCopyright file for: " + name + "\n\n" + licence;
    expected += "second\nthird\n";
    EXPECT_TRUE(info_test::sameText(
        info_test::bufferText(page->getCopyrightNotice().getTextBuffer()), expected));
}

TEST_F(InfoPage, PageShowsLogosVersionAndColouredAddress)
{
    // The same as the default version file, written again so the test stands alone.
    sandbox.writeFile(versionFile, "1.4.2\n");
    auto page = makePage(1, 1, Brand::Larmo);
    PageWindow host(*page);
    ASSERT_TRUE(info_test::showAndWait(host.window));
    EXPECT_EQ(page->getVersionLabel().get_text(), "Ardmoor Brenna PRO V1.4.2");
    // Labels are drawn: their rectangles show more than the background.
    for (Gtk::Widget* label : { static_cast<Gtk::Widget*>(&page->getVersionLabel()),
             static_cast<Gtk::Widget*>(&page->getMacLabel()),
             static_cast<Gtk::Widget*>(&page->getShopLabel()) })
        EXPECT_GT(info_test::distinctColours(*label), 1);
    if (const char* dir = std::getenv("DOROVOZEZ_INFO_SCREENSHOTS")) {
        EXPECT_TRUE(testing_harness::captureWindow(host.window, std::string(dir) + "/page.png"));
    }
}

TEST_F(InfoPage, WithoutAContextThePageMakesItsOwn)
{
    InfoGUI page(nullptr, 1, 6, 3, Brand::Larmo);
    PageWindow host(page);
    ASSERT_TRUE(info_test::showAndWait(host.window));
    // Value 3 expects the plain product logo.
    EXPECT_EQ(info_test::differingPixels(page.getProductArea(),
                  sandbox.path("/usr/share/dorovozez/pixmaps/logo_ardmoor.xpm")),
        0);
    // The button drew more than one colour, so it was built and shown.
    EXPECT_GT(info_test::distinctColours(page.getCopyrightButton()), 1);
}

TEST_F(InfoPage, MethodsTraceEntryAndExitWhenToolkitDebugIsOn)
{
    // A first flag of true turns on tracing; the second flag stays false as in the fixture.
    QelK::QelGeneralMM debugContext(true, false);
    testing::internal::CaptureStdout();
    {
        InfoGUI page(&debugContext, 1, 6, 1, Brand::Larmo);
        page.hidePopup();
    }
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("InfoGUI::InfoGUI\n"), std::string::npos) << output;
    // Nested calls are indented within their caller.
    EXPECT_NE(output.find("CopyrightNoticeWidget::CopyrightNoticeWidget\n"
                          "  CopyrightNoticeWidget::setPosition\n"),
        std::string::npos)
        << output;
    // hidePopup appears twice in a row: its entry and exit lines, with nothing traced between
    // them.
    EXPECT_NE(output.find("InfoGUI::hidePopup\nInfoGUI::hidePopup\n"), std::string::npos) << output;
    // The page's destructor is traced when the page leaves the inner scope.
    EXPECT_NE(output.find("InfoGUI::~InfoGUI\n"), std::string::npos) << output;

    testing::internal::CaptureStdout();
    {
        InfoGUI quiet(&context, 1, 6, 1, Brand::Larmo);
        quiet.hidePopup();
    }
    // With the fixture's quiet context, the same calls print nothing.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}
