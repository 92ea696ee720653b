// Lowers this process's file size limit (RLIMIT_FSIZE) for the object's
// lifetime, so that a write beyond it fails the way sysfs rejects a value:
// the file opens, the write does not go through. SIGXFSZ is ignored
// meanwhile, so the write reports EFBIG instead of ending the test.
#pragma once

#include <sys/resource.h>

namespace testing_harness {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // Whether the limit is in force.
    bool ok() const { return ok_; }

private:
    void (*savedHandler_)(int);
    rlimit saved_ {};
    bool ok_ = false;
};

} // namespace testing_harness
