/*
 * Keeps the flag; the page itself stays an empty fixed container.
 */
#include "terminal/SystemInfo.h"

namespace dorovozez {

SystemInfo::SystemInfo(bool enabled_)
    : enabled(enabled_)
{
}

SystemInfo::~SystemInfo() = default;

} // namespace dorovozez
