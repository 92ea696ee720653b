/*
 * Keeps the CAN termination GPIO and the saved choice in step with a check box. The constructor
 * reads the GPIO, then the saved file, and corrects the GPIO to match before it connects the
 * toggle handler. Each toggle writes the saved file first, then the GPIO, then reads the GPIO back
 * to check it. The GPIO is active low, while the saved value and the box are not.
 */
#include "terminal/CanTermWidget.h"

#include "system/SystemPath.h"
#include "system/ValueFile.h"
#include "widgets/MethodTrace.h"

#include <cstdio>
#include <optional>

namespace dorovozez {

CanTermWidget::CanTermWidget(QelK::QelGeneralMM* general_)
    : general(general_)
    , box(general_)
{
    MethodTrace trace(general, "CanTermWidget::CanTermWidget(QelK::QelGeneralMM*)");
    box.setText("CAN0 Termination");
    put(box, 0, 0);

    // gpioValue, still 0, is the fallback, so an empty GPIO file leaves it at 0, which shows as
    // checked.
    gpioAvailable = rizeReadCanTerm(&gpioValue, false) ? 1 : 0;
    box.getCheckButton().set_sensitive(gpioAvailable != 0);
    if (!gpioAvailable) {
        std::printf("CAN termination Rize value: UNAVAILABLE\n");
        box.setLabelColour(Gdk::Color("red"));
    } else {
        std::printf("CAN termination Rize value: %d\n", gpioValue);
        int savedValue = 0;
        if (!rizeReadCanTerm(&savedValue, true)) {
            std::printf("CAN termination local value: UNAVAILABLE - defaulting!\n");
            box.setChecked(true);
            on_toggle_event();
            // gpioValue follows the GPIO only when the toggle could write it:
            // the box must not claim a termination the bus does not have.
        } else {
            std::printf("CAN termination local value: %d\n", savedValue);
            // The GPIO is active low: equal values disagree, and the saved
            // choice wins.
            if (gpioValue == savedValue) {
                // Example: GPIO 1 (off) and saved 1 (on) disagree, so gpioValue becomes 0 and the
                // GPIO is switched on.
                gpioValue = gpioValue == 0 ? 1 : 0;
                if (!rizeWriteCanTerm(gpioValue, false))
                    std::printf("rizeWriteCanTerm FAILED\n");
            }
        }
        // Checked exactly when the active-low GPIO reads 0.
        box.setChecked(gpioValue == 0);
        box.setLabelColour(Gdk::Color("white"));
    }
    // Last, so that setting the first state writes nothing.
    box.getCheckButton().signal_toggled().connect(
        sigc::mem_fun(*this, &CanTermWidget::on_toggle_event));
}

CanTermWidget::~CanTermWidget() = default;

bool CanTermWidget::rizeReadCanTerm(int* value, bool saved)
{
    MethodTrace trace(general, "bool CanTermWidget::rizeReadCanTerm(int*, bool)");
    const std::optional<int> read
        = readValueNumber(systemPath(saved ? SavedPath : GpioPath), *value);
    if (!read)
        return false;
    *value = *read;
    return true;
}

bool CanTermWidget::rizeWriteCanTerm(int value, bool saved)
{
    MethodTrace trace(general, "bool CanTermWidget::rizeWriteCanTerm(int, bool)");
    if (value != 0 && value != 1)
        return false;
    char text[8];
    // Only "0" or "1" can reach here, and it is written without a line end.
    std::snprintf(text, sizeof text, "%01d", value);
    return writeValueFile(systemPath(saved ? SavedPath : GpioPath), text)
        == ValueFileWrite::Written;
}

void CanTermWidget::on_toggle_event()
{
    MethodTrace trace(general, "void CanTermWidget::on_toggle_event()");
    const int checked = box.isChecked() ? 1 : 0;
    if (!rizeWriteCanTerm(checked, true)) {
        std::printf("rizeWriteCanTerm FAILED\n");
        return;
    }
    // Checking the box writes "1" to the saved file and "0" to the GPIO.
    const int gpio = checked == 0 ? 1 : 0;
    if (!rizeWriteCanTerm(gpio, false)) {
        std::printf("rizeWriteCanTerm FAILED\n");
        return;
    }
    // Updated only after both writes succeed.
    gpioValue = gpio;
    int readBack = -1;
    if (!rizeReadCanTerm(&readBack, false))
        std::printf("rizeReadCanTerm FAILED\n");
    else if (readBack != gpio)
        std::printf("settings can0_termination FAILED\n");
}

} // namespace dorovozez
