// The value logic behind a numeric entry: a number with its inclusive
// range, its text, and the conversation with the toolkit's shared numpad.
//
// While the numpad is open for this value, every key the operator presses
// is checked: a text below the minimum or above the maximum shows the
// numpad's low or high state, a text in range is put to the owner through
// the check-value signal (a slot may refuse it by clearing the flag) and
// shows ok or invalid, and a text that is no number yet keeps OK off. OK
// takes the text as the new value; cancel, closing the numpad or anyone
// hiding it (the close request of other programs) leaves the value as it
// was. Only the value that opened the numpad hears it until it closes.
//
// The class knows nothing of how the value is shown: get_text and set_text
// belong to the entry that derives from it (QelNumEntryMM). Built for int.
#pragma once

#include "widgets/DecimalSeparator.h"

#include <gtkmm/dialog.h>
#include <gtkmm/window.h>
#include <sigc++/connection.h>
#include <sigc++/signal.h>

#include <sstream>
#include <string>

namespace QelK {

class QelGeneralMM;
class QelNumpadMM;

template <typename T> class QelNumValueMM {
public:
    virtual ~QelNumValueMM();
    QelNumValueMM(const QelNumValueMM&) = delete;
    QelNumValueMM& operator=(const QelNumValueMM&) = delete;

    virtual std::string get_text() const = 0;
    virtual void set_text(const std::string& text) = 0;

    // Stores the value clamped into the range, shows it and emits the
    // text-changed signal.
    void set_value(T value);
    T get_value() const { return value; }
    T get_min() const { return min; }
    T get_max() const { return max; }

    // The value as text with the set width, sign and precision.
    std::string as_string() const;

    void setParentWindow(Gtk::Window* window) { parentWindow = window; }
    Gtk::Window* getParentWindow() const { return parentWindow; }

    // How the numpad was last closed: Gtk::RESPONSE_ACCEPT on OK,
    // Gtk::RESPONSE_CANCEL otherwise, Gtk::RESPONSE_DELETE_EVENT before.
    int get_result() const { return result; }
    // The numpad is open for this value and reports to it.
    bool is_numpad_connected() const { return connected; }

    // Emitted with the shown text after every change of the value.
    sigc::signal<void, const std::string&> signal_text_changed() { return textChangedSignal; }
    // Emitted with the new value when the operator confirms on the numpad.
    sigc::signal<void, T> signal_value_entered() { return valueEnteredSignal; }
    // Asked with each candidate value in range while the operator types; a
    // slot clears the flag to refuse it.
    sigc::signal<void, T, bool&> signal_check_value() { return checkValueSignal; }
    sigc::signal<void> signal_cancelled() { return cancelledSignal; }

    // The numpad's signals to this value, and back.
    void connect_signals();
    void disconnect_signals();
    // Presets the numpad with the value and the limits.
    void set_numpad_text();
    void set_min_max_labels();
    // The verdict on a typed text, told to the numpad.
    void check_limits(const std::string& text);
    void check_valid(const std::string& text);

protected:
    QelNumValueMM(QelGeneralMM* context, T value, T min, T max);

    void on_entry_changed(const std::string& text);
    void on_numpad_entry(const std::string& text);
    void on_numpad_cancel();
    bool on_numpad_closed(GdkEventAny* event);

    // Hooks for derived classes; empty here.
    virtual void on_new_value(T value);
    virtual void on_sign_change();
    virtual void on_cancel();

    QelNumpadMM* numpad;
    T value;
    T min;
    T max;
    int width = 0;
    int precision = 2;
    int maxLength = 8;
    bool useComma = false;
    bool allowDecimal = false;
    bool showSign = false;
    bool connected = false;
    mutable std::stringstream stream;
    sigc::signal<void, const std::string&> textChangedSignal;
    sigc::signal<void, T> valueEnteredSignal;
    sigc::signal<void, T, bool&> checkValueSignal;
    sigc::signal<void> cancelledSignal;
    sigc::connection okConnection;
    sigc::connection entryChangedConnection;
    sigc::connection cancelConnection;
    sigc::connection changeSignConnection;
    Gtk::Window* parentWindow = nullptr;
    int result = Gtk::RESPONSE_DELETE_EVENT;
    // A nested main loop waits for the numpad (see QelNumEntryMM::run).
    bool inLoop = false;

private:
    // The numpad's own window events, held only while it is open for us.
    void on_numpad_hidden();
    bool parse(const std::string& text, T& parsed) const;
    void close_numpad();

    sigc::connection deleteConnection;
    sigc::connection hideConnection;
};

} // namespace QelK
