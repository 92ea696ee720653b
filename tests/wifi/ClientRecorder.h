// Starts the ConnMan client the way the WiFi controller does and records
// everything it reports, for the client and agent tests.
#pragma once

#include "WifiTestBus.h"

#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace wifi_test {

struct ClientRecorder {
    int appeared = 0;
    int vanished = 0;
    int servicesChanged = 0;
    int scanFinished = 0;
    std::vector<std::pair<std::string, std::string>>
        notices; // (path, property); "" for the manager
    std::vector<std::string> technologiesAdded;
    std::vector<std::string> technologiesRemoved;
    std::vector<std::string> servicesRemoved;
    std::vector<std::tuple<std::string, std::string, int>> setPropertyErrors;

    int noticesOf(const std::string& path, const std::string& property) const;
};

// The recorder the callbacks without user data write to.
ClientRecorder& recorder();

// Callbacks that record into their user data (a ClientRecorder).
void recordAppeared(void* data);
void recordVanished(void* data);
void recordServicesChanged(void* data);
void recordScanFinished(void* data);
void recordProperty(const char* path, const char* property, void* data);
void recordSetPropertyError(const char* path, const char* property, int error, void* data);
void recordTechnologyAdded(const char* path);
void recordTechnologyRemoved(const char* path);
void recordServiceRemoved(const char* path);

// Opens the bus and starts manager, services and technologies in the
// controller's order; `stop` undoes it. Both leave the recorder as is.
int startClient();
void stopClient();

// services_refresh with the recorder's callbacks; waits for the list.
bool refreshAndWait();

} // namespace wifi_test
