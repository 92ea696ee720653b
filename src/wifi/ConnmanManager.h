// The ConnMan manager as the WiFi page sees it: the overall connection
// state and offline mode mirrored from "net.connman.Manager" on "/", and the
// registration of our agent.
//
// One process-wide record. Changes are reported from the main loop, never
// from inside message dispatch, and two changes of one property between two
// turns of the loop are reported once.
#pragma once

#include "wifi/ConnmanTypes.h"

namespace dorovozez {

// Needs the bus (-EINVAL otherwise); 0 when already started. Sends
// GetProperties and follows PropertyChanged; `propertyCb` (null path,
// "State" or "OfflineMode", userData) reports each change.
int manager_start(connman_property_cb propertyCb, void* userData);
void manager_stop();

// CONNMAN_STATE_UNKNOWN without a record.
ConnmanState manager_get_state();
// True without a record.
bool manager_get_offline_mode();
// SetProperty ("OfflineMode", b) without awaiting the reply.
int manager_set_offline_mode(bool offline);

// RegisterAgent / UnregisterAgent (o path) without awaiting the reply;
// they need the bus only.
int manager_register_agent(const char* path);
int manager_unregister_agent(const char* path);

} // namespace dorovozez
