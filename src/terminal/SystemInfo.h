// The page of the optional ninth tab (system information): an empty page
// that keeps the flag it was built with.
#pragma once

#include <gtkmm/fixed.h>

namespace dorovozez {

class SystemInfo : public Gtk::Fixed {
public:
    explicit SystemInfo(bool enabled);
    ~SystemInfo() override;
    SystemInfo(const SystemInfo&) = delete;
    SystemInfo& operator=(const SystemInfo&) = delete;

    bool isEnabled() const { return enabled; }

private:
    bool enabled;
};

} // namespace dorovozez
