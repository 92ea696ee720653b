// Turns the XPM files the terminal ships into server-side pixmaps with their
// transparency masks, quickly: the images are plain (one or two characters
// per pixel, colours as "#RRGGBB" or "None"), and reading such a file with
// a lookup table per pixel is many times faster than GDK's general loader,
// which dominates the program's start-up otherwise.
//
// Any file outside that plain form goes through GDK's own loader, so every
// XPM loads; the plain ones give the same pixels and masks as GDK's.
#pragma once

#include <gdk/gdk.h>

#include <optional>
#include <string>
#include <vector>

namespace QelK {

// An XPM image decoded in memory. Transparent pixels are black in `rgb`
// (as GDK leaves them in the pixmap) and clear in `maskBits`.
struct XpmImage {
    int width = 0;
    int height = 0;
    std::vector<guchar> rgb; // 3 bytes per pixel, rows without padding
    std::vector<guchar> maskBits; // 1 bit per pixel, least significant first, rows padded to bytes
};

// Decodes the text of a plain XPM file; nullopt when the text is not of
// the plain form (GDK's loader is then the one to ask).
std::optional<XpmImage> decodePlainXpm(const std::string& text);

// Loads an XPM file as a pixmap for colormap, with its mask in *mask (a
// solid one for an image without transparency). Null, with *mask null,
// when the file cannot be read or is no image. The caller owns both.
GdkPixmap* loadXpmPixmap(const std::string& path, GdkColormap* colormap, GdkBitmap** mask);

} // namespace QelK
