// "Enable TECU next boot": whether the terminal starts its TECU program,
// kept in the TECU's own flag file. The program starts unless the file's
// first line is exactly "0", so a missing or unreadable file counts as
// enabled. The box shows the file's state and writes "1" or "0" at once.
#pragma once

#include "terminal/CheckBoxWidget.h"

#include <gtkmm/fixed.h>

namespace QelK {
class QelGeneralMM;
}

namespace dorovozez {

class EnableQelecuWidget : public Gtk::Fixed {
public:
    static constexpr const char* FlagPath = "/mnt/data/qeltecu/enabled";

    explicit EnableQelecuWidget(QelK::QelGeneralMM* general);
    ~EnableQelecuWidget() override;
    EnableQelecuWidget(const EnableQelecuWidget&) = delete;
    EnableQelecuWidget& operator=(const EnableQelecuWidget&) = delete;

    bool isEnabled() const { return enabled; }
    CheckBoxWidget& getBox() { return box; }

protected:
    void on_toggle_event();

private:
    bool enabled = true;
    QelK::QelGeneralMM* general;
    CheckBoxWidget box;
};

} // namespace dorovozez
