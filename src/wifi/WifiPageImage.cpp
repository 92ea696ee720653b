/*
 * Sets a toolkit-loaded XPM pixmap, with its transparency mask, on a GTK image.
 */
#include "wifi/WifiPageImage.h"

#include <qeltoolkit/QelGeneralMM.h>

namespace dorovozez {

void setWifiImage(QelK::QelGeneralMM* context, Gtk::Image& image, const std::string& path)
{
    GdkBitmap* mask = nullptr;
    // A null context or an empty path skips loading, so the image is cleared below.
    GdkPixmap* pixmap
        = context != nullptr && !path.empty() ? context->create_pixmap(path, &mask) : nullptr;
    if (pixmap == nullptr) {
        image.clear();
        return;
    }
    gtk_image_set_from_pixmap(image.gobj(), pixmap, mask);
}

} // namespace dorovozez
