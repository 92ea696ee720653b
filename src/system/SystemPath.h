// Where the program finds the terminal's files.
//
// Every absolute path the program or a companion tool reads, writes, watches,
// executes by path or deletes goes through systemPath(). On the terminal the
// path comes back unchanged. When the environment variable DOROVOZEZ_ROOT
// names a directory (the desktop simulator, the tests), the path is placed
// beneath that directory instead, so nothing outside it is ever touched.
// This is the only place that joins a root to a path.
#pragma once

#include <string>

namespace dorovozez {

// The sandbox root from DOROVOZEZ_ROOT, without a trailing slash; empty on
// the terminal itself.
std::string sandboxRoot();

// Maps an absolute path of the terminal to the path to use on this machine.
// A relative path is returned unchanged: it names nothing the terminal owns.
std::string systemPath(const std::string& terminalPath);

} // namespace dorovozez
