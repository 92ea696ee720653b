// The terminal's images as the program gets them: every file of the size
// table, loaded from the sandbox's /usr/share with GDK's XPM loader into a
// pixmap of the screen's colormap (what the toolkit's create_pixmap and the
// main window do), the pieces of the main window's frame read back from
// such pixmaps where they meet each other and the lines the window draws, and
// the page background read back where the pages put their content.
#include "data/ArtworkTable.h"
#include "harness/SandboxRoot.h"
#include "system/SystemPath.h"

#include <gdk/gdk.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#ifndef DOROVOZEZ_ARTWORK_TABLE
#error "DOROVOZEZ_ARTWORK_TABLE must name data/artwork/sizes.tsv"
#endif

namespace {

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

std::ostream& operator<<(std::ostream& out, const Rgb& c)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r & 0xff, c.g & 0xff, c.b & 0xff);
    return out << text;
}

// The main window's border colour table: the frame strip between the pieces
// is drawn column by column in these colours, starting at the pieces' x.
const Rgb borderColors[12] = { { 0, 0, 0 }, { 254, 254, 254 }, { 131, 131, 131 }, { 131, 131, 131 },
    { 131, 131, 131 }, { 131, 131, 131 }, { 109, 109, 109 }, { 0, 0, 0 }, { 0, 0, 0 }, { 0, 0, 0 },
    { 0, 0, 0 }, { 0, 0, 0 } };

struct PixmapDeleter {
    void operator()(GdkPixmap* p) const { g_object_unref(p); }
};
struct PixbufDeleter {
    void operator()(GdkPixbuf* p) const { g_object_unref(p); }
};
using PixmapPtr = std::unique_ptr<GdkPixmap, PixmapDeleter>;
using PixbufPtr = std::unique_ptr<GdkPixbuf, PixbufDeleter>;

// What the program holds after loading an image: a server-side pixmap whose
// transparent pixels carry whatever GDK fills them with, plus the mask.
struct LoadedImage {
    PixmapPtr pixmap;
    PixmapPtr mask;
};

LoadedImage loadLikeTheProgram(const std::string& terminalPath)
{
    GdkBitmap* mask = nullptr;
    GdkPixmap* pixmap = gdk_pixmap_colormap_create_from_xpm(nullptr, gdk_colormap_get_system(),
        &mask, nullptr, dorovozez::systemPath(terminalPath).c_str());
    return { PixmapPtr(pixmap), PixmapPtr(mask) };
}

// The pixels of a loaded pixmap as they would be copied onto the screen.
class DrawnPixels {
public:
    explicit DrawnPixels(const std::string& terminalPath)
    {
        LoadedImage image = loadLikeTheProgram(terminalPath);
        if (!image.pixmap)
            return;
        gint w = 0, h = 0;
        gdk_drawable_get_size(image.pixmap.get(), &w, &h);
        pixels_.reset(gdk_pixbuf_get_from_drawable(
            nullptr, image.pixmap.get(), gdk_colormap_get_system(), 0, 0, 0, 0, w, h));
    }
    bool loaded() const { return pixels_ != nullptr; }
    int width() const { return gdk_pixbuf_get_width(pixels_.get()); }
    int height() const { return gdk_pixbuf_get_height(pixels_.get()); }
    Rgb at(int x, int y) const
    {
        const guchar* p = gdk_pixbuf_get_pixels(pixels_.get())
            + y * gdk_pixbuf_get_rowstride(pixels_.get())
            + x * gdk_pixbuf_get_n_channels(pixels_.get());
        return { p[0], p[1], p[2] };
    }

private:
    PixbufPtr pixels_;
};

class Artwork : public testing::Test {
protected:
    void SetUp() override { sandbox_.installData(); }

private:
    testing_harness::SandboxRoot sandbox_;
};

TEST_F(Artwork, EveryTabledImageLoadsThroughGdkAtItsTabledSize)
{
    const std::vector<artwork::TabledImage> table
        = artwork::readArtworkTable(DOROVOZEZ_ARTWORK_TABLE);
    ASSERT_FALSE(table.empty());
    for (const artwork::TabledImage& image : table) {
        SCOPED_TRACE(testing::PrintToString(image));
        LoadedImage loaded = loadLikeTheProgram(image.terminalPath);
        ASSERT_NE(loaded.pixmap, nullptr) << "GDK cannot load it";
        gint width = 0, height = 0;
        gdk_drawable_get_size(loaded.pixmap.get(), &width, &height);
        EXPECT_EQ(width, image.width);
        EXPECT_EQ(height, image.height);
    }
}

TEST_F(Artwork, FramePiecesContinueTheBorderLinesColumnForColumn)
{
    // tl and tl_v sit above the first drawn stretch (rows 48..271), bl_v and
    // bl below the second (rows 464..687); middle (drawn at x 0, not 5) sits
    // between them, so its column 5 + i meets border colour i.
    struct Edge {
        const char* piece;
        int row; // -1: the last row
        int firstColumn;
    };
    const Edge edges[] = {
        { "tl_v.xpm", -1, 0 },
        { "middle.xpm", 0, 5 },
        { "middle.xpm", -1, 5 },
        { "bl_v.xpm", 0, 0 },
    };
    for (const Edge& edge : edges) {
        DrawnPixels piece(std::string("/usr/share/dorovozez/pixmaps/") + edge.piece);
        ASSERT_TRUE(piece.loaded()) << edge.piece;
        const int row = edge.row < 0 ? piece.height() - 1 : edge.row;
        for (int column = edge.firstColumn; column < piece.width(); ++column)
            EXPECT_EQ(piece.at(column, row), borderColors[column - edge.firstColumn])
                << edge.piece << " row " << row << " column " << column;
    }
}

TEST_F(Artwork, FrameCornersRunOnIntoTheirStraightPieces)
{
    const std::pair<const char*, const char*> joints[]
        = { { "tl.xpm", "tl_v.xpm" }, { "bl_v.xpm", "bl.xpm" } };
    for (const auto& joint : joints) {
        DrawnPixels upper(std::string("/usr/share/dorovozez/pixmaps/") + joint.first);
        DrawnPixels lower(std::string("/usr/share/dorovozez/pixmaps/") + joint.second);
        ASSERT_TRUE(upper.loaded() && lower.loaded()) << joint.first << " / " << joint.second;
        ASSERT_EQ(upper.width(), lower.width());
        for (int column = 0; column < upper.width(); ++column)
            EXPECT_EQ(upper.at(column, upper.height() - 1), lower.at(column, 0))
                << joint.first << " over " << joint.second << ", column " << column;
    }
}

TEST_F(Artwork, PageBackgroundDrawsNothingWhereThePagesPutTheirContent)
{
    // The main window hands the background to the notebook at (12, 52) of
    // the page area. Pages lay out their content from the page area's
    // top-left corner; the manual reader's embedded window, 510 x 712 at
    // (0, 0), encloses everything any other page shows (the working set at
    // (15, 20), the info page's logo ending at x 509, the VT settings down
    // to the IP address at y 670). A line of the background inside that
    // area would run through some page's text, logo, list or button.
    const int placementX = 12, placementY = 52;
    const int contentRight = 510, contentBottom = 712;
    DrawnPixels panel("/usr/share/dorovozez/notebook_providepixmap.xpm");
    ASSERT_TRUE(panel.loaded());
    const int right = std::min(contentRight - placementX, panel.width());
    const int bottom = std::min(contentBottom - placementY, panel.height());
    ASSERT_GT(right, 0);
    ASSERT_GT(bottom, 0);
    const Rgb pageBlack { 0, 0, 0 };
    int drawn = 0;
    std::string first;
    for (int y = 0; y < bottom; ++y)
        for (int x = 0; x < right; ++x)
            if (!(panel.at(x, y) == pageBlack) && drawn++ == 0)
                first = testing::PrintToString(panel.at(x, y)) + " at image (" + std::to_string(x)
                    + ", " + std::to_string(y) + ")";
    EXPECT_EQ(drawn, 0) << "pixels drawn inside the pages' content area, the first " << first;
}

TEST_F(Artwork, ExitTabJoinsTheMiddleFramePieceWithoutASeam)
{
    // The exit tab fills window columns 0..90 from row 320; the middle piece
    // starts in column 91 at row 272. Their touching columns must carry the
    // same band and interior, row for row.
    DrawnPixels tab("/usr/share/dorovozez/pixmaps/exit_left.xpm");
    DrawnPixels middle("/usr/share/dorovozez/pixmaps/middle.xpm");
    ASSERT_TRUE(tab.loaded() && middle.loaded());
    for (int row = 0; row < tab.height(); ++row)
        EXPECT_EQ(tab.at(tab.width() - 1, row), middle.at(0, row + 320 - 272)) << "tab row " << row;
}

} // namespace
