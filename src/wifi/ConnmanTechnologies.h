// ConnMan's technologies (wifi, ethernet, ...) mirrored into local records:
// fetched with GetTechnologies, kept current from TechnologyAdded,
// TechnologyRemoved and each technology's PropertyChanged, and changed with
// SetProperty and Scan.
//
// One process-wide registry. Getters of an unknown path give 0 or null.
#pragma once

#include "wifi/ConnmanTypes.h"

#include <glib.h>

namespace dorovozez {

// Needs the bus (-EINVAL otherwise); 0 when already started. Sends
// GetTechnologies; after its first reply subscribes TechnologyAdded and
// TechnologyRemoved and asks once more, so nothing that appeared in between
// is missed.
int technologies_start();
// Unsubscribes, cancels every pending call and notice, destroys all records.
void technologies_stop();

// The callbacks; -EINVAL before technologies_start or for an unknown path.
int technologies_set_added_cb(connman_path_cb cb);
int technologies_set_removed_cb(connman_path_cb cb);
int technologies_set_property_cb(connman_technology_property_cb cb, void* userData);
// Changes of a technology's indexed properties ("Powered", "Connected",
// "Tethering", "TetheringIdentifier", "TetheringPassphrase") are reported
// only while it has its own callback.
int technology_set_property_cb(const char* path, connman_property_cb cb, void* userData);
int technology_set_error_cb(const char* path, connman_error_cb cb, void* userData);

// A new list of the known paths; the caller frees the list, not the strings,
// and uses it before the registry next changes.
GList* technologies_list();

const char* technology_get_name(const char* path);
const char* technology_get_type(const char* path);
bool technology_get_powered(const char* path);
bool technology_get_connected(const char* path);
bool technology_get_tethering(const char* path);
const char* technology_get_tethering_identifier(const char* path);
const char* technology_get_tethering_passphrase(const char* path);

// SetProperty when the value differs from the stored one (0 otherwise).
int technology_set_powered(const char* path, bool powered);
int technology_set_tethering(const char* path, bool tethering);
// SetProperty always.
int technology_set_tethering_identifier(const char* path, const char* identifier);
int technology_set_tethering_passphrase(const char* path, const char* passphrase);

// Sends Scan; `finished` (userData) runs when its reply, of any kind,
// arrives. A scan asked for while one runs is answered by the running one's
// reply, to the newest caller.
int technology_scan(const char* path, connman_notify_cb finished, void* userData);

} // namespace dorovozez
