/*
 * Reads argv as pairs of flag and value and stores each value into the ReaderOptions field the
 * flag selects; a repeated flag overwrites the earlier value, and windowName keeps its default
 * unless -w is given.
 */
#include "ReaderOptions.h"

#include <cstring>

namespace qopdf {

const char* const readerUsage = "usage: qopdfreader -p PIPE [-w NAME] -c IDFILE\n";

bool parseReaderOptions(int argc, char** argv, ReaderOptions& options, std::string& error)
{
    for (int i = 1; i < argc; ++i) {
        const char* option = argv[i];
        std::string* target = nullptr;
        if (std::strcmp(option, "-p") == 0)
            target = &options.pipe;
        else if (std::strcmp(option, "-w") == 0)
            target = &options.windowName;
        else if (std::strcmp(option, "-c") == 0)
            target = &options.idFile;
        if (target == nullptr) {
            error = std::string("unknown option ") + option;
            return false;
        }
        if (i + 1 >= argc) {
            error = std::string(option) + " needs a value";
            return false;
        }
        *target = argv[++i];
    }
    // An empty value, as in -p "", fails here the same way as a missing flag.
    if (options.pipe.empty()) {
        error = "no pipe given (-p)";
        return false;
    }
    if (options.idFile.empty()) {
        error = "no window id file given (-c)";
        return false;
    }
    return true;
}

} // namespace qopdf
