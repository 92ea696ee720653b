// Puts an XPM image of the toolkit context into a Gtk::Image of a WiFi page.
#pragma once

#include <gtkmm/image.h>

#include <string>

namespace QelK {
class QelGeneralMM;
}

namespace dorovozez {

// The context keeps the pixmap; an image that cannot be loaded leaves the
// widget empty. An empty path empties it too.
void setWifiImage(QelK::QelGeneralMM* context, Gtk::Image& image, const std::string& path);

} // namespace dorovozez
