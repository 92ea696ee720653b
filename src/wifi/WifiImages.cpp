/*
 * Turns an image name into its path under the pixmaps directory, and a ConnMan strength into the
 * file name of one of five signal images.
 */
#include "wifi/WifiImages.h"

#include "system/SystemPath.h"

namespace dorovozez {

std::string wifiPixmapPath(const std::string& file)
{
    return systemPath("/usr/share/zozevi/pixmaps/" + file);
}

int signalLevel(unsigned strength)
{
    if (strength == 0)
        return 0;
    if (strength <= 25)
        return 1;
    if (strength <= 50)
        return 2;
    if (strength <= 75)
        return 3;
    return 4;
}

std::string signalImageFile(unsigned strength)
{
    // For example, strength 40 gives level 2 and so "signal_strength_2_36x36.xpm"; strengths above
    // 100 still give level 4.
    return "signal_strength_" + std::to_string(signalLevel(strength)) + "_36x36.xpm";
}

} // namespace dorovozez
