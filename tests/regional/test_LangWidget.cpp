// The language block on the test's own X server, driven with real clicks:
// the list of installed languages, the arrows at both ends, OK applying a
// language to the locale file, the VT configuration, the keyboard and the
// manual tab, and OK's rest after every press.
#include "regional/LangWidget.h"

#include "LangTerminal.h"
#include "harness/MainLoop.h"
#include "harness/XInput.h"
#include "info/PdfGUI.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using dorovozez::LangWidget;
using regional_test::environmentValue;
using testing_harness::clickWidget;

namespace {

std::vector<std::string> rowTexts(const LangWidget& widget)
{
    std::vector<std::string> texts;
    for (int row = 0; row < widget.getRowCount(); ++row)
        texts.push_back(widget.getRowText(row));
    return texts;
}

unsigned pixelOf(GdkPixbuf* pixbuf, int x, int y)
{
    const guchar* p = gdk_pixbuf_get_pixels(pixbuf) + y * gdk_pixbuf_get_rowstride(pixbuf)
        + x * gdk_pixbuf_get_n_channels(pixbuf);
    return (unsigned(p[0]) << 16) | (unsigned(p[1]) << 8) | unsigned(p[2]);
}

} // namespace

class LanguageBlock : public regional_test::LangTerminal {
protected:
    void build(dorovozez::PdfGUI* pdf = nullptr, unsigned okLockoutMs = LangWidget::OkLockoutMs)
    {
        widget = std::make_unique<LangWidget>(&context, pdf, store.get(), okLockoutMs);
        layout.put(*widget, 10, 10);
        showWindow();
    }

    // Taps OK and reports what it wrote on standard output.
    std::string tapOk()
    {
        testing::internal::CaptureStdout();
        clickWidget(widget->getOkButton());
        return testing::internal::GetCapturedStdout();
    }

    // Moves the selection down to the row of that language.
    void selectDownTo(const std::string& language)
    {
        while (widget->getRowText(widget->getSelectedRow()) != language
            && widget->getDownButton().get_enabled())
            clickWidget(widget->getDownButton());
        ASSERT_EQ(widget->getRowText(widget->getSelectedRow()), language);
    }

    // Keeps OK's enabled state at every change in okStates, each with the
    // language stored at that moment.
    void watchOk()
    {
        widget->getOkButton().signal_state_changed().connect([this](Gtk::StateType) {
            if (!widget)
                return; // the widget is being taken down
            const bool enabled = widget->getOkButton().get_enabled();
            if (okStates.empty() || okStates.back().first != enabled)
                okStates.emplace_back(enabled, storedLanguage());
        });
    }

    void TearDown() override
    {
        widget.reset();
        LangTerminal::TearDown();
    }

    std::unique_ptr<LangWidget> widget;
    std::vector<std::pair<bool, std::string>> okStates;
};

TEST_F(LanguageBlock, ListsTheInstalledLanguagesAndTicksTheOneInForce)
{
    build();
    EXPECT_EQ(
        rowTexts(*widget), (std::vector<std::string> { "English", "French", "German", "Italian" }));
    EXPECT_EQ(widget->getCheckedRow(), 0);
    EXPECT_EQ(widget->getSelectedRow(), 0);
    EXPECT_TRUE(widget->getListView().is_sensitive());
    EXPECT_TRUE(widget->getOkButton().get_enabled());
    // Built, the widget gives the keyboard the layout of the language in
    // force.
    EXPECT_EQ(keyboardCalls(), std::vector<std::string> { "gb" });

    const Gtk::Allocation list = widget->getListView().get_allocation();
    EXPECT_EQ(list.get_width(), 313);
    EXPECT_EQ(list.get_height(), 216);
    EXPECT_EQ(widget->get_allocation().get_width(), LangWidget::Width);
    EXPECT_EQ(widget->get_allocation().get_height(), LangWidget::Height);
}

TEST_F(LanguageBlock, ArrowsMoveTheSelectionAndStopAtBothEnds)
{
    build();
    EXPECT_FALSE(widget->getUpButton().get_enabled()) << "first row";
    EXPECT_TRUE(widget->getDownButton().get_enabled());

    for (int expected = 1; expected <= 3; ++expected) {
        clickWidget(widget->getDownButton());
        EXPECT_EQ(widget->getSelectedRow(), expected);
    }
    EXPECT_FALSE(widget->getDownButton().get_enabled()) << "last row";
    EXPECT_TRUE(widget->getUpButton().get_enabled());
    clickWidget(widget->getDownButton());
    EXPECT_EQ(widget->getSelectedRow(), 3);

    for (int expected = 2; expected >= 0; --expected) {
        clickWidget(widget->getUpButton());
        EXPECT_EQ(widget->getSelectedRow(), expected);
    }
    EXPECT_FALSE(widget->getUpButton().get_enabled());
    clickWidget(widget->getUpButton());
    EXPECT_EQ(widget->getSelectedRow(), 0);

    // Moving is not choosing.
    EXPECT_EQ(widget->getCheckedRow(), 0);
    EXPECT_EQ(keyboardCalls().size(), 1u);
}

TEST_F(LanguageBlock, TappingARowMovesTheSelectionAndTheArrowsFollow)
{
    build();
    Gdk::Rectangle area;
    widget->getListView().get_cell_area(
        Gtk::TreeModel::Path("3"), *widget->getListView().get_column(1), area);
    int x = 0, y = 0;
    widget->getListView().convert_bin_window_to_widget_coords(
        area.get_x() + 20, area.get_y() + area.get_height() / 2, x, y);
    testing_harness::clickWidgetAt(widget->getListView(), x, y);
    EXPECT_EQ(widget->getSelectedRow(), 3);
    EXPECT_FALSE(widget->getDownButton().get_enabled());
    EXPECT_TRUE(widget->getUpButton().get_enabled());
    EXPECT_EQ(widget->getCheckedRow(), 0) << "the tick moves only with OK";
}

TEST_F(LanguageBlock, OkAppliesGermanToLocaleFileSettingsKeyboardAndProcess)
{
    build();
    clickWidget(widget->getDownButton());
    clickWidget(widget->getDownButton());
    ASSERT_EQ(widget->getRowText(widget->getSelectedRow()), "German");
    const std::string output = tapOk();

    EXPECT_EQ(localeFile(), "LANG=\"de_DE.UTF-8\"\nLANGUAGE=\"de_DE:de\"\n");
    EXPECT_EQ(storedLanguage(), "de");
    EXPECT_EQ(keyboardCalls().back(), "de -variant nodeadkeys");
    EXPECT_EQ(environmentValue("LANG"), "de_DE.utf8");
    EXPECT_EQ(environmentValue("LC_ALL"), "de_DE.utf8");
    EXPECT_NE(output.find(">>>>>>>>>> de\n"), std::string::npos) << output;
    EXPECT_EQ(widget->getCheckedRow(), 2);
    EXPECT_EQ(widget->getSelectedRow(), 2);
}

TEST_F(LanguageBlock, EnglishTakesTheBritishLocaleEvenWhenOnlyAmericanIsInstalled)
{
    installLocales({ "de_DE.utf8", "en_US.utf8" });
    sandbox.writeFile("/etc/default/locale", "LANG=\"de_DE.UTF-8\"\nLANGUAGE=\"de_DE:de\"\n");
    build();
    ASSERT_EQ(rowTexts(*widget), (std::vector<std::string> { "English", "German" }));
    tapOk();
    EXPECT_EQ(localeFile(), "LANG=\"en_GB.UTF-8\"\nLANGUAGE=\"en_GB:en\"\n");
    EXPECT_EQ(storedLanguage(), "en");
    EXPECT_EQ(keyboardCalls().back(), "gb");
}

TEST_F(LanguageBlock, OkRestsThreeSecondsUnlessToldOtherwise)
{
    build();
    EXPECT_EQ(widget->getOkLockoutMs(), 3000u);
}

TEST_F(LanguageBlock, OkIsRefusedWhileItRests)
{
    // A rest far longer than the test: it cannot end before the second tap.
    build(nullptr, 3600 * 1000);
    selectDownTo("German");
    tapOk();
    ASSERT_EQ(storedLanguage(), "de");
    EXPECT_FALSE(widget->getOkButton().get_enabled());

    // The arrows still move the selection; OK does not take it.
    selectDownTo("Italian");
    tapOk();
    EXPECT_EQ(localeFile(), "LANG=\"de_DE.UTF-8\"\nLANGUAGE=\"de_DE:de\"\n");
    EXPECT_EQ(storedLanguage(), "de");
    EXPECT_EQ(keyboardCalls().back(), "de -variant nodeadkeys");
    EXPECT_EQ(widget->getRowText(widget->getCheckedRow()), "German");
    EXPECT_FALSE(widget->getOkButton().get_enabled());
}

TEST_F(LanguageBlock, OkTakesTheNextLanguageOnceItsRestIsOver)
{
    build(nullptr, 50);
    watchOk();

    selectDownTo("German");
    tapOk();
    ASSERT_TRUE(testing_harness::runMainLoopUntil(
        [this] { return widget->getOkButton().get_enabled(); }, 10000))
        << "the rest ends by itself";
    selectDownTo("Italian");
    tapOk();
    ASSERT_TRUE(testing_harness::runMainLoopUntil([this] { return okStates.size() >= 4; }, 10000));

    // Each press rests OK before it applies the language; the next one is
    // taken only after the rest has ended.
    const std::vector<std::pair<bool, std::string>> expected { { false, "en" }, { true, "de" },
        { false, "de" }, { true, "it" } };
    EXPECT_EQ(okStates, expected);
    EXPECT_EQ(localeFile(), "LANG=\"it_IT.UTF-8\"\nLANGUAGE=\"it_IT:it\"\n");
    EXPECT_EQ(keyboardCalls().back(), "it -variant nodeadkeys");
    EXPECT_EQ(widget->getRowText(widget->getCheckedRow()), "Italian");
}

TEST_F(LanguageBlock, MissingLocaleFileStaysMissingWhileTheRestIsApplied)
{
    ASSERT_EQ(std::remove(sandbox.path("/etc/default/locale").c_str()), 0);
    build();
    clickWidget(widget->getDownButton());
    tapOk();
    EXPECT_FALSE(sandbox.exists("/etc/default/locale"));
    EXPECT_EQ(storedLanguage(), "fr");
    EXPECT_EQ(keyboardCalls().back(), "fr -variant nodeadkeys");
    EXPECT_EQ(environmentValue("LANG"), "fr_FR.utf8");
}

TEST_F(LanguageBlock, WithoutInstalledLocalesTheListIsDeadAndOkOnlyRests)
{
    installLocales({});
    build();
    EXPECT_EQ(widget->getRowCount(), 0);
    EXPECT_FALSE(widget->getListView().is_sensitive());
    EXPECT_FALSE(widget->getUpButton().get_enabled());
    EXPECT_FALSE(widget->getDownButton().get_enabled());
    const std::string before = localeFile();
    const std::size_t calls = keyboardCalls().size();

    tapOk();
    EXPECT_FALSE(widget->getOkButton().get_enabled());
    EXPECT_EQ(localeFile(), before);
    EXPECT_EQ(storedLanguage(), "en");
    EXPECT_EQ(keyboardCalls().size(), calls);
}

TEST_F(LanguageBlock, ManualTabIsToldTheNewLanguage)
{
    for (const char* code : { "EN", "DE" })
        sandbox.writeFile(
            std::string("/var/lib/dorovozez-manual-metapackage/manual_") + code + ".pdf",
            "%PDF-1.4\n");
    dorovozez::PdfGUI manual(&context);
    build(&manual);
    clickWidget(widget->getDownButton());
    clickWidget(widget->getDownButton());
    const std::string output = tapOk();
    // The manual tab reads the language back from the locale file.
    EXPECT_NE(output.find("manual_DE.pdf"), std::string::npos) << output;
    EXPECT_EQ(output.find("manual_EN.pdf"), std::string::npos) << output;
}

TEST_F(LanguageBlock, IconIsDrawnThroughItsBuffer)
{
    build();
    GdkBitmap* mask = nullptr;
    GdkPixmap* icon
        = context.create_pixmap(sandbox.path("/usr/share/dorovozez/pixmaps/lang.xpm"), &mask);
    ASSERT_NE(icon, nullptr);
    ASSERT_NE(mask, nullptr);
    GdkPixbuf* image = gdk_pixbuf_get_from_drawable(nullptr, icon, nullptr, 0, 0, 0, 0, 48, 48);
    GdkPixbuf* shape = gdk_pixbuf_get_from_drawable(nullptr, mask, nullptr, 0, 0, 0, 0, 48, 48);
    ASSERT_NE(image, nullptr);
    ASSERT_NE(shape, nullptr);

    // The icon area lies at (24, 89) of the widget.
    int sx = 0, sy = 0;
    testing_harness::widgetToScreen(*widget, 24, 89, sx, sy);
    gdk_display_sync(gdk_display_get_default());
    GdkPixbuf* screen = gdk_pixbuf_get_from_drawable(
        nullptr, gdk_get_default_root_window(), nullptr, sx, sy, 0, 0, 48, 48);
    ASSERT_NE(screen, nullptr);
    int compared = 0, equal = 0;
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 48; ++x) {
            if (pixelOf(shape, x, y) == 0)
                continue;
            ++compared;
            equal += pixelOf(screen, x, y) == pixelOf(image, x, y);
        }
    }
    g_object_unref(screen);
    g_object_unref(shape);
    g_object_unref(image);
    ASSERT_GT(compared, 100);
    EXPECT_EQ(equal, compared);
}
