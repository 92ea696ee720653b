// "Show Startup Wizard next boot": the terminal's start-up wizard runs at a
// boot when its flag file holds "0" and not when it holds "1". Checking the
// box writes "0", unchecking "1". The box always starts unchecked: the
// wizard clears the request itself once it has run.
#pragma once

#include "terminal/CheckBoxWidget.h"

#include <gtkmm/fixed.h>

namespace QelK {
class QelGeneralMM;
}

namespace dorovozez {

class ResetWexWizardWidget : public Gtk::Fixed {
public:
    static constexpr const char* FlagPath = "/mnt/data/qostartupwizard/startup_done";

    explicit ResetWexWizardWidget(QelK::QelGeneralMM* general);
    ~ResetWexWizardWidget() override;
    ResetWexWizardWidget(const ResetWexWizardWidget&) = delete;
    ResetWexWizardWidget& operator=(const ResetWexWizardWidget&) = delete;

    CheckBoxWidget& getBox() { return box; }

protected:
    void on_toggle_event();

private:
    QelK::QelGeneralMM* general;
    CheckBoxWidget box;
};

} // namespace dorovozez
