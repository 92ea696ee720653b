/*
 * Ignores SIGXFSZ, lowers the soft file size limit, and restores both in reverse order on
 * destruction.
 */
#include "harness/FileSizeLimit.h"

#include <csignal>

namespace testing_harness {

FileSizeLimit::FileSizeLimit(rlim_t bytes)
    : savedHandler_(std::signal(SIGXFSZ, SIG_IGN))
{
    getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit lowered = saved_;
    lowered.rlim_cur = bytes;
    // Only the soft limit is lowered, within the unchanged hard limit; on failure ok() reports
    // false.
    ok_ = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
}

FileSizeLimit::~FileSizeLimit()
{
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, savedHandler_);
}

} // namespace testing_harness
