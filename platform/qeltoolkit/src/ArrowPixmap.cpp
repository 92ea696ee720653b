/*
 * Makes an up or down chevron as a white pixmap whose mask gives it its shape. traceChevron lays
 * out the three-point path, strokeChevron strokes it with round caps and joins, and the
 * constructor paints the pixmap before stroking the path into the mask.
 */
#include "ArrowPixmap.h"

#include <cairo.h>

namespace QelK {
namespace {

void traceChevron(cairo_t* cr, ArrowPixmap::Direction direction, double size)
{
    // Points are fractions of size: for 48 the Up path runs (9.6, 32.64), (24, 15.36), (38.4,
    // 32.64).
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
    : MaskedPixmap(size)
{
    // A non-positive size skips all drawing.
    if (size <= 0)
        return;
    const double stroke = size * 0.14;

    // The image is plain white; the mask gives it its shape.
    cairo_t* cr = gdk_cairo_create(pixmap());
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_destroy(cr);

    // One bit deep: no antialiasing.
    cr = beginMask();
    strokeChevron(cr, direction, size, stroke);
    cairo_destroy(cr);
}

} // namespace QelK
