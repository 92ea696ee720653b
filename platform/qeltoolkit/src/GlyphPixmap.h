// A symbol the toolkit draws itself (the refusal cross and the consent tick
// of the message boxes), rendered once into a pixmap with a mask so that it
// can go on a button face like any XPM image. Owns both.
#pragma once

#include <gdk/gdk.h>

namespace QelK {

class GlyphPixmap {
public:
    enum class Shape { Cross, Tick };

    GlyphPixmap(Shape shape, int size);
    ~GlyphPixmap();
    GlyphPixmap(const GlyphPixmap&) = delete;
    GlyphPixmap& operator=(const GlyphPixmap&) = delete;

    GdkPixmap* pixmap() const { return pixmap_; }
    GdkBitmap* mask() const { return mask_; }

private:
    GdkPixmap* pixmap_ = nullptr;
    GdkBitmap* mask_ = nullptr;
};

} // namespace QelK
