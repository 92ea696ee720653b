// The error the configuration store raises when it cannot give the program
// usable settings at all: the settings file, its backup and the platform's
// default file all failed to load or lacked a setting. The program cannot
// start without settings, so whoever starts it catches this, shows what()
// and ends with a failure status.
#pragma once

#include <stdexcept>
#include <string>

namespace VTCONF {

class VtConfigError : public std::runtime_error {
public:
    explicit VtConfigError(const std::string& message)
        : std::runtime_error(message)
    {
    }
};

} // namespace VTCONF
