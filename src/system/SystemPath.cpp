/*
 * Prefixes absolute terminal paths with the root named by DOROVOZEZ_ROOT; when the variable is
 * unset, nothing is added.
 */
#include "system/SystemPath.h"

#include <cstdlib>

namespace dorovozez {

std::string sandboxRoot()
{
    const char* root = std::getenv("DOROVOZEZ_ROOT");
    if (root == nullptr)
        return std::string();
    std::string result(root);
    // Trailing slashes are dropped, so the root "/tmp/sim/" maps "/etc/x" to "/tmp/sim/etc/x".
    while (!result.empty() && result.back() == '/')
        result.pop_back();
    return result;
}

std::string systemPath(const std::string& terminalPath)
{
    if (terminalPath.empty() || terminalPath.front() != '/')
        return terminalPath;
    return sandboxRoot() + terminalPath;
}

} // namespace dorovozez
