// A square image the toolkit draws itself (step arrows, the cross and tick,
// numpad key faces): a pixmap with a one-bit mask, so that it goes on a
// button face like any XPM image. Owns both; the kinds of image draw into
// them in their own constructors.
#pragma once

#include <cairo.h>
#include <gdk/gdk.h>

namespace QelK {

class MaskedPixmap {
public:
    virtual ~MaskedPixmap();
    MaskedPixmap(const MaskedPixmap&) = delete;
    MaskedPixmap& operator=(const MaskedPixmap&) = delete;

    GdkPixmap* pixmap() const { return pixmap_; }
    GdkBitmap* mask() const { return mask_; }

protected:
    // Both stay null for a size of zero or less.
    explicit MaskedPixmap(int size);

    // A context on the mask, cleared to fully transparent, drawing opaque
    // without antialiasing (the mask is one bit deep). The caller destroys it.
    cairo_t* beginMask() const;

private:
    GdkPixmap* pixmap_ = nullptr;
    GdkBitmap* mask_ = nullptr;
};

} // namespace QelK
