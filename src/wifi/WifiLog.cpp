#include "wifi/WifiLog.h"

#include "system/SystemPath.h"

#include <easylogging++.h>

// The program's one easylogging++ storage.
INITIALIZE_EASYLOGGINGPP

namespace dorovozez {

std::string wifiLogFile() { return systemPath("/tmp/zozevi.log"); }

void configureWifiLog()
{
    el::Configurations configuration;
    configuration.setToDefault();
    configuration.setGlobally(el::ConfigurationType::Filename, wifiLogFile());
    configuration.setGlobally(el::ConfigurationType::MaxLogFileSize, "2097152");
    configuration.set(el::Level::Info, el::ConfigurationType::Enabled, "true");
    configuration.set(el::Level::Warning, el::ConfigurationType::Enabled, "true");
    configuration.set(el::Level::Error, el::ConfigurationType::Enabled, "true");
    // Where each line comes from, so a line in the log leads to its code.
    configuration.setGlobally(
        el::ConfigurationType::Format, "%datetime %level [%logger] [%func] [%loc] %msg");
    // The size limit is checked at every line, not only when the file is
    // flushed: the terminal runs for months and /tmp is memory.
    el::Loggers::addFlag(el::LoggingFlag::StrictLogFileSizeCheck);
    el::Loggers::reconfigureLogger("default", configuration);
}

void flushWifiLog() { el::Loggers::flushAll(); }

} // namespace dorovozez
