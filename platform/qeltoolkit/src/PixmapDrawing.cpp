/*
 * Measures drawables, copies a pixmap onto a target through an optional mask, and fills rectangles
 * with a packed colour. The copy is limited to where the image, the clip rectangle and the target
 * overlap. A null drawable measures 0 x 0, so that overlap becomes empty.
 */
#include "PixmapDrawing.h"

#include <algorithm>

namespace QelK {

void drawableSize(GdkDrawable* drawable, int& width, int& height)
{
    width = 0;
    height = 0;
    if (drawable != nullptr)
        gdk_drawable_get_size(drawable, &width, &height);
}

void drawPixmapClipped(GdkDrawable* target, GdkPixmap* pixmap, GdkBitmap* mask, int destX,
    int destY, const GdkRectangle& clip)
{
    if (target == nullptr || pixmap == nullptr)
        return;
    int imageWidth = 0, imageHeight = 0;
    drawableSize(pixmap, imageWidth, imageHeight);
    int targetWidth = 0, targetHeight = 0;
    drawableSize(target, targetWidth, targetHeight);

    // Copying beyond either drawable's edge leaves undefined pixels behind,
    // so the copy is limited to what both hold.
    const int left = std::max({ destX, clip.x, 0 });
    const int top = std::max({ destY, clip.y, 0 });
    // Example: a 40x40 image at (-10, 5), clip (0, 0, 100, 100) and a 200x200 target give left 0,
    // top 5, right 30, bottom 45. The copy then starts 10 pixels into the image.
    const int right = std::min({ destX + imageWidth, clip.x + clip.width, targetWidth });
    const int bottom = std::min({ destY + imageHeight, clip.y + clip.height, targetHeight });
    if (right <= left || bottom <= top)
        return;

    GdkGC* gc = gdk_gc_new(target);
    if (mask != nullptr) {
        gdk_gc_set_clip_mask(gc, mask);
        // The mask origin follows the image's corner, not the clipped copy's. This keeps mask bits
        // lined up with image pixels when the left or top is cut off.
        gdk_gc_set_clip_origin(gc, destX, destY);
    }
    gdk_draw_drawable(
        target, gc, pixmap, left - destX, top - destY, left, top, right - left, bottom - top);
    g_object_unref(gc);
}

void fillRectangle(GdkDrawable* target, int rgb, int x, int y, int width, int height)
{
    if (target == nullptr || width <= 0 || height <= 0)
        return;
    cairo_t* cr = gdk_cairo_create(target);
    // Each 8-bit channel is scaled to 0..1, e.g. 0x3366ff gives 0.2, 0.4, 1.0.
    cairo_set_source_rgb(
        cr, ((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0);
    cairo_rectangle(cr, x, y, width, height);
    cairo_fill(cr);
    cairo_destroy(cr);
}

} // namespace QelK
