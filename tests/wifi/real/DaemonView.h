// What the real ConnMan daemon itself says about its technologies and
// services, asked over a connection of the test's own: the reference the
// client's mirror is compared with.
//
// Properties are flattened to text: strings and paths as they are, booleans
// "true"/"false", numbers in decimal, string arrays joined with ";", and
// dictionaries as one entry per key named "Property.Key" (e.g.
// "IPv4.Address").
#pragma once

#include "WifiTestBus.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace wifi_test {

using Properties = std::map<std::string, std::string>;
using DaemonObjects = std::vector<std::pair<std::string, Properties>>;

class DaemonView {
public:
    explicit DaemonView(BusClient& client)
        : client_(client)
    {
    }

    // In the daemon's order; empty when the call failed.
    DaemonObjects technologies();
    DaemonObjects services();
    Properties manager();

    // The entry of one object, or an empty set when the daemon has none.
    static Properties of(const DaemonObjects& objects, const std::string& path);

private:
    DaemonObjects objectList(const char* method);

    BusClient& client_;
};

} // namespace wifi_test
