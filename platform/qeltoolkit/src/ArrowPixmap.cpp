#include "ArrowPixmap.h"

#include <cairo.h>

namespace QelK {
namespace {

void traceChevron(cairo_t* cr, ArrowPixmap::Direction direction, double size)
{
    const double margin = size * 0.2;
    const double high = size * 0.32;
    const double low = size * 0.68;
    if (direction == ArrowPixmap::Direction::Up) {
        cairo_move_to(cr, margin, low);
        cairo_line_to(cr, size / 2, high);
        cairo_line_to(cr, size - margin, low);
    } else {
        cairo_move_to(cr, margin, high);
        cairo_line_to(cr, size / 2, low);
        cairo_line_to(cr, size - margin, high);
    }
}

void strokeChevron(cairo_t* cr, ArrowPixmap::Direction direction, double size, double width)
{
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    traceChevron(cr, direction, size);
    cairo_stroke(cr);
}

} // namespace

ArrowPixmap::ArrowPixmap(Direction direction, int size)
{
    if (size <= 0)
        return;
    const double stroke = size * 0.14;
    pixmap_ = gdk_pixmap_new(gdk_get_default_root_window(), size, size, -1);
    mask_ = gdk_pixmap_new(nullptr, size, size, 1);

    // The image is plain white; the mask gives it its shape.
    cairo_t* cr = gdk_cairo_create(pixmap_);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_destroy(cr);

    // One bit deep: no antialiasing.
    cr = gdk_cairo_create(mask_);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, 0, 0, 0, 0);
    cairo_paint(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    strokeChevron(cr, direction, size, stroke);
    cairo_destroy(cr);
}

ArrowPixmap::~ArrowPixmap()
{
    if (pixmap_ != nullptr)
        g_object_unref(pixmap_);
    if (mask_ != nullptr)
        g_object_unref(mask_);
}

} // namespace QelK
