/*
 * Exercises QelGeneralMM's pixmap loading, its indented debug trace and its double-buffered
 * drawing, using XPM images that XpmFixture writes into its own directory. The pixmap tests
 * compare pointers from create_pixmap to show that loads are kept per path, dropped when the
 * context dies, retried after a failed load, and refused quietly for unloadable input. The trace
 * tests capture stdout around printDebugDummy calls and compare the exact indentation. The buffer
 * tests route configure and expose events of a BufferedArea through createBuffer,
 * draw_pixmap_on_buffer and expose, then read pixels back from the screen once the window is
 * mapped.
 */
#include "qeltoolkit/QelGeneralMM.h"
#include "qeltoolkit/QelWindowMM.h"

#include "XpmFixture.h"
#include "harness/MainLoop.h"
#include "harness/ScreenPixels.h"

#include <gtest/gtest.h>
#include <gtkmm/drawingarea.h>

#include <functional>
#include <memory>
#include <string>

using QelK::QelGeneralMM;
using qelk_test::XpmFixture;
using testing_harness::colourName;
using testing_harness::screenPixel;

namespace {

// Only the width is wanted, but gdk_drawable_get_size fills both outputs, so a throwaway height is
// passed.
int pixmapWidth(GdkDrawable* drawable)
{
    int width = 0, height = 0;
    gdk_drawable_get_size(drawable, &width, &height);
    return width;
}

int pixmapHeight(GdkDrawable* drawable)
{
    int width = 0, height = 0;
    gdk_drawable_get_size(drawable, &width, &height);
    return height;
}

} // namespace

TEST(QelGeneralMMPixmaps, SamePathGivesTheSamePixmapAndMask)
{
    XpmFixture images;
    // The trailing 2 gives this image transparent pixels, which is why a mask is expected for it;
    // the other image is written without that argument.
    const std::string framed = images.write("framed", 20, 10, 0xff0000, 2);
    const std::string other = images.write("other", 8, 6, 0x00ff00);
    QelGeneralMM context(false, false);

    GdkBitmap* firstMask = nullptr;
    GdkPixmap* first = context.create_pixmap(framed, &firstMask);
    GdkBitmap* secondMask = nullptr;
    GdkPixmap* second = context.create_pixmap(framed, &secondMask);
    ASSERT_NE(first, nullptr);
    // Pointer equality, not just equal contents, shows the second call reused the first load for
    // the same path.
    EXPECT_EQ(first, second);
    EXPECT_NE(firstMask, nullptr) << "transparent pixels need a mask";
    EXPECT_EQ(firstMask, secondMask);
    EXPECT_EQ(pixmapWidth(first), 20);
    EXPECT_EQ(pixmapHeight(first), 10);
    // Without a mask argument the same pixmap comes back.
    EXPECT_EQ(context.create_pixmap(framed), first);

    GdkBitmap* otherMask = nullptr;
    GdkPixmap* otherPixmap = context.create_pixmap(other, &otherMask);
    ASSERT_NE(otherPixmap, nullptr);
    EXPECT_NE(otherPixmap, first);
    // This also holds if the other image needs no mask and gets null, because the framed image's
    // mask is non-null.
    EXPECT_NE(otherMask, firstMask);
    EXPECT_EQ(pixmapWidth(otherPixmap), 8);
}

TEST(QelGeneralMMPixmaps, DestroyingTheContextReleasesItsPixmaps)
{
    XpmFixture images;
    const std::string path = images.write("icon", 12, 12, 0x0000ff, 1);
    auto context = std::make_unique<QelGeneralMM>(false, false);
    GdkBitmap* mask = nullptr;
    // Kept as gpointer so its address can be handed to g_object_add_weak_pointer below.
    gpointer pixmap = context->create_pixmap(path, &mask);
    gpointer maskObject = mask;
    ASSERT_NE(pixmap, nullptr);
    ASSERT_NE(maskObject, nullptr);
    // GObject resets a weak pointer to null when the object is finalized, so null after reset
    // means no reference survives the context.
    g_object_add_weak_pointer(G_OBJECT(pixmap), &pixmap);
    g_object_add_weak_pointer(G_OBJECT(maskObject), &maskObject);

    context.reset();
    EXPECT_EQ(pixmap, nullptr);
    EXPECT_EQ(maskObject, nullptr);
}

class QelGeneralMMUnloadable : public testing::TestWithParam<const char*> { };

TEST_P(QelGeneralMMUnloadable, GivesNullAndPrintsNothing)
{
    XpmFixture images;
    images.writeRaw("broken.xpm", "/* XPM */\nstatic char* x[] = { \"garbage\" };\n");
    images.writeRaw("text.xpm", "just some text\n");
    const std::string name = GetParam();
    // An empty name is kept as an empty path instead of becoming the bare directory plus a slash;
    // "." names the directory itself.
    const std::string path = name.empty() ? std::string() : images.directory() + "/" + name;
    // Debug output is switched on here, so the empty-output checks also cover trace lines.
    QelGeneralMM context(true, false);

    // The mask starts as a non-null sentinel, its own address, so the null check proves
    // create_pixmap writes null on failure instead of leaving the output untouched.
    GdkBitmap* mask = reinterpret_cast<GdkBitmap*>(&mask);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    GdkPixmap* pixmap = context.create_pixmap(path, &mask);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();

    EXPECT_EQ(pixmap, nullptr);
    EXPECT_EQ(mask, nullptr);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
}

// The five cases are an absent file, an XPM header over a bad body, plain text, an empty path and
// a directory.
INSTANTIATE_TEST_SUITE_P(Files, QelGeneralMMUnloadable,
    testing::Values("missing.xpm", "broken.xpm", "text.xpm", "", "."));

TEST(QelGeneralMMPixmaps, FileThatAppearsLaterIsLoadedThen)
{
    XpmFixture images;
    QelGeneralMM context(false, false);
    const std::string path = images.directory() + "/late.xpm";
    // The failed load must not be remembered, otherwise the second call would also give null after
    // the file is written.
    EXPECT_EQ(context.create_pixmap(path), nullptr);
    images.write("late", 4, 4, 0xffffff);
    EXPECT_NE(context.create_pixmap(path), nullptr);
}

namespace {

// Runs the calls with stdout captured and returns everything they printed; captures of the same
// stream must not nest around it.
std::string traceOf(const std::function<void()>& calls)
{
    testing::internal::CaptureStdout();
    calls();
    return testing::internal::GetCapturedStdout();
}

} // namespace

TEST(QelGeneralMMTrace, EntryDeepensAndExitUndentsTheTrace)
{
    QelGeneralMM context(true, false);
    const std::string trace = traceOf([&] {
        context.printDebugDummy(1, "MainPage::MainPage(%d)", 7);
        context.printDebugDummy(1, "MainPage::createPixmap()");
        context.printDebugDummy(0, "loading %s\n", "tl.xpm");
        context.printDebugDummy(-1, "MainPage::createPixmap()");
        context.printDebugDummy(-1, "MainPage::MainPage(%d)", 7);
        context.printDebugDummy(0, "after");
    });
    // A level of 1 prints at the current depth and then deepens by two spaces, -1 undents first
    // and then prints, 0 prints at the current depth; the line that already ends in a newline gets
    // no second one.
    EXPECT_EQ(trace,
        "MainPage::MainPage(7)\n"
        "  MainPage::createPixmap()\n"
        "    loading tl.xpm\n"
        "  MainPage::createPixmap()\n"
        "MainPage::MainPage(7)\n"
        "after\n");
}

TEST(QelGeneralMMTrace, UnmatchedExitsNeverIndentBelowTheMargin)
{
    QelGeneralMM context(true, false);
    const std::string trace = traceOf([&] {
        context.printDebugDummy(-1, "stray exit");
        context.printDebugDummy(-1, "another");
        context.printDebugDummy(1, "entry");
        context.printDebugDummy(0, "inside");
    });
    // Both exits stay at depth zero rather than counting below it, so the following entry prints
    // at the margin and "inside" at two spaces.
    EXPECT_EQ(trace, "stray exit\nanother\nentry\n  inside\n");
}

TEST(QelGeneralMMTrace, SilentWhenDebuggingIsOff)
{
    // The first flag turns debugging off; the second being true does not turn it back on.
    QelGeneralMM context(false, true);
    const std::string trace = traceOf([&] {
        context.printDebugDummy(1, "entry %d", 1);
        context.printDebugDummy(0, "inside");
        context.printDebugDummy(-1, "exit");
    });
    EXPECT_EQ(trace, "");
    EXPECT_FALSE(context.isDebugEnabled());
}

// A drawing area that paints through the context the way the pages do:
// buffer on configure, images into the buffer, buffer to the screen on
// expose.
class BufferedArea : public Gtk::DrawingArea {
public:
    // On every configure the buffer is rebuilt at the area's new size and filled with the fill
    // colour, then draw repaints the images into the fresh buffer; expose copies that buffer to
    // the window.
    BufferedArea(QelGeneralMM& context, int fill)
        : context_(context)
        , fill_(fill)
    {
        signal_configure_event().connect([this](GdkEventConfigure* event) {
            context_.createBuffer(this, event, &buffer, fill_);
            ++configures;
            // draw is empty until a test assigns it, and calling an empty std::function would
            // throw.
            if (draw)
                draw();
            // Returning true stops any later configure handlers from running.
            return true;
        });
        signal_expose_event().connect(
            [this](GdkEventExpose* event) { return context_.expose(event, this, buffer); });
    }
    // Only the last buffer is released here; the test below shows createBuffer itself drops each
    // earlier one.
    ~BufferedArea() override
    {
        if (buffer != nullptr)
            g_object_unref(buffer);
    }

    GdkPixmap* buffer = nullptr;
    int configures = 0;
    std::function<void()> draw;

private:
    QelGeneralMM& context_;
    int fill_;
};

// context is declared first so it is built before, and outlives, the window and area that keep
// references to it.
class QelGeneralMMBuffers : public testing::Test {
protected:
    // Tests set area.draw before calling this, since mapping sends the first configure, which
    // paints the buffer.
    void show(int width, int height)
    {
        area.set_size_request(width, height);
        window.add(area);
        window.show_all();
        ASSERT_TRUE(testing_harness::waitUntilMapped(area));
    }

    XpmFixture images;
    QelGeneralMM context { false, false };
    QelK::QelWindowMM window { &context, 120, 80 };
    BufferedArea area { context, 0x203040 };
};

TEST_F(QelGeneralMMBuffers, MaskedImageShowsOnlyItsOpaquePixels)
{
    GdkBitmap* mask = nullptr;
    // Drawn at 10,10 with a 5 pixel transparent frame, columns and rows 10 to 14 show the fill and
    // 15 to 24 the red, so 20,20 is red and 12,12 is fill.
    GdkPixmap* image = context.create_pixmap(images.write("framed", 20, 20, 0xff0000, 5), &mask);
    ASSERT_NE(image, nullptr);
    area.draw = [&] {
        EXPECT_TRUE(context.draw_pixmap_on_buffer(&area, area.buffer, image, mask, 10, 10, 20, 20));
    };
    show(120, 80);

    EXPECT_EQ(colourName(screenPixel(area, 20, 20)), "#FF0000") << "opaque middle of the image";
    EXPECT_EQ(colourName(screenPixel(area, 12, 12)), "#203040") << "transparent frame";
    EXPECT_EQ(colourName(screenPixel(area, 60, 60)), "#203040") << "outside the image";
}

TEST_F(QelGeneralMMBuffers, ImageIsCutToTheGivenSize)
{
    GdkPixmap* image = context.create_pixmap(images.write("solid", 30, 30, 0x00ff00));
    ASSERT_NE(image, nullptr);
    area.draw = [&] {
        // Width 10 and height 30 cut the 30 by 30 image to columns 0 to 9, so x 5 is green and x
        // 15 keeps the fill.
        EXPECT_TRUE(context.draw_pixmap_on_buffer(&area, area.buffer, image, 0, 0, 10, 30));
    };
    show(120, 80);

    EXPECT_EQ(colourName(screenPixel(area, 5, 15)), "#00FF00");
    EXPECT_EQ(colourName(screenPixel(area, 15, 15)), "#203040");
}

TEST_F(QelGeneralMMBuffers, EachConfigureReplacesTheBufferAtTheNewSize)
{
    show(120, 80);
    ASSERT_NE(area.buffer, nullptr);
    gpointer old = area.buffer;
    // The weak pointer becomes null once createBuffer releases this buffer on the next configure.
    g_object_add_weak_pointer(G_OBJECT(old), &old);
    int width = 0, height = 0;
    gdk_drawable_get_size(area.buffer, &width, &height);
    EXPECT_EQ(width, 120);
    EXPECT_EQ(height, 80);

    const int configures = area.configures;
    window.set_size_request(150, 90);
    area.set_size_request(150, 90);
    // Waits for both the new configure and the release of the old buffer, since they arrive
    // asynchronously.
    ASSERT_TRUE(testing_harness::runMainLoopUntil(
        [&] { return area.configures > configures && old == nullptr; }));
    gdk_drawable_get_size(area.buffer, &width, &height);
    EXPECT_EQ(width, 150);
    EXPECT_EQ(height, 90);
}

TEST(QelGeneralMMBufferCalls, RefuseMissingPieces)
{
    QelGeneralMM context(false, false);
    GdkPixmap* buffer = nullptr;
    // A null widget and null event are refused with false and leave the output buffer null.
    EXPECT_FALSE(context.createBuffer(static_cast<GtkWidget*>(nullptr), nullptr, &buffer, 0));
    EXPECT_EQ(buffer, nullptr);
    EXPECT_FALSE(context.draw_pixmap_on_buffer(
        static_cast<GtkWidget*>(nullptr), nullptr, nullptr, 0, 0, 10, 10));
    EXPECT_FALSE(context.expose(nullptr, static_cast<GtkWidget*>(nullptr), nullptr));
}
