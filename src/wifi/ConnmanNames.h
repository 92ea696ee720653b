// The names of ConnMan's D-Bus API as this client uses them, in one place.
#pragma once

namespace dorovozez::connman {

// The bus name ConnMan owns; here it is the sender each signal watch in the services module is
// bound to, so a signal from any other sender on the same path is not delivered to those handlers.
inline constexpr const char* Service = "net.connman";
inline constexpr const char* UiName = "net.connman.ConnmanUI";
// The manager object sits at the root path; GetServices and the ServicesChanged watch both use
// this path together with ManagerInterface.
inline constexpr const char* ManagerPath = "/";
inline constexpr const char* ManagerInterface = "net.connman.Manager";
inline constexpr const char* TechnologyInterface = "net.connman.Technology";
inline constexpr const char* ServiceInterface = "net.connman.Service";
inline constexpr const char* AgentInterface = "net.connman.Agent";
inline constexpr const char* AgentPath = "/net/connman/agent/connmanui";

// Member names for both method calls and signals, put on the wire exactly as written, so a
// misspelled one makes a watch match nothing.
inline constexpr const char* GetProperties = "GetProperties";
inline constexpr const char* SetProperty = "SetProperty";
inline constexpr const char* PropertyChanged = "PropertyChanged";
inline constexpr const char* GetTechnologies = "GetTechnologies";
inline constexpr const char* TechnologyAdded = "TechnologyAdded";
inline constexpr const char* TechnologyRemoved = "TechnologyRemoved";
inline constexpr const char* GetServices = "GetServices";
inline constexpr const char* ServicesChanged = "ServicesChanged";
inline constexpr const char* RegisterAgent = "RegisterAgent";
inline constexpr const char* UnregisterAgent = "UnregisterAgent";
inline constexpr const char* Scan = "Scan";
inline constexpr const char* Connect = "Connect";
inline constexpr const char* Disconnect = "Disconnect";
inline constexpr const char* Remove = "Remove";

// Full error names, interface prefix included, as they appear in error replies.
inline constexpr const char* ErrorCanceled = "net.connman.Error.Canceled";
inline constexpr const char* AgentErrorRetry = "net.connman.Agent.Error.Retry";
inline constexpr const char* AgentErrorCanceled = "net.connman.Agent.Error.Canceled";
inline constexpr const char* AgentErrorLaunchBrowser = "net.connman.Agent.Error.LaunchBrowser";

} // namespace dorovozez::connman
