// The file an embeddable program (the VT working set, the PDF reader) leaves
// its X window id in for the page that embeds it: one decimal number on the
// first line. Reading it is the same for every page; what a page says about
// a missing file is its own.
#pragma once

namespace dorovozez {

class WindowIdFile {
public:
    enum class Result {
        CannotOpen, // errno tells why
        Empty,      // opened, but no line in it
        Read,
    };

    // Reads the id from the file at a terminal path into xid, which keeps
    // its value unless a line was read (no number on it reads as 0).
    static Result read(const char* terminalPath, int& xid);
};

} // namespace dorovozez
