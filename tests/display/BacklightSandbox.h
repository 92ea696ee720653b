// A sandbox root laid out for the backlight module: its two data directories,
// fake sysfs backlight devices and the stored settings, so the module's own
// tests and the page's tests set up and read the same files the same way,
// and look at the module's lighting poll the same way.
#pragma once

#include "display/Backlight.h"
#include "harness/SandboxRoot.h"

#include <glib.h>

#include <string>

namespace display_testing {

// When the lighting poll's timer fires next, in GLib's monotonic time; -1
// without a poll.
inline gint64 nextPollTime()
{
    const dorovozez::T_ScreenEdit* state = dorovozez::ScreenGetState();
    GSource* poll
        = state != nullptr ? g_main_context_find_source_by_id(nullptr, state->pollSource) : nullptr;
    return poll != nullptr ? g_source_get_ready_time(poll) : -1;
}

// The flag the terminal sets while the lights are on.
const char* const lightFlag = "/mnt/data/qeltecu/light";
// What a device's brightness file holds until the module writes it.
const char* const untouched = "untouched";

class BacklightSandbox {
protected:
    BacklightSandbox()
    {
        sandbox.makeDirectory("/mnt/data/dorovozez");
        sandbox.makeDirectory("/mnt/data/qeltecu");
    }

    static std::string deviceDir(const std::string& device)
    {
        return "/sys/class/backlight/" + device;
    }

    // A backlight device whose brightness file holds `untouched` until written.
    void addDevice(const std::string& device, const std::string& maxBrightness) const
    {
        sandbox.writeFile(deviceDir(device) + "/max_brightness", maxBrightness);
        sandbox.writeFile(deviceDir(device) + "/brightness", untouched);
    }

    std::string brightnessOf(const std::string& device) const
    {
        return sandbox.readFile(deviceDir(device) + "/brightness");
    }

    void store(const std::string& name, const std::string& value) const
    {
        sandbox.writeFile("/mnt/data/dorovozez/" + name, value);
    }

    std::string stored(const std::string& name) const
    {
        return sandbox.readFile("/mnt/data/dorovozez/" + name);
    }

    testing_harness::SandboxRoot sandbox;
};

} // namespace display_testing
