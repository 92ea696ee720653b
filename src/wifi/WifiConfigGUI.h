// The WiFi tab of the settings program: the WiFi logo above the WiFi
// controller (CM_ConnMan), which does the work. Building it also sets up
// the WiFi module's log ("/tmp/zozevi.log").
#pragma once

#include "wifi/CM_ConnMan.h"

#include <gtkmm/fixed.h>
#include <gtkmm/image.h>

#include <string>

namespace QelK {
class QelGeneralMM;
}

namespace dorovozez {

class WifiConfigGUI : public Gtk::Fixed {
public:
    // argc and argv are the program's remaining arguments; the tab takes
    // none of them. intervals: the controller's waits (see WifiIntervals).
    WifiConfigGUI(int argc, char** argv, QelK::QelGeneralMM* context,
        const WifiIntervals& intervals = WifiIntervals());
    ~WifiConfigGUI() override;

    CM_ConnMan& controller() { return connman; }

private:
    QelK::QelGeneralMM* general;
    std::string logoImage;
    CM_ConnMan connman;
    Gtk::Image logo;
};

} // namespace dorovozez
