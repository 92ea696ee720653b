#include "system/SystemRestart.h"

#include "system/SystemPath.h"

#include <sys/reboot.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace dorovozez {

void restartSystem()
{
    std::fflush(nullptr);
    sync();
    if (!sandboxRoot().empty()) {
        std::printf("System restart requested; sandbox root %s: the host is not restarted.\n",
            sandboxRoot().c_str());
        std::fflush(stdout);
        // Like a real restart, nothing of the program's own shutdown runs.
        _exit(0);
    }
    reboot(RB_AUTOBOOT);
    // Only reached when the kernel refused (no privilege): the operator asked
    // for a restart that did not happen, so say so and end, as a restart would.
    std::perror("reboot");
    std::fflush(nullptr);
    _exit(1);
}

} // namespace dorovozez
