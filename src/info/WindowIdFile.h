// The file an embeddable program (the VT working set, the PDF reader) leaves
// its X window id in for the page that embeds it: one decimal number on the
// first line, read like any other value file. Reading it is the same for
// every page; what a page says about a missing file is its own.
#pragma once

#include "system/ValueFile.h"

namespace dorovozez {

class WindowIdFile {
public:
    // Reads the id from the file at a terminal path into xid, which keeps
    // its value unless a line was read (no number on it reads as 0). When
    // the file cannot be opened errno tells why.
    static ValueFileRead read(const char* terminalPath, int& xid);
};

} // namespace dorovozez
