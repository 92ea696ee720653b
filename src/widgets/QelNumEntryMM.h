// A read-only entry field showing a number that the operator changes on the
// toolkit's numpad.
//
// Tapping the field opens the shared numpad over the field's window, preset
// with the current value and the allowed range; the plus/minus key works
// only when the range reaches below zero, the decimal key never (whole
// numbers). The numpad then checks every key (see QelNumValueMM) and OK
// makes the typed number the value. The keyboard cannot change the field.
//
// run() does the same and waits in a nested main loop until the numpad
// closes, for callers that want the answer in line. Built for int.
#pragma once

#include "widgets/QelNumValueMM.h"

#include <glibmm/ustring.h>
#include <qeltoolkit/QelEntryMM.h>
#include <sigc++/signal.h>

#include <string>

namespace QelK {

template <typename T> class QelNumEntryMM : public QelEntryMM, public QelNumValueMM<T> {
public:
    // The value is shown as given; set_value brings it into the range.
    QelNumEntryMM(QelGeneralMM* context, T value, T min, T max);
    ~QelNumEntryMM() override;

    // The shown text: prefix, value text, suffix.
    std::string get_text() const override;
    void set_text(const std::string& text) override;

    // Opens the numpad as a tap does and returns once it has closed:
    // Gtk::RESPONSE_ACCEPT when a value was entered, Gtk::RESPONSE_CANCEL
    // otherwise.
    int run();

    // Emitted when the field is tapped, before the numpad opens.
    sigc::signal<void> signal_clicked() { return clickedSignal; }

protected:
    bool on_button_press_event(GdkEventButton* event) override;
    bool on_key_press_event(GdkEventKey* event) override;
    void on_realize() override;

private:
    void open_numpad();

    Glib::ustring prefix;
    Glib::ustring suffix;
    sigc::signal<void> clickedSignal;
};

} // namespace QelK
