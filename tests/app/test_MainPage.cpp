// The main window and the configuration button built in-process, on the
// test's own X server: frame strip drawing, its failure messages, and the
// hide announcement.
#include "app/ConfigBtn.h"
#include "app/MainPage.h"

#include "harness/MainLoop.h"
#include "harness/SandboxRoot.h"
#include "harness/XInput.h"

#include <gtest/gtest.h>
#include <qeltoolkit/QelGeneralMM.h>

#include <gdk/gdk.h>

using namespace testing_harness;

namespace {

// A colour scaled to 0 to 255 per channel and compared field by field, so EXPECT_EQ can match
// pixels and print them on failure.
struct Rgb {
    int red, green, blue;
    bool operator==(const Rgb& o) const
    {
        return red == o.red && green == o.green && blue == o.blue;
    }
};

std::ostream& operator<<(std::ostream& out, const Rgb& c)
{
    return out << "(" << c.red << "," << c.green << "," << c.blue << ")";
}

// The colour the X server shows on the screen at a point of a widget.
Rgb pixelAt(Gtk::Widget& widget, int x, int y)
{
    int screenX = 0, screenY = 0;
    widgetToScreen(widget, x, y, screenX, screenY);
    GdkWindow* window = gdk_get_default_root_window();
    // Syncing first makes every pending drawing request reach the server before the pixel is read
    // back.
    gdk_display_sync(gdk_display_get_default());
    GdkImage* image = gdk_drawable_get_image(window, screenX, screenY, 1, 1);
    const guint32 pixel = gdk_image_get_pixel(image, 0, 0);
    GdkColor color;
    gdk_colormap_query_color(gdk_drawable_get_colormap(window), pixel, &color);
    g_object_unref(image);
    // GdkColor channels are 16-bit, and shifting right by 8 keeps the high byte: 0xFEFE becomes
    // 254.
    return { color.red >> 8, color.green >> 8, color.blue >> 8 };
}

class MainPageTest : public testing::Test {
protected:
    std::unique_ptr<dorovozez::MainPage> build()
    {
        // Only the toolkit context is real; the other pointer arguments are null.
        return std::make_unique<dorovozez::MainPage>(
            &general, nullptr, nullptr, nullptr, 0, 7, 619, 64, nullptr);
    }

    // Declared before general, so by member order it is set up before the toolkit context is
    // constructed.
    SandboxRoot sandbox;
    QelK::QelGeneralMM general { false, false };
};

TEST_F(MainPageTest, MissingFramePiecesAreNamedInDrawingOrder)
{
    auto page = build(); // the sandbox has no images at all
    // Capture starts before show_all, because the missing-piece messages come out while the page
    // is mapped and first drawn.
    testing::internal::CaptureStdout();
    page->show_all();
    runMainLoopUntil([&] { return page->get_mapped(); });
    // Gives the first expose, which draws the frame, time to run after mapping.
    runMainLoopFor(100);
    const std::string output = testing::internal::GetCapturedStdout();
    // The five messages must appear as one contiguous block, in this order, one per line.
    EXPECT_NE(output.find("pixmaps.tl == NULL\npixmaps.tl_v == NULL\npixmaps.middle == NULL\n"
                          "pixmaps.bl_v == NULL\npixmaps.bl == NULL\n"),
        std::string::npos)
        << output;
}

TEST_F(MainPageTest, BorderLinesWithoutPixmapAreReported)
{
    auto page = build();
    dorovozez::color_type colors[12] {};
    testing::internal::CaptureStdout();
    // With a null pixmap the call must print exactly this one line; colors is a zeroed array of
    // 12.
    page->drawBorderLines(5, 48, 12, 224, nullptr, colors);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "dorovozez cr bug catch (pixmapPtr)\n");
}

TEST_F(MainPageTest, FrameStripShowsTheGradientLinesBesideTheTabs)
{
    sandbox.installData();
    auto page = build();
    page->show_all();
    ASSERT_TRUE(runMainLoopUntil([&] { return page->get_mapped(); }));
    runMainLoopFor(200);
    Gtk::DrawingArea& frame = page->frameArea();
    EXPECT_EQ(frame.get_allocation().get_width(), 17);
    // The strip is as tall as the main window, which is 736 rows.
    EXPECT_EQ(frame.get_allocation().get_height(), 736);
    // Lines 2 px wide, one per column from x 6: each column shows the last
    // line that covers it.
    for (int y : { 100, 600 }) {
        // Rows near the top and near the bottom must show the same columns, so the gradient does
        // not change down the strip.
        SCOPED_TRACE(y);
        EXPECT_EQ(pixelAt(frame, 6, y), (Rgb { 254, 254, 254 }));
        EXPECT_EQ(pixelAt(frame, 8, y), (Rgb { 131, 131, 131 }));
        EXPECT_EQ(pixelAt(frame, 11, y), (Rgb { 109, 109, 109 }));
        EXPECT_EQ(pixelAt(frame, 13, y), (Rgb { 0, 0, 0 }));
    }
}

TEST_F(MainPageTest, ConfigButtonLendsTheToolkitItsSoundButtonForItsLife)
{
    {
        dorovozez::ConfigBtn button(&general);
        EXPECT_NE(general.getSoundButton(), nullptr);
        EXPECT_TRUE(button.get_visible());
    }
    // The sound button is set while the ConfigBtn lives and is back to null once its destructor
    // has run at the closing brace.
    EXPECT_EQ(general.getSoundButton(), nullptr);
}

} // namespace
