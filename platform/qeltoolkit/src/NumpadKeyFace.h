// The face of one numpad key: its text ("7", "DEL", "+/-") drawn large in
// white with a thin black rim into a pixmap with a mask, so that it goes on
// a touch button like any XPM image and reads on the dark face as well as
// on the amber one of a held key. Owns both.
#pragma once

#include <gdk/gdk.h>

#include <string>

namespace QelK {

class NumpadKeyFace {
public:
    // size: the square image's edge; the text is made smaller until it
    // fits, starting at fontSize points.
    NumpadKeyFace(const std::string& text, int size, int fontSize);
    ~NumpadKeyFace();
    NumpadKeyFace(const NumpadKeyFace&) = delete;
    NumpadKeyFace& operator=(const NumpadKeyFace&) = delete;

    GdkPixmap* pixmap() const { return pixmap_; }
    GdkBitmap* mask() const { return mask_; }

private:
    GdkPixmap* pixmap_ = nullptr;
    GdkBitmap* mask_ = nullptr;
};

} // namespace QelK
