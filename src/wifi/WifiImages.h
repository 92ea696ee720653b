// Where the WiFi pages find their images, and the choice of image for a
// signal strength.
//
// All images lie in "/usr/share/zozevi/pixmaps/" (through the sandbox path
// mapping). No GUI here: callers load the files themselves.
#pragma once

#include <string>

namespace dorovozez {

// The full path of a WiFi image, e.g. wifiPixmapPath("lock_36x36.xpm").
std::string wifiPixmapPath(const std::string& file);

// The step 0 to 4 of the signal images for ConnMan's Strength (0 to 100):
// 0 is 0, 1 to 25 is 1, 26 to 50 is 2, 51 to 75 is 3, 76 and more is 4.
int signalLevel(unsigned strength);

// "signal_strength_<level>_36x36.xpm" for that strength.
std::string signalImageFile(unsigned strength);

} // namespace dorovozez
