// The CAN bus termination switch of the VT settings page.
//
// The terminating resistor of the terminal's CAN bus is switched by a GPIO
// of the board, active low ("0" = on). The operator's choice is also kept
// in a value file ("1" = on), which wins at start-up: the GPIO is set to
// agree with it, and a missing file is created with termination on. A
// checked box means termination on. When the GPIO cannot be read the box
// is insensitive and its label red.
#pragma once

#include "terminal/CheckBoxWidget.h"

#include <gtkmm/fixed.h>

namespace QelK {
class QelGeneralMM;
}

namespace dorovozez {

class CanTermWidget : public Gtk::Fixed {
public:
    static constexpr const char* GpioPath = "/sysdev/gpio/CAN1_TERM/value";
    static constexpr const char* SavedPath = "/mnt/data/dorovozez/can0_termination";

    explicit CanTermWidget(QelK::QelGeneralMM* general);
    ~CanTermWidget() override;
    CanTermWidget(const CanTermWidget&) = delete;
    CanTermWidget& operator=(const CanTermWidget&) = delete;

    // The saved file (saved true) or the GPIO (false). Reading: false when
    // the file cannot be opened; *value changes only when a line was read.
    bool rizeReadCanTerm(int* value, bool saved);
    // Only 0 and 1 are written; false for other values and on failure.
    bool rizeWriteCanTerm(int value, bool saved);

    CheckBoxWidget& getBox() { return box; }
    bool isGpioAvailable() const { return gpioAvailable != 0; }
    int getGpioValue() const { return gpioValue; }

protected:
    void on_toggle_event();

private:
    QelK::QelGeneralMM* general;
    CheckBoxWidget box;
    int gpioAvailable = 0;
    int gpioValue = 0;
};

} // namespace dorovozez
