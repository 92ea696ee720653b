// main() of every GUI test binary: a private X server, GTK initialised once,
// then GoogleTest. Listing the tests (ctest's discovery) needs neither.
#include "harness/XvfbServer.h"

#include <gtest/gtest.h>
#include <gtkmm/main.h>

#include <cstdlib>
#include <cstring>
#include <memory>

int main(int argc, char** argv)
{
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
    testing::InitGoogleTest(&argc, argv);
    if (listing)
        return RUN_ALL_TESTS();

    testing_harness::XvfbServer xserver;
    // Settings of the developer's desktop must not change what the tests see.
    unsetenv("GTK2_RC_FILES");
    // Nothing may reach the host's buses: tests that need D-Bus start their
    // own daemons and set these again; everything else finds no bus.
    setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/dev/null/no-system-bus", 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null/no-session-bus", 1);
    Gtk::Main kit(argc, argv);
    return RUN_ALL_TESTS();
}
