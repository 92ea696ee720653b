// An up or down chevron the toolkit draws itself for the step buttons of
// its pop-ups, rendered once into a pixmap with a mask so that it goes on
// a button face like any XPM image. Owns both.
#pragma once

#include <gdk/gdk.h>

namespace QelK {

class ArrowPixmap {
public:
    enum class Direction { Up, Down };

    ArrowPixmap(Direction direction, int size);
    ~ArrowPixmap();
    ArrowPixmap(const ArrowPixmap&) = delete;
    ArrowPixmap& operator=(const ArrowPixmap&) = delete;

    GdkPixmap* pixmap() const { return pixmap_; }
    GdkBitmap* mask() const { return mask_; }

private:
    GdkPixmap* pixmap_ = nullptr;
    GdkBitmap* mask_ = nullptr;
};

} // namespace QelK
