/*
 * Hosts the WiFi tab: a notebook of three hidden-tab pages (home list, connect form, add form)
 * plus a confirm box and an error box, driven by ConnMan events and operator taps. ConnMan's
 * C-style modules call static callbacks, which find the one controller through the file-level
 * instance pointer and forward to member handlers. Those handlers and the operator actions share a
 * few flags: busyConnecting, manualConnect, selectionBusy, pageOpen and addingNetwork, along with
 * connectedPath and joiningPath. Each path that ends an attempt resets these flags. Close requests
 * from other programs arrive on the IPC thread and reach closePopups through a Glib::Dispatcher.
 * Delayed work goes through runLater so the destructor can cancel it.
 */
#include "wifi/CM_ConnMan.h"

#include "widgets/MethodTrace.h"
#include "wifi/CHomePage.h"
#include "wifi/CMessageBox.h"
#include "wifi/CNetworkAddPage.h"
#include "wifi/CNetworkConnectPage.h"
#include "wifi/ConnmanAgent.h"
#include "wifi/ConnmanBus.h"
#include "wifi/ConnmanManager.h"
#include "wifi/ConnmanNames.h"
#include "wifi/ConnmanServices.h"
#include "wifi/ConnmanTechnologies.h"
#include "wifi/WifiImages.h"

#include <easylogging++.h>
#include <glibmm/dispatcher.h>
#include <glibmm/main.h>
#include <gtkmm/cellrendererpixbuf.h>
#include <gtkmm/cellrenderertext.h>
#include <gtkmm/treeviewcolumn.h>
#include <qeltoolkit/QelKeyboardMM.h>
#include <vqelipc/VQelIPC.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace dorovozez {
namespace {

// The one controller; ConnMan's callbacks find it here.
CM_ConnMan* instance = nullptr;
// The toolkit context of the WiFi tab, for the keyboard look-up.
QelK::QelGeneralMM* wifiContext = nullptr;
// Carries close requests from the IPC library's thread into the GUI
// thread. The lock keeps the controller from deleting it while a callback
// emits it.
std::mutex dispatcherLock;
// Created in the constructor and deleted in the destructor, both under dispatcherLock; while it is
// null, close events are dropped.
Glib::Dispatcher* closeDispatcher = nullptr;

// Shown as the list's only row once the WiFi technology has been gone for intervals.noDongleMs.
const char* const NoDongleText = "No Wi-Fi dongle detected";

// Turns a null C string into an empty std::string so comparisons and logging need no null checks;
// a null security type therefore reads as "" and counts as secured in populateWifiListModel.
std::string text(const char* value) { return value != nullptr ? value : ""; }

// Any type containing "wifi" matches, and null never does; services are instead compared with
// exactly "wifi" in populateWifiListModel.
bool isWifi(const char* type) { return type != nullptr && std::strstr(type, "wifi") != nullptr; }

// Registered for both close events; anything else the library delivers is ignored here.
void onVQelIpcEvent(vqelipcevent event)
{
    if (event != VQELIPC_EVENT_CLOSE_WINDOWS && event != VQELIPC_EVENT_CLOSE_ALL)
        return;
    // Held across both the check and the emit, so the destructor cannot delete the dispatcher
    // between them.
    std::lock_guard<std::mutex> lock(dispatcherLock);
    if (closeDispatcher != nullptr)
        closeDispatcher->emit();
}

} // namespace

// The agent is built with the two static agent callbacks and this as their user data.
CM_ConnMan::CM_ConnMan(QelK::QelGeneralMM* context, const WifiIntervals& waits)
    : general(context)
    , intervals(waits)
    , agent(&CM_ConnMan::request_input_cb, &CM_ConnMan::agent_error_cb, this)
{
    MethodTrace trace(general, __PRETTY_FUNCTION__);
    home = std::make_unique<CHomePage>(general);
    connect = std::make_unique<CNetworkConnectPage>(general);
    add = std::make_unique<CNetworkAddPage>(general);
    confirmBox = std::make_unique<CMessageBox>(general, CMessageBox::OkAndCancel);
    errorMessageBox = std::make_unique<CMessageBox>(general, CMessageBox::OkOnly);
    // Set before startClient opens the bus, so callbacks that arrive once ConnMan is reached find
    // a fully built controller.
    instance = this;
    wifiContext = general;

    // The model is built from the columns record and handed to the home page; the view gets its
    // columns later in setupListColumns.
    store = Gtk::ListStore::create(columns);
    home->setModel(store);

    set_border_width(5);
    set_size_request(480, 672);
    pages.set_size_request(480, 672);
    pages.set_show_tabs(false);
    pages.set_show_border(false);
    put(pages, 0, 0);
    // The append order fixes the page numbers used with set_current_page: 0 is home, 1 is connect
    // and 2 is add. With the tabs hidden, these calls are the only way to switch pages.
    pages.append_page(*home, "Home Page");
    pages.append_page(*connect, "Network Connect Page");
    pages.append_page(*add, "Network Add Page");

    // Tapping a row is what starts a connection; see on_selection_changed.
    home->getTreeView().get_selection()->signal_changed().connect(
        sigc::mem_fun(*this, &CM_ConnMan::on_selection_changed));
    home->signal_scan().connect(sigc::mem_fun(*this, &CM_ConnMan::on_homepage_scan_clicked));
    home->signal_add().connect(sigc::mem_fun(*this, &CM_ConnMan::on_homepage_add_clicked));
    home->signal_remove().connect(sigc::mem_fun(*this, &CM_ConnMan::on_homepage_remove_clicked));
    connect->signal_ok().connect(sigc::mem_fun(*this, &CM_ConnMan::on_networkconnect_ok_clicked));
    connect->signal_cancel().connect(
        sigc::mem_fun(*this, &CM_ConnMan::on_networkconnect_cancel_clicked));
    add->signal_ok().connect(sigc::mem_fun(*this, &CM_ConnMan::on_networkadd_ok_clicked));
    add->signal_cancel().connect(sigc::mem_fun(*this, &CM_ConnMan::on_networkadd_cancel_clicked));
    confirmBox->signal_ok().connect(
        sigc::mem_fun(*this, &CM_ConnMan::on_mbox_remove_network_ok_clicked));
    confirmBox->signal_cancel().connect(
        sigc::mem_fun(*this, &CM_ConnMan::on_mbox_remove_network_cancel_clicked));
    errorMessageBox->signal_ok().connect(
        sigc::mem_fun(*this, &CM_ConnMan::on_mbox_connect_error_ok_clicked));

    // This can return without reaching ConnMan when another program holds the UI name; it then
    // retries by itself once the name is freed.
    startClient();

    VQelIPCInit(VQELIPC_APP_SETTINGS, true);
    {
        // The dispatcher exists before the IPC callbacks are set, so an early close event already
        // finds it.
        std::lock_guard<std::mutex> lock(dispatcherLock);
        closeDispatcher = new Glib::Dispatcher();
        closeDispatcher->connect(sigc::mem_fun(*this, &CM_ConnMan::closePopups));
    }
    int result = VQelIPCSetCallback(VQELIPC_EVENT_CLOSE_WINDOWS, &onVQelIpcEvent);
    if (result != 0)
        LOG(INFO) << "ERROR SETTING VQELIPCCALLBACK #1: " << result;
    result = VQelIPCSetCallback(VQELIPC_EVENT_CLOSE_ALL, &onVQelIpcEvent);
    if (result != 0)
        LOG(INFO) << "ERROR SETTING VQELIPCCALLBACK : " << result;

    // The hiding below must come after show_all_children, which would otherwise make the IP
    // labels, spinner and status visible.
    setupListColumns();
    show_all_children();
    home->hideIpLabels();
    home->stopSpinner();
    home->hideStatus();
}

// Shuts down the agent first and the bus last. The dispatcher is deleted under the lock so the IPC
// thread cannot emit it. All timers are disconnected so no delayed lambda runs on a destroyed
// object.
CM_ConnMan::~CM_ConnMan()
{
    MethodTrace trace(general, __PRETTY_FUNCTION__);
    agent.stop();
    services_stop();
    technologies_stop();
    manager_stop();
    connman_bus_close();
    {
        std::lock_guard<std::mutex> lock(dispatcherLock);
        delete closeDispatcher;
        closeDispatcher = nullptr;
    }
    connectTimeout.disconnect();
    for (sigc::connection& delay : delays)
        delay.disconnect();
    delays.clear();
    // Both globals are cleared only if they still point at this controller.
    if (instance == this)
        instance = nullptr;
    if (wifiContext == general)
        wifiContext = nullptr;
    // The boxes are windows of their own: hidden before they go.
    confirmBox->hide();
    errorMessageBox->hide();
}

// Runs from the constructor and again whenever the wait reports that the UI name has been freed.
void CM_ConnMan::startClient()
{
    MethodTrace trace(general, __PRETTY_FUNCTION__);
    // Watching before asking: a holder that leaves right after refusing us
    // is seen too. A try already due when an earlier one got the name has
    // nothing left to do.
    if (!uiNameWait) {
        uiNameWait = std::make_unique<SessionNameWait>(connman::UiName, [this] {
            // The retry is deferred through runLater so that startClient, which resets uiNameWait,
            // never runs inside uiNameWait's own callback.
            runLater(0, [this] {
                if (uiNameWait)
                    startClient();
            });
        });
    }
    // Another program holds our name on the session bus: nothing of ConnMan
    // until it lets the name go.
    if (connman_bus_open(&CM_ConnMan::connman_appeared_cb, &CM_ConnMan::connman_vanished_cb, this)
        != 0)
        return;
    // The name is ours now; dropping the wait also turns any retry still pending into a no-op
    // through its check on uiNameWait.
    uiNameWait.reset();
    // The modules start first, and the technology and service callbacks are set after that; the
    // refresh at the end fills the list for the first time.
    manager_start(&CM_ConnMan::manager_cb, this);
    services_start();
    technologies_start();
    agent.start();
    // These callbacks take no user data, so they reach the controller only through the instance
    // pointer.
    technologies_set_added_cb(&CM_ConnMan::tech_added_cb);
    technologies_set_removed_cb(&CM_ConnMan::tech_removed_cb);
    services_set_removed_cb(&CM_ConnMan::service_removed_cb);
    // This is the first fill of the list; connman_appeared_cb skips its own refresh on the first
    // appearance because of it.
    services_refresh(&CM_ConnMan::services_cb, &CM_ConnMan::scan_finished_cb, this);
}

// --- ConnMan's callbacks ----------------------------------------------------

void CM_ConnMan::connman_vanished_cb(void* userData)
{
    // This only marks the loss; the next appearance sees the flag and rescans.
    static_cast<CM_ConnMan*>(userData)->connmanGone = true;
}

void CM_ConnMan::connman_appeared_cb(void* userData)
{
    auto* self = static_cast<CM_ConnMan*>(userData);
    // The agent is told about every appearance; the owner's bus name is logged only when it
    // reports true.
    if (self->agent.connmanAppeared())
        LOG(INFO) << "Agent registered with ConnMan " << text(connman_bus_owner());
    if (!self->connmanGone)
        return; // the first appearance: the constructor refreshed the list
    self->connmanGone = false;
    LOG(INFO) << "ConnMan is back: refreshing the list";
    self->on_homepage_scan_clicked();
}

// Reacts only to the State property. Unknown and Ready return without a rescan. Online, Offline,
// Failure, Idle and any state outside the switch fall through to a rescan.
void CM_ConnMan::manager_cb(const char*, const char* property, void*)
{
    if (instance == nullptr || property == nullptr || std::strcmp(property, "State") != 0)
        return;
    MethodTrace trace(instance->general, __PRETTY_FUNCTION__);
    switch (manager_get_state()) {
    case CONNMAN_STATE_UNKNOWN:
        LOG(INFO) << "Connman state: Unknown";
        return;
    case CONNMAN_STATE_READY:
        LOG(INFO) << "Connman state: Ready";
        return;
    case CONNMAN_STATE_ONLINE:
        LOG(INFO) << "Connman state: Online";
        break;
    case CONNMAN_STATE_OFFLINE:
        LOG(INFO) << "Connman state: Offline";
        break;
    case CONNMAN_STATE_FAILURE:
        LOG(INFO) << "Connman state: Failure";
        break;
    case CONNMAN_STATE_IDLE:
        LOG(INFO) << "Connman state: Idle";
        break;
    }
    instance->on_homepage_scan_clicked();
}

void CM_ConnMan::tech_added_cb(const char* path)
{
    if (instance != nullptr && path != nullptr)
        instance->onTechnologyAdded(path);
}

void CM_ConnMan::tech_removed_cb(const char* path)
{
    if (instance != nullptr && path != nullptr)
        instance->onTechnologyRemoved(path);
}

// This and the callbacks below ignore their user-data argument and use the instance pointer; each
// one drops the event when the controller is gone or a string argument is null.
void CM_ConnMan::services_cb(void*)
{
    if (instance != nullptr)
        instance->onServicesChanged();
}

void CM_ConnMan::scan_finished_cb(void*)
{
    if (instance != nullptr)
        instance->onScanFinished();
}

void CM_ConnMan::service_removed_cb(const char* path)
{
    if (instance != nullptr && path != nullptr)
        instance->onServiceRemoved(path);
}

void CM_ConnMan::service_property_changed_cb(const char* path, const char* property, void*)
{
    if (instance != nullptr && path != nullptr && property != nullptr)
        instance->onServicePropertyChanged(path, property);
}

// Only logs; nothing in the controller reacts to these errors.
void CM_ConnMan::service_property_error_cb(const char* path, const char*, int error, void*)
{
    LOG(INFO) << "Service property error callback: " << text(path) << " error: " << error;
}

void CM_ConnMan::request_input_cb(const char* service, bool name, bool identity, bool passphrase,
    const char* previousPassphrase, bool wps, const char* previousWpsPin, bool username, void*)
{
    if (instance != nullptr)
        instance->onRequestInput(
            service, name, identity, passphrase, previousPassphrase, wps, previousWpsPin, username);
}

void CM_ConnMan::agent_error_cb(const char* service, const char* error, void*)
{
    if (instance != nullptr)
        instance->onAgentError(service, error);
}

// --- what the callbacks do ------------------------------------------------

void CM_ConnMan::onTechnologyAdded(const char* path)
{
    MethodTrace trace(general, __PRETTY_FUNCTION__);
    if (!technology_get_powered(path))
        technology_set_powered(path, true);
    if (!isWifi(technology_get_type(path)))
        return;
    LOG(INFO) << "WiFi Added";
    home->startSpinner();
    home->enableScanAndAdd();
    home->setSelectionMode(Gtk::SELECTION_SINGLE);
    unselectAll();
    // The first scan waits intervals.adapterScanMs after the adapter appears; until then the
    // spinner is already running.
    runLater(intervals.adapterScanMs, [this] {
        on_homepage_scan_clicked();
        home->setStatusIconState(CHomePage::StatusNoNetwork);
    });
}

// Selection is disabled at once so taps stop, but the list is replaced only after
// intervals.noDongleMs.
void CM_ConnMan::onTechnologyRemoved(const char* path)
{
    MethodTrace trace(general, __PRETTY_FUNCTION__);
    if (!isWifi(technology_get_type(path)))
        return;
    LOG(INFO) << "WiFi Removed";
    home->setSelectionMode(Gtk::SELECTION_NONE);
    runLater(intervals.noDongleMs, [this] {
        // An adapter back meanwhile (ConnMan restarting says removed and
        // added again) keeps its list.
        if (hasWifiTechnology())
            return;
        store->clear();
        // The placeholder row has no path, encryption or signal image.
        Gtk::TreeModel::Row row = *store->append();
        row[columns.ssid] = NoDongleText;
        row[columns.color] = "black";
        std::printf(">>> NO dongle detected \n");
        home->disableAllButtons();
        home->setStatusIconState(CHomePage::StatusNone);
    });
}

// A null list leaves the current rows untouched. g_list_free frees only the list's links, not the
// path strings.
void CM_ConnMan::onServicesChanged()
{
    MethodTrace trace(general, __PRETTY_FUNCTION__);
    GList* paths = services_list();
    if (paths == nullptr) {
        std::printf(">>> Services: Got nothing\n");
        return;
    }
    // Cleared before the rebuild, so the rows being replaced cannot stay selected.
    unselectAll();
    populateWifiListModel(paths);
    g_list_free(paths);
}

void CM_ConnMan::onScanFinished()
{
    MethodTrace trace(general, __PRETTY_FUNCTION__);
    home->stopSpinner();
    home->hideStatus();
}

// Rebuilds the list from scratch. Only services typed exactly "wifi" are shown. Nameless ones go
// to hiddenServices for the add page instead of becoming rows.
void CM_ConnMan::populateWifiListModel(GList* paths)
{
    MethodTrace trace(general, __PRETTY_FUNCTION__);
    store->clear();
    hiddenServices.clear();
    int rowCounter = 0;
    for (GList* item = paths; item != nullptr; item = item->next) {
        const char* path = static_cast<const char*>(item->data);
        if (path == nullptr || text(service_get_type(path)) != "wifi")
            continue;
        const std::string name = text(service_get_name(path));
        if (name.empty()) {
            hiddenServices.push_back(path);
            continue;
        }
        const unsigned strength = service_get_strength(path);
        Gtk::TreeModel::Row row = *store->append();
        row[columns.ssid] = name;
        row[columns.path] = path;
        if (text(service_get_security(path)) != "none")
            row[columns.encryption] = image("lock_36x36.xpm");
        row[columns.signal] = image(signalImageFile(strength));
        // Rows alternate by rowCounter, which only shown rows advance: the first shown row is
        // black and the second grey, whatever hidden or non-WiFi services lie between them.
        row[columns.color] = rowCounter % 2 == 0 ? "black" : "grey";

        if (service_is_connected(path)) {
            row[columns.color] = "green";
            connectedPath = path;
            networkWidgetState(path);
            // The connected network's signal level, as computed by signalLevel, is added to
            // StatusSignal0 to pick the icon state.
            home->setStatusIconState(CHomePage::StatusSignal0 + signalLevel(strength));
        } else {
            LOG(INFO) << "Not connected to any service. "
                      << "Busy connecting: " << busyConnecting
                      << " Connected_path: " << connectedPath;
            // A remembered network is joined without asking.
            if (!busyConnecting && connectedPath.empty() && service_get_autoconnect(path)) {
                // connectService sets busyConnecting, so within one pass only the first remembered
                // network that is not connected starts a join.
                home->startSpinner();
                home->setStatusText(name);
                connectService(path);
            }
        }
        LOG(INFO) << ">>> ssid: " << name << " strength: " << strength;
        ++rowCounter;
    }
}

// The service is treated as forgotten: it is disconnected with forget set, and every connection
// flag is cleared.
void CM_ConnMan::onServiceRemoved(const char* path)
{
    MethodTrace trace(general, __PRETTY_FUNCTION__);
    LOG(INFO) << "Service removed: " << path;
    // Another network going out of range changes nothing under way.
    if (path != connectedPath && !(busyConnecting && path == joiningPath))
        return;
    disconnectService(path, true);
    home->hideIpLabels();
    home->setRemoveEnabled(false);
    busyConnecting = false;
    selectionBusy = false;
    connectedPath.clear();
}

// A State change to connected also switches autoconnect on, so the network is remembered for
// later. It then ends the attempt by clearing the flags and the watchdog.
void CM_ConnMan::onServicePropertyChanged(const char* path, const char* property)
{
    MethodTrace trace(general, __PRETTY_FUNCTION__);
    LOG(INFO) << "Service property changed: " << property;
    if (std::strcmp(property, "State") == 0) {
        if (!service_is_connected(path)) {
            home->hideIpLabels();
            return;
        }
        // The IP labels are not filled here; that happens on the IPv4 property or on the next list
        // rebuild.
        service_set_autoconnect(path, true);
        busyConnecting = false;
        manualConnect = false;
        selectionBusy = false;
        addingNetwork = false;
        stopConnectTimeout();
    } else if (std::strcmp(property, "Error") == 0) {
        const std::string error = text(service_get_error(path));
        LOG(INFO) << "Error = " << error;
        // ConnMan also reports the error being cleared when a new attempt
        // starts; that ends nothing.
        if (error.empty())
            return;
        // ConnMan reports an operator's failure here and with ReportError,
        // in either order: whichever comes first tells the operator.
        if (manualConnect) {
            operatorConnectFailed(path);
            return;
        }
        joinFailed(path);
    } else if (std::strcmp(property, "IPv4") == 0) {
        // Refreshes the IP labels and the remove button from the service's current IPv4 settings.
        networkWidgetState(path);
    }
}

// The request's fields are stored in members before the check, so they are kept even for requests
// that get refused.
void CM_ConnMan::onRequestInput(const char* service, bool name, bool identity, bool passphrase,
    const char* previousPassphrase, bool wps, const char* previousWpsPin, bool username)
{
    MethodTrace trace(general, __PRETTY_FUNCTION__);
    inputServicePath = text(service);
    inputName = name;
    inputIdentity = identity;
    inputPassphrase = passphrase;
    inputPreviousPassphrase = text(previousPassphrase);
    inputWps = wps;
    inputPreviousWpsPin = text(previousWpsPin);
    inputUsername = username;

    // What the operator typed belongs to the network being joined or
    // added, never to another one ConnMan happens to ask about.
    const bool asked = addingNetwork
        ? std::find(hiddenServices.begin(), hiddenServices.end(), inputServicePath)
            != hiddenServices.end()
        : manualConnect && inputServicePath == joiningPath;
    if (!asked) {
        agent_error_canceled();
        // Nobody is there to type a passphrase for a join the operator did
        // not start. ConnMan ends it quietly (no Error, back to idle), so
        // it is over here too, or auto-join would wait for it for good.
        if (!manualConnect && busyConnecting && inputServicePath == joiningPath) {
            LOG(INFO) << "Agent input request for: " << inputServicePath
                      << " cancelled: automatic join";
            joinFailed(inputServicePath);
            return;
        }
        LOG(INFO) << "Agent input request for: " << inputServicePath
                  << " cancelled: not the network being joined";
        return;
    }
    std::string answerName;
    std::string answerPassphrase;
    // The credentials come from whichever page started the attempt: the connect page for a joined
    // network, the add page while adding.
    if (!addingNetwork) {
        answerName = connect->getNetwork().ssid;
        answerPassphrase = connect->getNetwork().passphrase;
    } else {
        answerName = add->getSsid();
        answerPassphrase = add->getKey();
    }
    // Which credentials went out, never what the secret is.
    LOG(INFO) << "Agent input request for: " << inputServicePath
              << " answered with Name: " << answerName << " and "
              << (answerPassphrase.empty() ? "an empty" : "a") << " passphrase";
    agent_reply_input(answerName.c_str(), answerPassphrase.c_str(), false, "");
}

// The service path and error text are kept in members before the decision below.
void CM_ConnMan::onAgentError(const char* service, const char* error)
{
    MethodTrace trace(general, __PRETTY_FUNCTION__);
    errorServicePath = text(service);
    errorText = text(error);
    LOG(INFO) << ">>> Agent Error: " << errorServicePath << "\n" << errorText;
    LOG(INFO) << "Manual connect: " << manualConnect;
    if (!manualConnect) {
        // ConnMan's own attempt failed: nobody waits for an answer here, so
        // ConnMan is not left waiting either; the attempt is over, and a new
        // scan shows where we are.
        agent_error_canceled();
        busyConnecting = false;
        selectionBusy = false;
        on_homepage_scan_clicked();
        return;
    }
    operatorConnectFailed(errorServicePath);
}

// Disconnects without forgetting, so a remembered network stays available for later auto-joins.
// Both callers reach this only while manualConnect is false, so that flag is left untouched.
void CM_ConnMan::joinFailed(const std::string& path)
{
    MethodTrace trace(general, __PRETTY_FUNCTION__);
    disconnectService(path, false);
    home->stopSpinner();
    home->hideStatus();
    stopConnectTimeout();
    busyConnecting = false;
    selectionBusy = false;
    addingNetwork = false;
}

// Ends an operator's attempt: shows the error box, stops the watchdog, cancels the agent request,
// forgets the network and clears every attempt flag.
void CM_ConnMan::operatorConnectFailed(const std::string& path)
{
    MethodTrace trace(general, __PRETTY_FUNCTION__);
    errorMessageBox->setColourScheme(CMessageBox::Alert);
    errorMessageBox->setTitle("Connecting failed");
    errorMessageBox->setText("It is not possible to connect to:\n\n"
        + text(service_get_name(path.c_str()))
        + "\n\nPlease check whether you have supplied the correct credentials.");
    showBox(*errorMessageBox);
    stopConnectTimeout();
    networkWidgetState(path);
    agent_error_canceled();
    // The wrong credentials must not be kept.
    disconnectService(path, true);
    manualConnect = false;
    busyConnecting = false;
    selectionBusy = false;
    addingNetwork = false;
}

// Runs on the GUI thread through the dispatcher, whichever of the two close events set it off.
void CM_ConnMan::closePopups()
{
    MethodTrace trace(general, __PRETTY_FUNCTION__);
    // A box closed from outside gets the answer its only way out would
    // give, so the page does not stay waiting for it.
    if (confirmBox->get_visible())
        on_mbox_remove_network_cancel_clicked();
    confirmBox->hide();
    if (errorMessageBox->get_visible())
        on_mbox_connect_error_ok_clicked();
    errorMessageBox->hide();
    // Hides the on-screen keyboard for this context when the look-up finds one.
    if (QelK::QelKeyboardMM* keyboard = QelK::QelKeyboardMM::instance(general, false, false))
        keyboard->hide();
}

// --- operator actions -----------------------------------------------------

void CM_ConnMan::on_homepage_scan_clicked()
{
    MethodTrace trace(general, __PRETTY_FUNCTION__);
    LOG(INFO) << "Scan network";
    services_refresh(&CM_ConnMan::services_cb, &CM_ConnMan::scan_finished_cb, this);
}

void CM_ConnMan::on_homepage_add_clicked()
{
    MethodTrace trace(general, __PRETTY_FUNCTION__);
    LOG(INFO) << "Add network";
    unselectAll();
    add->reset();
    // pageOpen makes on_selection_changed ignore taps until returnHome clears it.
    pages.set_current_page(2);
    pageOpen = true;
}

void CM_ConnMan::on_homepage_remove_clicked()
{
    MethodTrace trace(general, __PRETTY_FUNCTION__);
    LOG(INFO) << "Remove network";
    unselectAll();
    // Set before the box opens, so taps on the list behind it are ignored until returnHome.
    pageOpen = true;
    confirmBox->setColourScheme(CMessageBox::Alert);
    confirmBox->setTitle("Disconnecting from network");
    confirmBox->setText("Are you sure you want to disconnect?");
    confirmBox->setImage(wifiPixmapPath("trashcan_54x54.xpm"));
    showBox(*confirmBox);
}

// selectionBusy is set before the row is read, so a change raised while this attempt is being
// handled returns early. For a secured network it stays set until the connect page's OK or cancel
// clears it; for an open network it stays set until the attempt ends.
void CM_ConnMan::on_selection_changed()
{
    MethodTrace trace(general, __PRETTY_FUNCTION__);
    if (!hasWifiTechnology() || selectionBusy || pageOpen)
        return;
    selectionBusy = true;
    Gtk::TreeModel::iterator selected = home->getTreeView().get_selection()->get_selected();
    if (!selected) {
        LOG(INFO) << "selection changed: <<empty>> -> bailing out";
        // Nothing was chosen, so nothing is under way either: the next tap
        // must be heard.
        selectionBusy = false;
        return;
    }
    const Gtk::TreeModel::Row row = *selected;
    const std::string ssid = Glib::ustring(row[columns.ssid]);
    const std::string path = Glib::ustring(row[columns.path]);
    LOG(INFO) << "selection changed: " << ssid;
    LOG(INFO) << "selection changed: " << path;

    // Open networks connect at once, with no page. Because this test comes before the green check,
    // tapping a connected open network still calls connectService and then ends in the
    // already-connected branch below.
    if (text(service_get_security(path.c_str())) == "none") {
        service_set_property_cb(path.c_str(), &CM_ConnMan::service_property_changed_cb, this);
        service_set_error_cb(path.c_str(), &CM_ConnMan::service_property_error_cb, this);
        LOG(INFO) << "Connecting to open network: " << ssid;
        addingNetwork = false;
        connectService(path);
        home->setStatusText(ssid);
        home->startSpinner();
        if (service_is_connected(path.c_str())) {
            // Already there: ConnMan answers the connect at once and
            // reports nothing more, so the attempt ends here.
            busyConnecting = false;
            selectionBusy = false;
            home->stopSpinner();
            home->hideStatus();
        }
        return;
    }
    // A green row is the connected network; tapping it does nothing.
    if (Glib::ustring(row[columns.color]) == "green") {
        selectionBusy = false;
        return;
    }
    connect->setNetwork(path, std::string(), ssid);
    connect->setOkEnabled(false);
    connect->clearPassphrase();
    pageOpen = true;
    // A remembered secured network skips the page and goes straight to OK with what setNetwork
    // stored.
    if (service_get_autoconnect(path.c_str()))
        on_networkconnect_ok_clicked();
    else
        pages.set_current_page(1);
}

// Returns to the home page first. Any current network is dropped without being forgotten before
// the new join starts. The watchdog runs from here.
void CM_ConnMan::on_networkconnect_ok_clicked()
{
    MethodTrace trace(general, __PRETTY_FUNCTION__);
    LOG(INFO) << "Connect Network OK";
    pages.set_current_page(0);
    unselectAll();
    if (hasWifiTechnology()) {
        const WifiNetwork network = connect->getNetwork();
        if (!connectedPath.empty()) {
            LOG(INFO) << "Disconnecting from: " << connectedPath
                      << " before connecting to other SSID ";
            disconnectService(connectedPath, false);
        }
        LOG(INFO) << "Connecting to: " << network.ssid;
        // The agent is answered from this page now, not the add page.
        addingNetwork = false;
        connectService(network.path);
        home->setStatusText(network.ssid);
        home->startSpinner();
        startConnectTimeout();
        manualConnect = true;
    }
    selectionBusy = false;
    pageOpen = false;
    home->hideIpLabels();
}

// pageOpen stays set for intervals.returnHomeMs, so selection changes right after returning home
// are ignored.
void CM_ConnMan::on_networkconnect_cancel_clicked()
{
    MethodTrace trace(general, __PRETTY_FUNCTION__);
    LOG(INFO) << "Connect Network Cancel";
    pages.set_current_page(0);
    unselectAll();
    selectionBusy = false;
    runLater(intervals.returnHomeMs, [this] { pageOpen = false; });
}

// Every hidden service is connected at once; onRequestInput answers whichever of them asks with
// the add page's SSID and key. joiningPath and busyConnecting are left as they were.
void CM_ConnMan::on_networkadd_ok_clicked()
{
    MethodTrace trace(general, __PRETTY_FUNCTION__);
    LOG(INFO) << "Add Network OK";
    if (hasWifiTechnology()) {
        home->setStatusText(add->getSsid());
        home->startSpinner();
        addingNetwork = true;
        for (const std::string& path : hiddenServices) {
            service_keep(path.c_str());
            service_set_property_cb(path.c_str(), &CM_ConnMan::service_property_changed_cb, this);
            service_connect(path.c_str());
        }
        startConnectTimeout();
        manualConnect = true;
    }
    returnHome();
    home->hideIpLabels();
}

void CM_ConnMan::on_networkadd_cancel_clicked()
{
    MethodTrace trace(general, __PRETTY_FUNCTION__);
    LOG(INFO) << "Add Network Cancel";
    returnHome();
}

// The connected network is disconnected and forgotten, so it will not auto-join again.
void CM_ConnMan::on_mbox_remove_network_ok_clicked()
{
    MethodTrace trace(general, __PRETTY_FUNCTION__);
    confirmBox->hide();
    LOG(INFO) << "Disconnecting from: " << connectedPath;
    disconnectService(connectedPath, true);
    home->hideIpLabels();
    home->setRemoveEnabled(false);
    returnHome();
}

void CM_ConnMan::on_mbox_remove_network_cancel_clicked()
{
    MethodTrace trace(general, __PRETTY_FUNCTION__);
    LOG(INFO) << "Cancel remove network";
    returnHome();
    confirmBox->hide();
}

// Ends the failed attempt on the operator's side; the flags were already cleared before the box
// was shown.
void CM_ConnMan::on_mbox_connect_error_ok_clicked()
{
    MethodTrace trace(general, __PRETTY_FUNCTION__);
    LOG(INFO) << "MBox connect Error: OK";
    home->stopSpinner();
    home->hideStatus();
    stopConnectTimeout();
    returnHome();
    errorMessageBox->hide();
}

// --- internal operations ----------------------------------------------------

void CM_ConnMan::setupListColumns()
{
    Gtk::TreeView& view = home->getTreeView();

    auto* ssidRenderer = Gtk::manage(new Gtk::CellRendererText());
    // Light text: the rows are black, grey or green.
    ssidRenderer->property_foreground() = "white";
    auto* ssidColumn = Gtk::manage(new Gtk::TreeViewColumn("SSID", *ssidRenderer));
    ssidColumn->add_attribute(ssidRenderer->property_text(), columns.ssid);
    ssidColumn->add_attribute(ssidRenderer->property_cell_background(), columns.color);
    ssidColumn->set_expand(true);
    ssidColumn->set_max_width(312);
    view.append_column(*ssidColumn);

    const std::pair<const char*, Gtk::TreeModelColumn<Glib::RefPtr<Gdk::Pixbuf>>*> iconColumns[]
        = { { "encryption", &columns.encryption }, { "signal_strength", &columns.signal } };
    for (const auto& [title, modelColumn] : iconColumns) {
        auto* renderer = Gtk::manage(new Gtk::CellRendererPixbuf());
        auto* column = Gtk::manage(new Gtk::TreeViewColumn(title, *renderer));
        column->add_attribute(renderer->property_pixbuf(), *modelColumn);
        column->add_attribute(renderer->property_cell_background(), columns.color);
        column->set_sizing(Gtk::TREE_VIEW_COLUMN_FIXED);
        column->set_fixed_width(60);
        view.append_column(*column);
    }
}

// Without IPv4 settings, the IP labels are hidden and remove is disabled. Otherwise any missing
// value shows as empty, remove is enabled, the spinner and status go away, and an open error box
// is closed.
void CM_ConnMan::networkWidgetState(const std::string& path)
{
    MethodTrace trace(general, __PRETTY_FUNCTION__);
    const Ipv4Settings* ipv4 = service_get_ipv4(path.c_str());
    if (ipv4 == nullptr) {
        home->hideIpLabels();
        home->setRemoveEnabled(false);
        return;
    }
    home->setIpTexts(
        ipv4->address.value_or(""), ipv4->netmask.value_or(""), ipv4->gateway.value_or(""));
    home->showIpLabels();
    home->setRemoveEnabled(true);
    home->stopSpinner();
    home->hideStatus();
    if (errorMessageBox->get_visible())
        errorMessageBox->hide();
    LOG(INFO) << "Service Connected";
}

// The property callback is set before connecting, so State and Error changes of this attempt reach
// onServicePropertyChanged.
void CM_ConnMan::connectService(const std::string& path)
{
    MethodTrace trace(general, __PRETTY_FUNCTION__);
    service_keep(path.c_str());
    service_set_property_cb(path.c_str(), &CM_ConnMan::service_property_changed_cb, this);
    service_connect(path.c_str());
    joiningPath = path;
    busyConnecting = true;
}

// Drops both callbacks, so later changes of this service no longer reach the controller. Whatever
// path it is given, it clears connectedPath and sets the icon to NoNetwork.
void CM_ConnMan::disconnectService(const std::string& path, bool forget)
{
    MethodTrace trace(general, __PRETTY_FUNCTION__);
    service_release_kept();
    service_set_property_cb(path.c_str(), nullptr, nullptr);
    service_set_error_cb(path.c_str(), nullptr, nullptr);
    service_disconnect(path.c_str());
    if (forget) {
        service_set_autoconnect(path.c_str(), false);
        service_remove(path.c_str());
    }
    connectedPath.clear();
    home->setStatusIconState(CHomePage::StatusNoNetwork);
}

// Stops at the first WiFi technology and powers it on if it is off, so this check can also switch
// the adapter on.
bool CM_ConnMan::hasWifiTechnology()
{
    GList* technologies = technologies_list();
    if (technologies == nullptr) {
        std::printf("tech list is NULL\n");
        return false;
    }
    bool found = false;
    for (GList* item = technologies; item != nullptr; item = item->next) {
        const char* path = static_cast<const char*>(item->data);
        if (isWifi(technology_get_type(path))) {
            if (!technology_get_powered(path))
                technology_set_powered(path, true);
            found = true;
            break;
        }
    }
    g_list_free(technologies);
    return found;
}

// Shows the home page at once. The flags that block taps are cleared only after
// intervals.returnHomeMs.
void CM_ConnMan::returnHome()
{
    pages.set_current_page(0);
    unselectAll();
    runLater(intervals.returnHomeMs, [this] {
        pageOpen = false;
        selectionBusy = false;
    });
}

// Any earlier watchdog is dropped first, so only one is ever pending.
void CM_ConnMan::startConnectTimeout()
{
    connectTimeout.disconnect();
    // Counted in milliseconds: a seconds timer may fire up to a second
    // early, and the operator is promised the full time.
    connectTimeout = Glib::signal_timeout().connect(
        sigc::mem_fun(*this, &CM_ConnMan::checkConnecting), intervals.connectWatchdogMs);
}

void CM_ConnMan::stopConnectTimeout() { connectTimeout.disconnect(); }

// Returning false makes the timeout fire only once. If connectedPath is not connected by then, the
// attempt is cancelled, forgotten and reported.
bool CM_ConnMan::checkConnecting()
{
    MethodTrace trace(general, __PRETTY_FUNCTION__);
    if (service_is_connected(connectedPath.c_str()))
        return false;
    LOG(INFO) << "Cancelling connect (timeout)";
    agent_error_canceled();
    disconnectService(connectedPath, true);
    home->stopSpinner();
    home->hideStatus();
    connectedPath.clear();
    manualConnect = false;
    busyConnecting = false;
    addingNetwork = false;
    errorMessageBox->setColourScheme(CMessageBox::Alert);
    errorMessageBox->setTitle("Connecting Failed");
    errorMessageBox->setText("Unknown error, please try to connect again.");
    showBox(*errorMessageBox);
    return false;
}

void CM_ConnMan::showBox(CMessageBox& box)
{
    // Over the window the tab is shown in, when it is in one.
    Gtk::Container* top = get_toplevel();
    // When the tab is not inside a window, get_toplevel returns a widget that is not a toplevel;
    // the box then shows without a parent.
    if (top != nullptr && top->is_toplevel()) {
        if (auto* window = dynamic_cast<Gtk::Window*>(top)) {
            box.set_transient_for(*window);
            box.set_position(Gtk::WIN_POS_CENTER_ON_PARENT);
        }
    }
    box.show();
    box.present();
}

void CM_ConnMan::unselectAll() { home->getTreeView().get_selection()->unselect_all(); }

// Each timer's connection is kept in delays, so the destructor can cancel whatever has not fired
// yet. Returning false makes each one fire only once.
void CM_ConnMan::runLater(unsigned milliseconds, std::function<void()> action)
{
    auto entry = delays.insert(delays.end(), sigc::connection());
    *entry = Glib::signal_timeout().connect(
        [this, entry, action]() {
            // Forgotten before the action runs: the action may start another.
            delays.erase(entry);
            action();
            return false;
        },
        milliseconds);
}

// Images are cached by file name in a linear list. A file that fails to load is cached as an empty
// pointer, and later requests return that without touching the disk again.
Glib::RefPtr<Gdk::Pixbuf> CM_ConnMan::image(const std::string& file)
{
    for (const auto& [name, pixbuf] : images) {
        if (name == file)
            return pixbuf;
    }
    Glib::RefPtr<Gdk::Pixbuf> pixbuf;
    try {
        pixbuf = Gdk::Pixbuf::create_from_file(wifiPixmapPath(file));
    } catch (const Glib::Error& error) {
        std::printf("pixmap not found: %s\n", wifiPixmapPath(file).c_str());
    }
    images.emplace_back(file, pixbuf);
    return pixbuf;
}

} // namespace dorovozez
