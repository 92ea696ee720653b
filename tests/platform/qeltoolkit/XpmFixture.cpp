/*
 * Keeps one private directory per fixture for generated images. The constructor creates it from a
 * template whose six X's GLib replaces, and throws with GLib's message on failure. write builds
 * XPM text with one colour keyed 'x', plus a space keyed None when a frame is asked for, and one
 * quoted row per line. It hands that text to writeRaw, which throws if the stream failed.
 */
#include "XpmFixture.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace qelk_test {

XpmFixture::XpmFixture()
{
    GError* error = nullptr;
    gchar* dir = g_dir_make_tmp("qelk-xpm-XXXXXX", &error);
    if (dir == nullptr) {
        const std::string message = error->message;
        g_error_free(error);
        throw std::runtime_error("cannot create a temporary directory: " + message);
    }
    directory_ = dir;
    g_free(dir);
}

XpmFixture::~XpmFixture()
{
    GDir* dir = g_dir_open(directory_.c_str(), 0, nullptr);
    if (dir != nullptr) {
        // Only direct entries are removed, which leaves g_rmdir an emptied directory to delete.
        while (const gchar* name = g_dir_read_name(dir))
            g_remove((directory_ + "/" + name).c_str());
        g_dir_close(dir);
    }
    g_rmdir(directory_.c_str());
}

std::string XpmFixture::write(
    const std::string& name, int width, int height, unsigned rgb, int transparentFrame) const
{
    char colour[8];
    std::snprintf(colour, sizeof colour, "#%06X", rgb & 0xffffffu);
    std::string text = "/* XPM */\nstatic char* image[] = {\n";
    // Only framed images declare the transparent colour.
    const bool transparent = transparentFrame > 0;
    text += "\"" + std::to_string(width) + " " + std::to_string(height) + " "
        + (transparent ? "2" : "1") + " 1\",\n";
    if (transparent)
        text += "\"  c None\",\n";
    text += std::string("\"x c ") + colour + "\",\n";
    for (int y = 0; y < height; ++y) {
        std::string row;
        for (int x = 0; x < width; ++x) {
            // A pixel belongs to the frame when it lies within transparentFrame of any edge: width
            // 5, height 3 and frame 1 give a row of five spaces, then ' xxx ', then five spaces.
            const bool frame = x < transparentFrame || y < transparentFrame
                || x >= width - transparentFrame || y >= height - transparentFrame;
            row += frame ? ' ' : 'x';
        }
        text += "\"" + row + "\"" + (y + 1 < height ? ",\n" : "\n");
    }
    text += "};\n";
    return writeRaw(name + ".xpm", text);
}

std::string XpmFixture::writeRaw(const std::string& name, const std::string& content) const
{
    const std::string path = directory_ + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out)
        throw std::runtime_error("cannot write " + path);
    return path;
}

} // namespace qelk_test
