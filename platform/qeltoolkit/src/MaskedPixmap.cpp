/*
 * Allocates the square colour pixmap and one-bit mask that subclasses draw into, and releases
 * whichever of them exist on destruction.
 */
#include "MaskedPixmap.h"

namespace QelK {

MaskedPixmap::MaskedPixmap(int size)
{
    if (size <= 0)
        return;
    pixmap_ = gdk_pixmap_new(gdk_get_default_root_window(), size, size, -1);
    mask_ = gdk_pixmap_new(nullptr, size, size, 1);
}

MaskedPixmap::~MaskedPixmap()
{
    if (pixmap_ != nullptr)
        g_object_unref(pixmap_);
    if (mask_ != nullptr)
        g_object_unref(mask_);
}

cairo_t* MaskedPixmap::beginMask() const
{
    cairo_t* cr = gdk_cairo_create(mask_);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    // SOURCE replaces pixels instead of blending, so painting transparent really clears the mask.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, 0, 0, 0, 0);
    cairo_paint(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    return cr;
}

} // namespace QelK
