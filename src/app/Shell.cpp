/*
 * Runs the whole program. Shell::run sets up GTK, the crash handler, the VT settings and the IPC
 * link, reads the command line into process-wide values, then builds one Shell in a block, runs
 * the main loop and tears down in a fixed order. The constructor shows the configuration button
 * first and draws it, then builds the pages on one shared QelGeneralMM, picks the tabs through
 * notebookTabs and builds the main window. Close requests from IPC callbacks reach closeAllWindows
 * through a Glib::Dispatcher kept in a file-scope atomic pointer. The destructor frees windows and
 * pages before the toolkit singletons and the shared context.
 */
#include "app/Shell.h"

#include "app/ConfigBtn.h"
#include "app/CrashHandler.h"
#include "app/MainPage.h"
#include "app/TabTable.h"
#include "system/SystemPath.h"

#include "display/ContrastVolumeGUI.h"
#include "info/EmbedVtWs0.h"
#include "info/InfoGUI.h"
#include "info/PdfGUI.h"
#include "regional/SettingsUnitsGUI.h"
#include "regional/TimeDateLangGUI.h"
#include "regional/UnitListPixmaps.h"
#include "terminal/SettingsGUI.h"
#include "terminal/SystemInfo.h"
#include "vtconfig/VtConfig.h"
#include "vtconfig/VtConfigError.h"
#include "wifi/WifiConfigGUI.h"

#include <gtkmm/main.h>
#include <qeltoolkit/QelGeneralMM.h>
#include <qeltoolkit/QelKeyboardMM.h>
#include <qeltoolkit/QelNumpadMM.h>
#include <vqelipc/VQelIPC.h>

#include <atomic>
#include <cstdio>

namespace dorovozez {

// Read by the pages through the header's extern; stays Larmo unless the command line sets another
// brand.
Brand brand = Brand::Larmo;
int systemInfoEnabled = 0;

namespace {

// Carries close requests from the IPC library's thread into the GUI thread.
std::atomic<Glib::Dispatcher*> closeDispatcher { nullptr };

} // namespace

int Shell::run(int argc, char** argv)
{
    // Whole lines reach the log even when a signal ends the process.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    // Must exist before the dispatcher and any widget is created.
    Gtk::Main kit(argc, argv);
    installCrashHandler();

    // The settings are loaded before any window; a VtConfigError ends the program with status 1
    // before IPC starts.
    std::unique_ptr<VTCONF::VtConfig> config;
    try {
        config = std::make_unique<VTCONF::VtConfig>();
    } catch (const VTCONF::VtConfigError& error) {
        // Without settings the VT pages cannot work; say why and stop.
        std::printf("%s\n", error.what());
        return 1;
    }

    // Created on the GUI thread, so an emit from another thread runs its slots in this thread's
    // main loop.
    auto* dispatcher = new Glib::Dispatcher();
    closeDispatcher.store(dispatcher);
    VQelIPCInit(VQELIPC_APP_SETTINGS, true);

    // An invalid argument prints the usage text and ends with status 0.
    const CommandLineResult commandLine = parseCommandLine(argc, argv);
    if (!commandLine.valid) {
        std::fputs(usageText(commandLine.invalidArgument).c_str(), stdout);
        std::fflush(stdout);
        return 0;
    }
    // Set before the Shell is built, because its constructor and notebookTabs read both globals.
    brand = commandLine.options.brand;
    systemInfoEnabled = commandLine.options.systemInfoEnabled;
    // Everything built from here on sees the program name only.
    const int pageArgc = 1;

    {
        // Only the program name is passed on to the pages (pageArgc is 1). The Shell lives in this
        // block, so it is destroyed after the IPC link is closed and the dispatcher deleted.
        Shell shell(commandLine.options, config.get(), pageArgc, argv);
        // Connected before the IPC close callbacks are registered, so an emit always finds the
        // Shell's slot.
        dispatcher->connect(sigc::mem_fun(shell, &Shell::closeAllWindows));
        VQelIPCSetCallback(VQELIPC_EVENT_CLOSE_WINDOWS, &Shell::onVQelIpcEvent);
        VQelIPCSetCallback(VQELIPC_EVENT_CLOSE_ALL, &Shell::onVQelIpcEvent);
        // Blocks until the main loop ends.
        Gtk::Main::run();
        // No callback may be running or arrive while the dispatcher goes.
        VQelIPCExit();
        // Exchanging in null makes a callback that still looks see no dispatcher instead of a
        // deleted one.
        delete closeDispatcher.exchange(nullptr);
    }
    return 0;
}

Shell::Shell(
    const CommandLineOptions& commandLineOptions, VTCONF::VtConfig* vtConfig, int argc, char** argv)
    : options(commandLineOptions)
    , config(vtConfig)
{
    // One toolkit context shared by every page and window; each page keeps the pointer, which is
    // why it is released last.
    general = std::make_unique<QelK::QelGeneralMM>(options.toolkitDebug != 0, false);
    // Shown before any page is built; a tap while pages are built only sets openRequested.
    showConfigButton();

    screenPage = std::make_unique<ContrastVolumeGUI>(general.get());
    manualPage = std::make_unique<PdfGUI>(general.get());
    timeDatePage = std::make_unique<TimeDateLangGUI>(general.get(), manualPage.get(), config);
    infoPage = std::make_unique<InfoGUI>(general.get(), options.copyrightEnabled,
        options.copyrightSize, options.versionInfoShown, brand);

    listPixmaps = std::make_unique<UnitListPixmaps>(general.get(), options.newUnitScreen != 0);
    // The same eight image arrays go to both the VT settings page and the units page, so
    // listPixmaps must outlive both; the destructor frees it after them.
    UnitListPixmaps& lists = *listPixmaps;
    settingsPage = std::make_unique<SettingsGUI>(general.get(), lists.systemImages.data(),
        lists.systemSelectedImages.data(), lists.decimalImages.data(),
        lists.decimalSelectedImages.data(), lists.timeImages.data(),
        lists.timeSelectedImages.data(), lists.dateImages.data(), lists.dateSelectedImages.data(),
        config, options.newUnitScreen, options.ipAddressShown);
    unitsPage = std::make_unique<SettingsUnitsGUI>(general.get(), lists.systemImages.data(),
        lists.systemSelectedImages.data(), lists.decimalImages.data(),
        lists.decimalSelectedImages.data(), lists.timeImages.data(),
        lists.timeSelectedImages.data(), lists.dateImages.data(), lists.dateSelectedImages.data(),
        config, options.newUnitScreen != 0);
    embedVtPage = std::make_unique<EmbedVtWs0>(general.get());
    wifiPage = std::make_unique<WifiConfigGUI>(argc, argv, general.get());
    systemInfoPage = std::make_unique<SystemInfo>(systemInfoEnabled != 0);

    // Pages, in table order; a page this build does not have stays null and
    // gets no tab.
    std::array<GtkWidget*, tabTableSize> pages {};
    // Slots are indexed by TabPage, so the array order is the tab table's order regardless of the
    // order pages were built.
    pages[static_cast<int>(TabPage::ScreenAndSound)] = GTK_WIDGET(screenPage->gobj());
    pages[static_cast<int>(TabPage::TimeDateLanguage)] = GTK_WIDGET(timeDatePage->gobj());
    pages[static_cast<int>(TabPage::Manual)] = GTK_WIDGET(manualPage->gobj());
    pages[static_cast<int>(TabPage::EmbeddedVt)] = GTK_WIDGET(embedVtPage->gobj());
    pages[static_cast<int>(TabPage::Units)] = GTK_WIDGET(unitsPage->gobj());
    pages[static_cast<int>(TabPage::VtSettings)] = GTK_WIDGET(settingsPage->gobj());
    pages[static_cast<int>(TabPage::Info)] = GTK_WIDGET(infoPage->gobj());
    pages[static_cast<int>(TabPage::Wifi)] = GTK_WIDGET(wifiPage->gobj());
    pages[static_cast<int>(TabPage::SystemInfo)] = GTK_WIDGET(systemInfoPage->gobj());

    // Only the first tabCount rows with a page become tabs; icon paths are built under the pixmap
    // directory resolved by systemPath.
    const std::vector<Tab> tabs = notebookTabs(
        pages, brand, systemInfoEnabled, systemPath("/usr/share/dorovozez/pixmaps/"));
    std::vector<GtkWidget*> tabPages;
    std::vector<const char*> tabIcons;
    for (const Tab& tab : tabs) {
        tabPages.push_back(tab.page);
        // These pointers point into the strings held in tabs, which lives until the end of the
        // constructor.
        tabIcons.push_back(tab.iconPath.c_str());
    }
    // One null drawable slot per tab, matching the page and icon arrays in length.
    std::vector<GdkDrawable*> tabDrawables(tabs.size(), nullptr);
    mainPage = std::make_unique<MainPage>(general.get(), tabPages.data(), tabIcons.data(),
        tabDrawables.data(), static_cast<int>(tabs.size()), 7, 619, 64, manualPage.get());

    // Connected to run after the default handler; the exit button only hides the main window.
    mainPage->exitButton().signal_button_release_event().connect(
        sigc::mem_fun(*this, &Shell::on_exit_clicked), true);

    mainPage->set_title("dorovozez");

    // The clock follows the formats the operator picks on the units page.
    unitsPage->dateFormatSignal.connect([this](int format) {
        timeDatePage->setDateFormat(static_cast<QelK::QelDateFormat>(format));
    });
    unitsPage->timeFormatSignal.connect([this](int format) {
        timeDatePage->setTimeFormat(static_cast<QelK::QelTimeFormat>(format));
    });

    timeDatePage->setParentWindow(mainPage.get());
    settingsPage->setParentWindow(mainPage.get());
    unitsPage->setParentWindow(mainPage.get());
    infoPage->setParentWindow(mainPage.get());

    QelK::QelNumpadMM::set_numpad_title("dorovozez_numpad");
    QelK::QelNumpadMM::set_numpad_above(true);

    // The clock takes the stored formats once at start; later changes come through the two signals
    // above.
    timeDatePage->setTimeFormat(static_cast<QelK::QelTimeFormat>(unitsPage->getTimeFormat()));
    timeDatePage->setDateFormat(static_cast<QelK::QelDateFormat>(unitsPage->getDateFormat()));

    // Replays a tap that arrived while the pages were being built, now that mainPage exists.
    if (openRequested)
        on_config_clicked(nullptr);
}

// Builds the configuration button and pushes it to the screen before the pages are built.
void Shell::showConfigButton()
{
    configBtn = std::make_unique<ConfigBtn>(general.get());
    configBtn->configButton().signal_button_press_event().connect(
        sigc::mem_fun(*this, &Shell::on_config_clicked), true);
    configBtn->set_title("dorovozez_sw");
    // Let the server map the button and draw it now: building the pages
    // takes longer than an operator should look at an empty screen.
    gdk_display_sync(gdk_display_get_default());
    // Handles every pending event without blocking, so the button is mapped and drawn before the
    // constructor continues.
    while (Gtk::Main::events_pending())
        Gtk::Main::iteration(false);
}

// Releases in an explicit order rather than reverse member order: windows first, then the pages,
// with listPixmaps after the two pages that use its images.
Shell::~Shell()
{
    // Exit order: windows and pages first, then the context they borrow.
    configBtn.reset();
    mainPage.reset();
    systemInfoPage.reset();
    wifiPage.reset();
    embedVtPage.reset();
    unitsPage.reset();
    settingsPage.reset();
    listPixmaps.reset();
    infoPage.reset();
    timeDatePage.reset();
    manualPage.reset();
    screenPage.reset();
    // The toolkit's process-wide windows go after every page that used them.
    QelK::QelNumpadMM::destroy_instance();
    QelK::QelKeyboardMM::destroy_instance();
    // Last, because every page and window held a pointer to it.
    general.reset();
}

// Returns true so no other handler sees the press.
bool Shell::on_config_clicked(GdkEventButton*)
{
    // mainPage is null until the constructor's last steps; the tap is remembered instead of
    // dropped.
    if (!mainPage) {
        // Tapped while the pages are still being built: opened once they are.
        openRequested = true;
        return true;
    }
    mainPage->show_all();
    // The manual is reloaded only when its tab is the current page as the window opens.
    if (manualPage && mainPage->notebook().get_currrent() == manualTabIndex)
        manualPage->reloadManual();
    return true;
}

bool Shell::on_exit_clicked(GdkEventButton*)
{
    // Hidden, not destroyed; the next configuration tap shows it again.
    mainPage->hide();
    return true;
}

// Runs in the GUI thread through the dispatcher; hides the main window, the numpad when an
// instance exists, and each page's open dialogs, lists and popups.
void Shell::closeAllWindows()
{
    mainPage->hide();
    if (QelK::QelNumpadMM* numpad = QelK::QelNumpadMM::instance(nullptr))
        numpad->hide();
    settingsPage->hideDialogs();
    unitsPage->hideLists();
    timeDatePage->hidePopups();
    infoPage->hidePopup();
}

// Static because the IPC library takes a plain function; it does no GUI work and only wakes the
// GUI thread through the dispatcher.
void Shell::onVQelIpcEvent(vqelipcevent event)
{
    if (event != VQELIPC_EVENT_CLOSE_WINDOWS && event != VQELIPC_EVENT_CLOSE_ALL)
        return;
    // Null once run has started its teardown, in which case the request is dropped.
    if (Glib::Dispatcher* dispatcher = closeDispatcher.load())
        dispatcher->emit();
}

} // namespace dorovozez
