// Drawing helpers shared by the toolkit's widgets and context: copying a
// pixmap through its mask onto a drawable, limited to a rectangle, and
// filling with a plain colour. Kept apart so that every widget clips and
// masks images the same way.
#pragma once

#include <gdk/gdk.h>

namespace QelK {

// Size of a drawable; 0 x 0 for null.
void drawableSize(GdkDrawable* drawable, int& width, int& height);

// Draws pixmap onto target with the image's top-left corner at
// (destX, destY), only inside clip (in target coordinates) and, with a mask,
// only where the mask is set. Parts outside the image or the clip are left
// alone.
void drawPixmapClipped(GdkDrawable* target, GdkPixmap* pixmap, GdkBitmap* mask, int destX,
    int destY, const GdkRectangle& clip);

// Fills a rectangle of target with the colour 0xRRGGBB.
void fillRectangle(GdkDrawable* target, int rgb, int x, int y, int width, int height);

} // namespace QelK
