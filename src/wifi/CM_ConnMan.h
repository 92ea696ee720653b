// The WiFi tab's controller: it owns the three WiFi pages (network list,
// passphrase, hidden network) in a notebook without tabs and the two
// message boxes, starts the ConnMan client and our agent (waiting while
// another program holds our session-bus name), and turns
// ConnMan's reports and the operator's presses into list updates, connect
// and disconnect requests, answers to the agent and messages.
//
// ConnMan's callbacks are plain functions; they reach the controller
// through one process-wide instance pointer, so only one CM_ConnMan may
// exist at a time. Everything runs on the GUI thread except the VQel IPC
// callback, which only wakes the dispatcher that hides the boxes and the
// on-screen keyboard.
#pragma once

#include "wifi/AgentLifecycle.h"
#include "wifi/CWiFiListModel.h"
#include "wifi/SessionNameWait.h"

#include <gdkmm/pixbuf.h>
#include <gtkmm/fixed.h>
#include <gtkmm/liststore.h>
#include <gtkmm/notebook.h>
#include <sigc++/connection.h>

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include <glib.h>

namespace QelK {
class QelGeneralMM;
}

namespace dorovozez {

class CHomePage;
class CMessageBox;
class CNetworkAddPage;
class CNetworkConnectPage;

// How long the controller waits before it acts. The defaults are the
// terminal's; tests shorten them rather than wait on real time.
struct WifiIntervals {
    // An operator's connect that has not succeeded by then is given up.
    unsigned connectWatchdogMs = 60 * 1000;
    // After a return to the list, taps count again only once the selection
    // changes that unselecting and the page switch raise have passed.
    unsigned returnHomeMs = 300;
    // A WiFi adapter that appeared is scanned this long after.
    unsigned adapterScanMs = 300;
    // The list gives way to the no-dongle row this long after the adapter
    // went.
    unsigned noDongleMs = 500;
};

class CM_ConnMan : public Gtk::Fixed {
public:
    explicit CM_ConnMan(
        QelK::QelGeneralMM* context, const WifiIntervals& intervals = WifiIntervals());
    ~CM_ConnMan() override;
    CM_ConnMan(const CM_ConnMan&) = delete;
    CM_ConnMan& operator=(const CM_ConnMan&) = delete;

    // The parts, for tests and screenshots.
    Gtk::Notebook& notebook() { return pages; }
    CHomePage& homePage() { return *home; }
    CNetworkConnectPage& connectPage() { return *connect; }
    CNetworkAddPage& addPage() { return *add; }
    CMessageBox& confirmationBox() { return *confirmBox; }
    CMessageBox& errorBox() { return *errorMessageBox; }
    Glib::RefPtr<Gtk::ListStore> listStore() const { return store; }
    const CWiFiListModel& listColumns() const { return columns; }
    const std::string& getConnectedPath() const { return connectedPath; }

    // Operator actions of the home page and the boxes.
    void on_homepage_scan_clicked();
    void on_homepage_add_clicked();
    void on_homepage_remove_clicked();
    void on_selection_changed();
    void on_networkconnect_ok_clicked();
    void on_networkconnect_cancel_clicked();
    void on_networkadd_ok_clicked();
    void on_networkadd_cancel_clicked();
    void on_mbox_remove_network_ok_clicked();
    void on_mbox_remove_network_cancel_clicked();
    void on_mbox_connect_error_ok_clicked();

private:
    // Opens the buses and starts the client and the agent, then refreshes
    // the list. While another program holds our session-bus name it waits,
    // and tries again each time that name comes free.
    void startClient();

    // ConnMan's callbacks.
    // ConnMan appearing on the bus gets our agent (see AgentLifecycle);
    // when it comes back, the list is refreshed too: a refresh sent to the
    // old daemon is never answered, which would leave the list deaf to the
    // new one's updates.
    static void connman_appeared_cb(void* userData);
    static void connman_vanished_cb(void* userData);
    static void manager_cb(const char* path, const char* property, void* userData);
    static void tech_added_cb(const char* path);
    static void tech_removed_cb(const char* path);
    static void services_cb(void* userData);
    static void scan_finished_cb(void* userData);
    static void service_removed_cb(const char* path);
    static void service_property_changed_cb(const char* path, const char* property, void* userData);
    static void service_property_error_cb(
        const char* path, const char* property, int error, void* userData);
    static void request_input_cb(const char* service, bool name, bool identity, bool passphrase,
        const char* previousPassphrase, bool wps, const char* previousWpsPin, bool username,
        void* userData);
    static void agent_error_cb(const char* service, const char* error, void* userData);

    void onTechnologyAdded(const char* path);
    void onTechnologyRemoved(const char* path);
    void onServicesChanged();
    void onScanFinished();
    void onServiceRemoved(const char* path);
    void onServicePropertyChanged(const char* path, const char* property);
    void onRequestInput(const char* service, bool name, bool identity, bool passphrase,
        const char* previousPassphrase, bool wps, const char* previousWpsPin, bool username);
    void onAgentError(const char* service, const char* error);
    // A join the operator is not waiting for failed: the network is let
    // go, and the list and auto-join are free again.
    void joinFailed(const std::string& path);
    // An operator's connect failed (ReportError or the service's Error):
    // the error box, and ConnMan forgets the network.
    void operatorConnectFailed(const std::string& path);
    void closePopups();

    void setupListColumns();
    void populateWifiListModel(GList* paths);
    void networkWidgetState(const std::string& path);
    void connectService(const std::string& path);
    void disconnectService(const std::string& path, bool forget);
    bool hasWifiTechnology();
    void returnHome();
    void startConnectTimeout();
    void stopConnectTimeout();
    bool checkConnecting();
    void showBox(CMessageBox& box);
    void unselectAll();
    // A one-shot timer that is stopped when the controller goes.
    void runLater(unsigned milliseconds, std::function<void()> action);
    Glib::RefPtr<Gdk::Pixbuf> image(const std::string& file);

    QelK::QelGeneralMM* general;
    const WifiIntervals intervals;
    bool connmanGone = false; // ConnMan left the bus since the list was refreshed
    AgentLifecycle agent;
    Gtk::Notebook pages;
    std::unique_ptr<CHomePage> home;
    std::unique_ptr<CNetworkConnectPage> connect;
    std::unique_ptr<CNetworkAddPage> add;
    std::unique_ptr<CMessageBox> confirmBox;
    std::unique_ptr<CMessageBox> errorMessageBox;
    CWiFiListModel columns;
    Glib::RefPtr<Gtk::ListStore> store;

    bool selectionBusy = false;
    bool pageOpen = false;
    bool addingNetwork = false;

    // The agent's last input request.
    std::string inputServicePath;
    bool inputName = false;
    bool inputIdentity = false;
    bool inputPassphrase = false;
    std::string inputPreviousPassphrase;
    bool inputWps = false;
    std::string inputPreviousWpsPin;
    bool inputUsername = false;

    // The agent's last error.
    std::string errorServicePath;
    std::string errorText;

    std::string connectedPath;
    // The network of the last connectService: the one being joined while
    // busyConnecting is set.
    std::string joiningPath;
    std::vector<std::string> hiddenServices;
    sigc::connection connectTimeout;
    bool manualConnect = false;
    bool busyConnecting = false;

    std::list<sigc::connection> delays;
    // Set while another program holds our session-bus name.
    std::unique_ptr<SessionNameWait> uiNameWait;
    std::vector<std::pair<std::string, Glib::RefPtr<Gdk::Pixbuf>>> images;
};

} // namespace dorovozez
