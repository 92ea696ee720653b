// The command line of dorovozez.
//
// Arguments are matched by substring against a fixed table of options, in
// table order; an option with a value takes the next argument as a decimal
// number. Integrators' start scripts rely on these exact rules, quirks
// included (an argument containing an option's text matches it).
#pragma once

#include "system/Brand.h"

#include <string>

namespace dorovozez {

struct CommandLineOptions {
    int copyrightEnabled = 0;
    int copyrightSize = 6;
    int toolkitDebug = 0;
    int newUnitScreen = 1;
    int ipAddressShown = 1;
    int versionInfoShown = 1;
    Brand brand = Brand::Larmo;
    int systemInfoEnabled = 0;
};

struct CommandLineResult {
    bool valid = true;
    std::string invalidArgument; // the first argument that matched nothing
    CommandLineOptions options;
};

// Parses argv[1..argc-1] (what GTK left of the command line).
CommandLineResult parseCommandLine(int argc, const char* const* argv);

// The usage text for an invalid argument, exactly as operators' scripts and
// service staff know it.
std::string usageText(const std::string& invalidArgument);

} // namespace dorovozez
