// A text entry whose text is typed on the toolkit's on-screen keyboard.
//
// The entry itself takes no typing: a tap opens the process's keyboard
// (QelKeyboardMM) preset with the entry's text and rules, modal over the
// transient window given with set_transient_window (or the entry's own
// top-level window). OK on the keyboard makes the typed text the entry's
// and then emits signal_value_set; cancel leaves the text as it was.
//
// The rules go to the keyboard with each opening: at most set_max_chars
// characters (0: no limit), only the characters of set_validation_string
// (until disable_validation_string), and a text hidden with
// set_visibility(false) shows as "*" on the keyboard too. set_text never
// emits signal_value_set: the owner knows what it set.
#pragma once

#include "qeltoolkit/QelEntryMM.h"

#include <sigc++/connection.h>
#include <sigc++/signal.h>

#include <string>

namespace Gtk {
class Window;
}

namespace QelK {

class QelKbEntryMM : public QelEntryMM {
public:
    explicit QelKbEntryMM(QelGeneralMM* context);
    ~QelKbEntryMM() override;

    void set_max_chars(int maxChars);
    int get_max_chars() const { return maxChars_; }
    void set_validation_string(const std::string& validChars);
    void disable_validation_string();
    // Empty while validation is off.
    const std::string& get_validation_string() const { return validChars_; }

    // The window the keyboard is modal over; not owned.
    void set_transient_window(Gtk::Window* window) { transientWindow_ = window; }

    // Opens the keyboard for this entry, as a tap does.
    void open_keyboard();
    // True while this entry's typing session runs.
    bool is_keyboard_open() const { return okConnection_.connected(); }

    sigc::signal<void> signal_value_set() { return valueSet_; }

protected:
    bool on_button_press_event(GdkEventButton* event) override;

private:
    void onOk(const std::string& text);
    void closeSession();

    int maxChars_ = 0;
    std::string validChars_;
    Gtk::Window* transientWindow_ = nullptr;
    sigc::connection okConnection_;
    sigc::connection cancelConnection_;
    sigc::signal<void> valueSet_;
};

} // namespace QelK
