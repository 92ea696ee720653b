/*
 * Collects everything the ConnMan client reports into one ClientRecorder that lives for the whole
 * process. Callbacks that take user data cast it back to a ClientRecorder, and callbacks that take
 * none write to recorder(). startClient brings the client up in this order: bus, manager,
 * services, technologies, and then hooks the added and removed callbacks. stopClient shuts down
 * the agent, services, technologies, manager and bus. Counts and lists build up across calls
 * unless a test clears them.
 */
#include "ClientRecorder.h"

#include "harness/MainLoop.h"
#include "wifi/ConnmanAgent.h"
#include "wifi/ConnmanBus.h"
#include "wifi/ConnmanManager.h"
#include "wifi/ConnmanServices.h"
#include "wifi/ConnmanTechnologies.h"

#include <algorithm>

namespace wifi_test {

using namespace dorovozez;

// Counts entries that match both the path and the property exactly. Manager notices are stored
// with an empty path.
int ClientRecorder::noticesOf(const std::string& path, const std::string& property) const
{
    return static_cast<int>(
        std::count(notices.begin(), notices.end(), std::make_pair(path, property)));
}

ClientRecorder& recorder()
{
    // Created on first use and kept until the process exits, so every test in the binary shares
    // it.
    static ClientRecorder instance;
    return instance;
}

void recordAppeared(void* data) { ++static_cast<ClientRecorder*>(data)->appeared; }

void recordVanished(void* data) { ++static_cast<ClientRecorder*>(data)->vanished; }

void recordServicesChanged(void* data) { ++static_cast<ClientRecorder*>(data)->servicesChanged; }

void recordScanFinished(void* data) { ++static_cast<ClientRecorder*>(data)->scanFinished; }

void recordProperty(const char* path, const char* property, void* data)
{
    // A null path is stored as "", which is how manager notices are recorded.
    static_cast<ClientRecorder*>(data)->notices.emplace_back(path != nullptr ? path : "", property);
}

void recordSetPropertyError(const char* path, const char* property, int error, void* data)
{
    static_cast<ClientRecorder*>(data)->setPropertyErrors.emplace_back(path, property, error);
}

void recordTechnologyAdded(const char* path) { recorder().technologiesAdded.emplace_back(path); }

void recordTechnologyRemoved(const char* path)
{
    recorder().technologiesRemoved.emplace_back(path);
}

void recordServiceRemoved(const char* path) { recorder().servicesRemoved.emplace_back(path); }

// Stops at the first step that returns a negative value and returns that value. Steps that already
// succeeded are not undone here. The added and removed callbacks are registered only when every
// start succeeds.
int startClient()
{
    ClientRecorder& r = recorder();
    int result = connman_bus_open(recordAppeared, recordVanished, &r);
    if (result < 0)
        return result;
    if ((result = manager_start(recordProperty, &r)) < 0 || (result = services_start()) < 0
        || (result = technologies_start()) < 0)
        return result;
    technologies_set_added_cb(recordTechnologyAdded);
    technologies_set_removed_cb(recordTechnologyRemoved);
    services_set_removed_cb(recordServiceRemoved);
    return 0;
}

void stopClient()
{
    agent_stop();
    services_stop();
    technologies_stop();
    manager_stop();
    connman_bus_close();
}

// Records the count before the refresh, so the wait looks only for a new services-changed report.
// Returns false if services_refresh fails or no report arrives within 5000 ms. The scan-finished
// callback may fire later, and this function does not wait for it.
bool refreshAndWait()
{
    ClientRecorder& r = recorder();
    const int before = r.servicesChanged;
    if (services_refresh(recordServicesChanged, recordScanFinished, &r) < 0)
        return false;
    return waitUntil([&] { return r.servicesChanged > before; }, 5000);
}

} // namespace wifi_test
