// The VT application's cache of ISOBUS object pools under
// "/var/cache/vqel/": one entry per working set it has met. Clearing it
// makes the VT application load every pool afresh from its implement.
//
// Clearing removes what "rm -rf /var/cache/vqel/*" removes: every entry of
// the directory whose name does not begin with a dot, directories with all
// they hold; links are removed, never followed. It is done here, in the
// program, so that no path reaches a shell. No GUI here.
#pragma once

#include <string>

namespace dorovozez {

// The cache directory, mapped for this system.
std::string objectPoolCacheDirectory();

// Removes the entries; returns how many could not be removed (each reported
// on standard error). A missing cache directory holds nothing to remove.
int clearObjectPoolCache();

} // namespace dorovozez
