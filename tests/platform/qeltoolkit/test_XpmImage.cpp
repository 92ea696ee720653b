// The toolkit's own XPM reading against GDK's: every image the terminal
// ships, and the corners of the format, must give the very pixels and masks
// that gdk_pixmap_colormap_create_from_xpm gives.
#include "XpmImage.h"

#include "XpmFixture.h"

#include <gtest/gtest.h>

#include <glib.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

using QelK::decodePlainXpm;
using QelK::loadXpmPixmap;
using qelk_test::XpmFixture;

namespace {

// Every pixel value of a drawable, row by row.
std::vector<guint32> pixelValues(GdkDrawable* drawable)
{
    int width = 0, height = 0;
    gdk_drawable_get_size(drawable, &width, &height);
    // The whole drawable is fetched as one image and read pixel by pixel; for a mask the values
    // are 0 or 1.
    GdkImage* image = gdk_drawable_get_image(drawable, 0, 0, width, height);
    std::vector<guint32> values;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            values.push_back(gdk_image_get_pixel(image, x, y));
    }
    g_object_unref(image);
    return values;
}

// Owns both results and unrefs whichever is set, so every early return in differenceFromGdk
// releases them.
struct Loaded {
    GdkPixmap* pixmap = nullptr;
    GdkBitmap* mask = nullptr;
    ~Loaded()
    {
        if (pixmap != nullptr)
            g_object_unref(pixmap);
        if (mask != nullptr)
            g_object_unref(mask);
    }
};

// Where the toolkit's image differs from GDK's, in words; empty when equal.
std::string differenceFromGdk(const std::string& path)
{
    // Both loads use the same system colormap, so their pixel values can be compared directly.
    GdkColormap* colormap = gdk_colormap_get_system();
    Loaded gdk, ours;
    gdk.pixmap
        = gdk_pixmap_colormap_create_from_xpm(nullptr, colormap, &gdk.mask, nullptr, path.c_str());
    ours.pixmap = loadXpmPixmap(path, colormap, &ours.mask);
    if (gdk.pixmap == nullptr || ours.pixmap == nullptr)
        return gdk.pixmap == ours.pixmap ? "" : "only one of the two loaded it";
    int gdkWidth = 0, gdkHeight = 0, width = 0, height = 0;
    gdk_drawable_get_size(gdk.pixmap, &gdkWidth, &gdkHeight);
    gdk_drawable_get_size(ours.pixmap, &width, &height);
    // Checks run size, depth, pixels, mask presence and mask contents, and only the first
    // difference is reported.
    if (gdkWidth != width || gdkHeight != height)
        return "size " + std::to_string(width) + "x" + std::to_string(height) + " instead of "
            + std::to_string(gdkWidth) + "x" + std::to_string(gdkHeight);
    if (gdk_drawable_get_depth(ours.pixmap) != gdk_drawable_get_depth(gdk.pixmap))
        return "another depth";
    if (pixelValues(ours.pixmap) != pixelValues(gdk.pixmap))
        return "other pixels";
    if (ours.mask == nullptr || gdk.mask == nullptr)
        return ours.mask == gdk.mask ? "" : "a mask missing";
    if (pixelValues(ours.mask) != pixelValues(gdk.mask))
        return "another mask";
    return "";
}

std::string readFile(const std::string& path)
{
    gchar* contents = nullptr;
    gsize length = 0;
    // Gives an empty string when the file cannot be read.
    if (!g_file_get_contents(path.c_str(), &contents, &length, nullptr))
        return std::string();
    std::string text(contents, length);
    g_free(contents);
    return text;
}

void collectXpmFiles(const std::string& directory, std::vector<std::string>& files)
{
    GDir* dir = g_dir_open(directory.c_str(), 0, nullptr);
    if (dir == nullptr)
        return;
    while (const gchar* name = g_dir_read_name(dir)) {
        const std::string path = directory + "/" + name;
        // Recursion fills the same vector; each call sorts it, so the final list is sorted
        // whatever order the directories return.
        if (g_file_test(path.c_str(), G_FILE_TEST_IS_DIR))
            collectXpmFiles(path, files);
        else if (g_str_has_suffix(name, ".xpm"))
            files.push_back(path);
    }
    g_dir_close(dir);
    std::sort(files.begin(), files.end());
}

} // namespace

TEST(XpmImage, EveryShippedImageIsPlainAndMatchesGdk)
{
    std::vector<std::string> files;
    collectXpmFiles(DOROVOZEZ_DATA_DIR, files);
    // The terminal's pixmaps, its WiFi images and the notebook background.
    ASSERT_GE(files.size(), 90u) << "images not found under " << DOROVOZEZ_DATA_DIR;
    for (const std::string& path : files) {
        // Every shipped image must take the toolkit's own plain path.
        EXPECT_TRUE(decodePlainXpm(readFile(path)).has_value())
            << path << " would go through GDK's slow loader";
        EXPECT_EQ(differenceFromGdk(path), "") << path;
    }
}

TEST(XpmImage, TransparentPixelsAreBlackAndClearInTheMask)
{
    const std::optional<QelK::XpmImage> image
        = decodePlainXpm("/* XPM */\nstatic char *i[] = {\n\"3 1 2 1\",\n\"  c None\",\n\"x c "
                         "#10A0fF\",\n\"x x\"};\n");
    ASSERT_TRUE(image.has_value());
    // Three bytes per pixel; the None pixel in the middle becomes black.
    EXPECT_EQ(image->rgb, (std::vector<guchar> { 0x10, 0xa0, 0xff, 0, 0, 0, 0x10, 0xa0, 0xff }));
    // One mask bit per pixel, lowest bit first: pixels 0 and 2 are opaque, 0b101 = 0x05.
    EXPECT_EQ(image->maskBits, (std::vector<guchar> { 0x05 }));
}

TEST(XpmImage, OpaqueImageGetsASolidMaskLikeGdk)
{
    XpmFixture images;
    const std::string path = images.write("solid", 11, 3, 0x336699);
    ASSERT_TRUE(decodePlainXpm(readFile(path)).has_value());
    EXPECT_EQ(differenceFromGdk(path), "");
    Loaded ours;
    ours.pixmap = loadXpmPixmap(path, gdk_colormap_get_system(), &ours.mask);
    ASSERT_NE(ours.mask, nullptr);
    const std::vector<guint32> mask = pixelValues(ours.mask);
    // 11 × 3 = 33 pixels, each set in the mask.
    EXPECT_EQ(std::count(mask.begin(), mask.end(), 1u), 33);
}

TEST(XpmImage, UnknownPixelTakesTheFirstColourLikeGdk)
{
    XpmFixture images;
    const std::string path = images.writeRaw("unknown.xpm",
        "/* XPM */\nstatic char *i[] = {\n\"4 2 3 1\",\n\"a c #FF0000\",\n\"b c None\",\n"
        "\"a c #00FF00\",\n\"abq \",\n\"aaab\"};\n");
    const std::optional<QelK::XpmImage> image = decodePlainXpm(readFile(path));
    ASSERT_TRUE(image.has_value());
    // 'a' was named twice: the last colour counts; 'q' and ' ' are unknown.
    EXPECT_EQ(image->rgb[0], 0x00);
    EXPECT_EQ(image->rgb[1], 0xff);
    // Pixel 0 ('a') is green from the second definition, so bytes 0 and 1 are 0x00 and 0xff; pixel
    // 2 ('q') is unknown and takes the red of the first line, byte 6 = 0xff.
    EXPECT_EQ(image->rgb[6], 0xff) << "unknown characters take the first colour line's colour";
    EXPECT_EQ(differenceFromGdk(path), "");
}

TEST(XpmImage, TwoCharactersPerPixelMatchGdk)
{
    XpmFixture images;
    // Each pixel takes two characters: row "a..a  " reads "a.", ".a" and "  ".
    const std::string path = images.writeRaw("wide.xpm",
        "/* XPM */\nstatic char *i[] = {\n\"3 2 3 2\",\n\"   c None\",\n\"a. c #123456\",\n"
        "\".a c #FEDCBA\",\n\"a..a  \",\n\"  .aa.\"};\n");
    ASSERT_TRUE(decodePlainXpm(readFile(path)).has_value());
    EXPECT_EQ(differenceFromGdk(path), "");
}

TEST(XpmImage, OtherFormsGoThroughGdkWithTheSamePixels)
{
    XpmFixture images;
    const std::vector<std::string> others {
        // a named colour, another key, a comment between rows, a short
        // colour form, a hot spot
        "/* XPM */\nstatic char *i[] = {\n\"2 1 2 1\",\n\"a c red\",\n\"b c #00F\",\n\"ab\"};\n",
        "/* XPM */\nstatic char *i[] = {\n\"2 1 2 1\",\n\"a c #FF0000 m white\",\n\"b s x c "
        "None\",\n\"ab\"};\n",
        "/* XPM */\nstatic char *i[] = {\n\"2 2 1 1\",\n\"a c #FF0000\",\n/* row "
        "*/\n\"aa\",\n\"aa\"};\n",
        "/* XPM */\nstatic char *i[] = {\n\"2 1 1 1 0 0\",\n\"a c #FF0000\",\n\"aa\"};\n",
    };
    for (size_t i = 0; i < others.size(); ++i) {
        const std::string path = images.writeRaw("other" + std::to_string(i) + ".xpm", others[i]);
        // These forms are not plain, yet loadXpmPixmap still loads each with the pixels GDK gives.
        EXPECT_FALSE(decodePlainXpm(others[i]).has_value()) << others[i];
        Loaded ours;
        ours.pixmap = loadXpmPixmap(path, gdk_colormap_get_system(), &ours.mask);
        EXPECT_NE(ours.pixmap, nullptr) << others[i];
        EXPECT_EQ(differenceFromGdk(path), "") << others[i];
    }
}

TEST(XpmImage, ShortRowOrMissingRowsAreNotPlain)
{
    EXPECT_FALSE(decodePlainXpm(
        "/* XPM */\nstatic char *i[] = {\n\"3 1 1 1\",\n\"a c #FF0000\",\n\"aa\"};\n"));
    EXPECT_FALSE(decodePlainXpm(
        "/* XPM */\nstatic char *i[] = {\n\"1 2 1 1\",\n\"a c #FF0000\",\n\"a\"};\n"));
    EXPECT_FALSE(decodePlainXpm("static char *i[] = {\n\"1 1 1 1\",\n\"a c #FF0000\",\n\"a\"};\n"));
}
