// The application shell: start-up in its fixed order, the process-wide
// values the pages read, the handlers that open and close the main window,
// and the close request that other programs send through VQel IPC.
//
// The configuration button is shown and drawn first, so that the operator
// sees the program at once; the pages follow in their fixed order, and a
// tap that arrives meanwhile opens the main window as soon as it is built.
//
// One Shell exists per process. Its pages and windows live until the main
// loop ends; the process is normally ended by a signal (see CrashHandler).
#pragma once

#include "app/CommandLine.h"
#include "system/Brand.h"

#include <gdk/gdk.h>
#include <glibmm/dispatcher.h>
#include <vqelipc/VQelIPC.h>

#include <memory>

namespace QelK {
class QelGeneralMM;
}

namespace VTCONF {
class VtConfig;
}

namespace dorovozez {

class ConfigBtn;
class ContrastVolumeGUI;
class EmbedVtWs0;
class InfoGUI;
class MainPage;
class PdfGUI;
class SettingsGUI;
class SettingsUnitsGUI;
class SystemInfo;
class TimeDateLangGUI;
class WifiConfigGUI;
class UnitListPixmaps;

// Process-wide values set from the command line and read by the pages.
extern Brand brand; // Larmo until the command line says otherwise
extern int systemInfoEnabled; // the system-information page gets a tab

class Shell {
public:
    // Runs the program: start-up, main loop, orderly end. Returns the exit
    // status.
    static int run(int argc, char** argv);

private:
    // argc/argv: what is left of the command line for the pages (the
    // program name only).
    Shell(const CommandLineOptions& options, VTCONF::VtConfig* config, int argc, char** argv);
    ~Shell();

    // Builds, maps and draws the configuration button.
    void showConfigButton();
    bool on_config_clicked(GdkEventButton* event);
    bool on_exit_clicked(GdkEventButton* event);
    void closeAllWindows();
    static void onVQelIpcEvent(vqelipcevent event);

    CommandLineOptions options;
    VTCONF::VtConfig* config;
    std::unique_ptr<QelK::QelGeneralMM> general;
    std::unique_ptr<ContrastVolumeGUI> screenPage;
    std::unique_ptr<PdfGUI> manualPage;
    std::unique_ptr<TimeDateLangGUI> timeDatePage;
    std::unique_ptr<InfoGUI> infoPage;
    std::unique_ptr<UnitListPixmaps> listPixmaps; // lent to the units page
    std::unique_ptr<SettingsGUI> settingsPage;
    std::unique_ptr<SettingsUnitsGUI> unitsPage;
    std::unique_ptr<EmbedVtWs0> embedVtPage;
    std::unique_ptr<WifiConfigGUI> wifiPage;
    std::unique_ptr<SystemInfo> systemInfoPage;
    std::unique_ptr<MainPage> mainPage;
    std::unique_ptr<ConfigBtn> configBtn;
    bool openRequested = false; // tapped before the main window existed
};

} // namespace dorovozez
