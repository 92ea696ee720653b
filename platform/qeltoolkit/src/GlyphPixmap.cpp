#include "GlyphPixmap.h"

#include <cairo.h>

namespace QelK {
namespace {

void tracePath(cairo_t* cr, GlyphPixmap::Shape shape, double size)
{
    const double margin = size * 0.18;
    if (shape == GlyphPixmap::Shape::Cross) {
        cairo_move_to(cr, margin, margin);
        cairo_line_to(cr, size - margin, size - margin);
        cairo_move_to(cr, size - margin, margin);
        cairo_line_to(cr, margin, size - margin);
    } else {
        cairo_move_to(cr, margin, size * 0.52);
        cairo_line_to(cr, size * 0.42, size - margin);
        cairo_line_to(cr, size - margin, margin);
    }
}

void strokeGlyph(cairo_t* cr, GlyphPixmap::Shape shape, double size, double width)
{
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    tracePath(cr, shape, size);
    cairo_stroke(cr);
}

} // namespace

GlyphPixmap::GlyphPixmap(Shape shape, int size)
    : MaskedPixmap(size)
{
    if (size <= 0)
        return;
    const double stroke = size * 0.16;

    // Colours for sunlight: a saturated red cross and green tick, each with
    // a white rim so that they stand out on the dark and the amber face.
    cairo_t* cr = gdk_cairo_create(pixmap());
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    if (shape == Shape::Cross)
        cairo_set_source_rgb(cr, 0.93, 0.16, 0.12);
    else
        cairo_set_source_rgb(cr, 0.10, 0.75, 0.25);
    strokeGlyph(cr, shape, size, stroke);
    cairo_destroy(cr);

    // The mask is one bit deep: no antialiasing, and a little wider than
    // the coloured stroke so the white rim shows.
    cr = beginMask();
    strokeGlyph(cr, shape, size, stroke + 4);
    cairo_destroy(cr);
}

} // namespace QelK
