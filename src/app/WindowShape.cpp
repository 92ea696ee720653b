/*
 * Gives a window the outline of a ShapeMask by packing it into a GDK bitmap and combining it as
 * the widget's shape.
 */
#include "app/WindowShape.h"

#include "app/ShapeMask.h"

#include <gtkmm/window.h>

namespace dorovozez {

void applyShapeMask(Gtk::Window& window, const ShapeMask& mask)
{
    const std::vector<unsigned char> bits = mask.bits();
    // A null drawable is passed, so the bitmap belongs to the default screen.
    GdkBitmap* bitmap = gdk_bitmap_create_from_data(
        nullptr, reinterpret_cast<const gchar*>(bits.data()), mask.width(), mask.height());
    if (bitmap == nullptr)
        return;
    gtk_widget_shape_combine_mask(GTK_WIDGET(window.gobj()), bitmap, 0, 0);
    // Drops this function's reference once the mask is handed to the widget.
    g_object_unref(bitmap);
}

} // namespace dorovozez
