// The locale variables now in force.
//
// Collects NAME=value pairs from the output of "locale" and then from the
// system locale file "/etc/default/locale". Keys are the upper-cased names;
// the first source that sets a variable wins, so what the running process
// sees takes precedence over the file written for the next start.
#pragma once

#include <map>
#include <string>

namespace dorovozez {

class CLocale {
public:
    enum Source { FromCommand = 0, FromFile = 1 };

    virtual ~CLocale() = default;

    // Reads "locale", then the locale file. Returns whether "locale" could be
    // run; a missing file is reported but does not count as failure.
    bool readVariables();

    // Takes one NAME=value line; a value quoted with matching single or
    // double quotes loses them. A line without "=" is stored as a name with
    // an empty value. False when the variable was already set.
    bool parseLine(const std::string& line, int source);

    std::map<std::string, std::string> names; // key -> name as written
    std::map<std::string, std::string> values; // key -> value
};

} // namespace dorovozez
