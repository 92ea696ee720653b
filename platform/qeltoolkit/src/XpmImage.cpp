/*
 * Decodes XPM text in the plain form: one header string, colour lines of exactly "c #RRGGBB" or "c
 * None", then pixel rows, with no comments. The result is RGB bytes plus a one-bit mask, which is
 * then turned into a GDK pixmap. loadXpmPixmap reads the file and tries decodePlainXpm first. Any
 * text the decoder refuses goes to GDK's own XPM loader, and an unreadable file gives null.
 */
#include "XpmImage.h"

#include <cstdio>
#include <cstring>

namespace QelK {
namespace {

// The text must begin with exactly this signature; sizeof minus 1 leaves out the terminating NUL.
constexpr char signature[] = "/* XPM */";
// Larger images are not among the terminal's and go to GDK's loader.
constexpr long long maxPixels = 4096LL * 4096LL;

// The quoted strings of the image's array, in order, as GDK reads them.
// False for anything between them that is not plain punctuation and white
// space (comments above all), which the plain form leaves out.
bool quotedStrings(const std::string& text, std::vector<std::string>& strings)
{
    if (text.compare(0, sizeof signature - 1, signature) != 0)
        return false;
    // A slash between the signature and the opening brace means a comment in the declaration, so
    // the text is refused.
    size_t pos = text.find('{', sizeof signature - 1);
    if (pos == std::string::npos || text.find('/', sizeof signature - 1) < pos)
        return false;
    for (++pos;;) {
        // Each step looks for the next quote or slash; running out of both ends the scan with
        // success, even if no string was found.
        const size_t open = text.find_first_of("\"/", pos);
        if (open == std::string::npos)
            return true;
        if (text[open] == '/')
            return false;
        const size_t close = text.find('"', open + 1);
        if (close == std::string::npos)
            return false;
        // The string is stored without its quotes; its characters are taken as they stand.
        strings.emplace_back(text, open + 1, close - open - 1);
        pos = close + 1;
    }
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Only spaces and tabs separate the words of a colour line.
bool isSpace(char c) { return c == ' ' || c == '\t'; }

struct Colour {
    guchar rgb[3] = { 0, 0, 0 };
    bool transparent = false;
};

// The part after the pixel characters: exactly "c #RRGGBB" or "c None".
bool parseColour(const std::string& text, Colour& colour)
{
    std::vector<std::string> words;
    for (size_t pos = 0; pos < text.size();) {
        while (pos < text.size() && isSpace(text[pos]))
            ++pos;
        size_t end = pos;
        while (end < text.size() && !isSpace(text[end]))
            ++end;
        if (end > pos)
            words.emplace_back(text, pos, end - pos);
        pos = end;
    }
    // Example: "c #FF8000 s name" has four words and is refused, sending the file to GDK's loader.
    if (words.size() != 2 || words[0] != "c")
        return false;
    const std::string& value = words[1];
    if (g_ascii_strcasecmp(value.c_str(), "None") == 0) {
        colour.transparent = true;
        return true;
    }
    if (value.size() != 7 || value[0] != '#')
        return false;
    for (int channel = 0; channel < 3; ++channel) {
        const int high = hexDigit(value[1 + 2 * channel]);
        const int low = hexDigit(value[2 + 2 * channel]);
        if (high < 0 || low < 0)
            return false;
        // Two hex digits make one channel: "80" gives 8 × 16 + 0 = 128.
        colour.rgb[channel] = static_cast<guchar>(high * 16 + low);
    }
    return true;
}

GdkPixmap* pixmapFromImage(const XpmImage& image, GdkColormap* colormap, GdkBitmap** mask)
{
    // The pixmap takes the depth of the colormap's visual and is created for that screen's root
    // window.
    GdkWindow* root = gdk_screen_get_root_window(gdk_colormap_get_screen(colormap));
    GdkPixmap* pixmap
        = gdk_pixmap_new(root, image.width, image.height, gdk_colormap_get_visual(colormap)->depth);
    gdk_drawable_set_colormap(pixmap, colormap);
    GdkGC* gc = gdk_gc_new(pixmap);
    // Rows are packed tightly at three bytes per pixel, matching the rowstride of width × 3.
    gdk_draw_rgb_image(pixmap, gc, 0, 0, image.width, image.height, GDK_RGB_DITHER_NORMAL,
        image.rgb.data(), image.width * 3);
    g_object_unref(gc);
    if (mask != nullptr) {
        *mask = gdk_bitmap_create_from_data(
            root, reinterpret_cast<const gchar*>(image.maskBits.data()), image.width, image.height);
    }
    return pixmap;
}

} // namespace

std::optional<XpmImage> decodePlainXpm(const std::string& text)
{
    std::vector<std::string> strings;
    if (!quotedStrings(text, strings) || strings.empty())
        return std::nullopt;

    int width = 0, height = 0, colourCount = 0, charsPerPixel = 0;
    char rest = 0;
    // Exactly four numbers are accepted; "16 16 2 1" yields 4, while a header with a hotspot, "16
    // 16 2 1 8 8", yields 5 and is refused.
    if (std::sscanf(strings[0].c_str(), "%d %d %d %d %c", &width, &height, &colourCount,
            &charsPerPixel, &rest)
        != 4)
        return std::nullopt;
    // Example: 2 colours and 16 rows need at least 19 strings; any strings after the rows are
    // ignored.
    if (width <= 0 || height <= 0 || static_cast<long long>(width) * height > maxPixels
        || (charsPerPixel != 1 && charsPerPixel != 2) || colourCount <= 0
        || static_cast<size_t>(colourCount) + static_cast<size_t>(height) + 1 > strings.size())
        return std::nullopt;

    // Pixel characters index the table directly; characters no colour line
    // names take the first colour, as GDK does.
    std::vector<Colour> colours(static_cast<size_t>(colourCount));
    // The table has one slot per possible 1- or 2-byte key; every slot starts at colour 0.
    std::vector<int> colourOf(charsPerPixel == 1 ? 256 : 65536, 0);
    // With two characters the key is first × 256 + second, so bytes 1 and 2 give 258.
    auto keyAt = [charsPerPixel](const std::string& s, size_t pos) {
        const auto first = static_cast<unsigned char>(s[pos]);
        return charsPerPixel == 1 ? first : (first << 8) | static_cast<unsigned char>(s[pos + 1]);
    };
    bool anyTransparent = false;
    for (int i = 0; i < colourCount; ++i) {
        const std::string& line = strings[1 + static_cast<size_t>(i)];
        // The pixel characters are cut off and the remainder must parse as a colour.
        if (line.size() < static_cast<size_t>(charsPerPixel)
            || !parseColour(line.substr(static_cast<size_t>(charsPerPixel)), colours[i]))
            return std::nullopt;
        anyTransparent = anyTransparent || colours[i].transparent;
        // A character named twice takes its last colour, as in GDK's table.
        colourOf[keyAt(line, 0)] = i;
    }

    XpmImage image;
    image.width = width;
    image.height = height;
    image.rgb.resize(static_cast<size_t>(width) * height * 3);
    // Mask rows are padded to whole bytes: width 10 gives 2 bytes per row.
    const size_t maskStride = (static_cast<size_t>(width) + 7) / 8;
    // Without a transparent colour every bit starts set and every pixel shows; otherwise all start
    // clear and only opaque pixels are set.
    image.maskBits.assign(maskStride * height, anyTransparent ? 0x00 : 0xff);
    const size_t rowChars = static_cast<size_t>(width) * charsPerPixel;
    guchar* out = image.rgb.data();
    for (int y = 0; y < height; ++y) {
        // Rows follow the header and the colour lines, so row y is string 1 + colourCount + y.
        const std::string& row = strings[1 + static_cast<size_t>(colourCount + y)];
        // GDK leaves a short row's pixels undefined; that is no plain image.
        if (row.size() < rowChars)
            return std::nullopt;
        guchar* maskRow = image.maskBits.data() + maskStride * y;
        for (int x = 0; x < width; ++x, out += 3) {
            const Colour& colour
                = colours[colourOf[keyAt(row, static_cast<size_t>(x) * charsPerPixel)]];
            std::memcpy(out, colour.rgb, 3);
            if (anyTransparent && !colour.transparent)
                maskRow[x / 8] |= static_cast<guchar>(1u << (x % 8));
        }
    }
    return image;
}

GdkPixmap* loadXpmPixmap(const std::string& path, GdkColormap* colormap, GdkBitmap** mask)
{
    // The mask is cleared first so that every early return leaves it null.
    if (mask != nullptr)
        *mask = nullptr;
    gchar* contents = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(path.c_str(), &contents, &length, nullptr))
        return nullptr;
    const std::optional<XpmImage> image = decodePlainXpm(std::string(contents, length));
    g_free(contents);
    if (image)
        return pixmapFromImage(*image, colormap, mask);
    // GDK's own loader gets the path with no window, only the colormap.
    return gdk_pixmap_colormap_create_from_xpm(nullptr, colormap, mask, nullptr, path.c_str());
}

} // namespace QelK
