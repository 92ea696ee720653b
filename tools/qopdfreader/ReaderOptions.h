// The reader's command line: "-p PIPE -w NAME -c IDFILE".
//
// The program that embeds the reader chooses all three: the named pipe it
// writes its commands to, the name of the reader's window, and the file in
// which the reader publishes its window id. The reader takes the paths as
// they are; mapping terminal paths is the caller's business.
#pragma once

#include <string>

namespace qopdf {

struct ReaderOptions {
    std::string pipe;
    std::string windowName = "qopdfreader";
    std::string idFile;
};

// Fills options from argv (GTK's own options already removed). False with
// the reason in error when an option is unknown, lacks its value, or the
// pipe or the id file is missing.
bool parseReaderOptions(int argc, char** argv, ReaderOptions& options, std::string& error);

extern const char* const readerUsage;

} // namespace qopdf
