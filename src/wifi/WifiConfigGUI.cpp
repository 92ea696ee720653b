/*
 * Builds the Wi-Fi settings page as a 480 by 672 widget: the logo image is placed at 25,10 and the
 * connman panel at 15,112, with construction and destruction traced through MethodTrace.
 */
#include "wifi/WifiConfigGUI.h"

#include "system/SystemPath.h"
#include "widgets/MethodTrace.h"
#include "wifi/WifiLog.h"
#include "wifi/WifiPageImage.h"

namespace dorovozez {

WifiConfigGUI::WifiConfigGUI(
    int, char**, QelK::QelGeneralMM* context, const WifiIntervals& intervals)
    : general(context)
    , logoImage(systemPath("/usr/share/dorovozez/pixmaps/ardmoor_wireless.xpm"))
    , connman(context, intervals)
{
    MethodTrace trace(general, __PRETTY_FUNCTION__);
    configureWifiLog();
    set_size_request(480, 672);
    setWifiImage(general, logo, logoImage);
    put(logo, 25, 10);
    put(connman, 15, 112);
}

WifiConfigGUI::~WifiConfigGUI() { MethodTrace trace(general, __PRETTY_FUNCTION__); }

} // namespace dorovozez
