// Holds back the X errors of one scope. Other programs' windows may vanish
// at any moment between two requests; the errors that causes are expected
// and must not end the test.
#pragma once

#include <gdk/gdk.h>

namespace testing_harness {

class XErrorTrap {
public:
    XErrorTrap() { gdk_error_trap_push(); }
    ~XErrorTrap()
    {
        gdk_flush();
        gdk_error_trap_pop();
    }
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;
};

} // namespace testing_harness
