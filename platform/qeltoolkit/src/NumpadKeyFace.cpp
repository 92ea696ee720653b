#include "NumpadKeyFace.h"

#include <cairo.h>
#include <pango/pangocairo.h>

namespace QelK {
namespace {

constexpr int RimWidth = 3;
constexpr int SmallestFont = 8;

// A layout of the text in the largest size from fontSize down that leaves
// room for the rim inside the image.
PangoLayout* fittedLayout(cairo_t* cr, const std::string& text, int size, int fontSize)
{
    PangoLayout* layout = pango_cairo_create_layout(cr);
    pango_layout_set_text(layout, text.c_str(), -1);
    for (int points = fontSize; points >= SmallestFont; --points) {
        PangoFontDescription* font = pango_font_description_from_string(
            ("VQel Mono 3x4,DejaVu Sans,Sans Bold " + std::to_string(points)).c_str());
        pango_layout_set_font_description(layout, font);
        pango_font_description_free(font);
        int width = 0, height = 0;
        pango_layout_get_pixel_size(layout, &width, &height);
        if (width + 2 * RimWidth <= size && height + 2 * RimWidth <= size)
            break;
    }
    return layout;
}

void textPath(cairo_t* cr, PangoLayout* layout, int size)
{
    PangoRectangle ink {};
    pango_layout_get_pixel_extents(layout, &ink, nullptr);
    // Centred on the ink, not the logical box: digits sit in the middle of
    // the key rather than on the font's baseline grid.
    cairo_move_to(cr, (size - ink.width) / 2.0 - ink.x, (size - ink.height) / 2.0 - ink.y);
    pango_cairo_layout_path(cr, layout);
}

} // namespace

NumpadKeyFace::NumpadKeyFace(const std::string& text, int size, int fontSize)
    : MaskedPixmap(size)
{
    if (size <= 0)
        return;

    cairo_t* cr = gdk_cairo_create(pixmap());
    PangoLayout* layout = fittedLayout(cr, text, size, fontSize);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    textPath(cr, layout, size);
    cairo_set_line_width(cr, RimWidth);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
    cairo_set_source_rgb(cr, 0.96, 0.97, 0.98);
    cairo_fill(cr);

    // One bit deep: the glyphs and their rim, nothing of the black around.
    cairo_t* maskCr = beginMask();
    textPath(maskCr, layout, size);
    cairo_set_line_width(maskCr, RimWidth);
    cairo_set_line_join(maskCr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(maskCr);
    cairo_fill(maskCr);
    cairo_destroy(maskCr);

    g_object_unref(layout);
    cairo_destroy(cr);
}

} // namespace QelK
