// The toolkit's on-screen numpad: one keypad window per process, through
// which every number on the terminal is typed.
//
// Top to bottom it shows the text typed so far, the allowed minimum and
// maximum, a line naming the state of the value, and the keys: digits, a
// plus/minus key, a decimal key, and cancel, delete and OK along the
// bottom. The owner presets the text (shown highlighted: the first digit
// typed replaces it), sets the limits and which of the plus/minus and
// decimal keys work, and after every key receives signal_entry_changed
// with the full text. It answers with one of set_value_low, set_value_high,
// set_value_invalid and set_value_ok, which the display shows at once in
// its own colour; OK works only in the ok state. set_enable_entry(false)
// says the text is no number yet: the display turns neutral and OK stays
// off until the next verdict.
//
// OK emits signal_ok_clicked with the final text, cancel (or closing the
// window) signal_cancel_clicked; after either the numpad hides itself when
// its owner has not done so. The plus/minus key changes the sign of the
// text and emits signal_change_sign before signal_entry_changed.
//
// instance() creates the numpad on first use with the given context;
// destroy_instance() ends it (at the end of the program, before the
// context goes). All calls belong to the GUI thread.
#pragma once

#include "qeltoolkit/QelButtonMM2.h"
#include "qeltoolkit/QelWindowMM.h"

#include <gtkmm/eventbox.h>
#include <gtkmm/fixed.h>
#include <gtkmm/label.h>
#include <sigc++/signal.h>

#include <array>
#include <memory>
#include <string>

namespace QelK {

class GlyphPixmap;
class NumpadKeyFace;

class QelNumpadMM : public QelWindowMM {
public:
    enum Key {
        Key0,
        Key1,
        Key2,
        Key3,
        Key4,
        Key5,
        Key6,
        Key7,
        Key8,
        Key9,
        KeyDecimal,
        KeySign,
        KeyDelete,
        KeyOk,
        KeyCancel,
        KeyCount
    };

    // What the display shows about the value.
    enum class Look { Ok, Low, High, Invalid, Incomplete };

    static constexpr int KeySize = 72;
    static constexpr int Width = 256;
    static constexpr int Height = 532;
    static constexpr int DefaultMaxLength = 8;

    // The numpad of the process. Without one yet, a context creates it; a
    // null context then gives null.
    static QelNumpadMM* instance(QelGeneralMM* context);
    static void destroy_instance();

    // The window title and whether the numpad stays above other windows;
    // for the numpad of now and any made later.
    static void set_numpad_title(const std::string& title);
    static void set_numpad_above(bool above);

    // Top-left corner of a key in the numpad window.
    static void key_position(Key key, int& x, int& y);

    ~QelNumpadMM() override;

    void set_use_comma(bool useComma);
    bool get_use_comma() const { return useComma_; }
    // At most this many characters (sign and separator included).
    void set_max_length(int length);
    int get_max_length() const { return maxLength_; }

    // Presets the text; the next digit replaces it. Look ok, OK on.
    void set_value(const std::string& text);
    const std::string& get_value() const { return text_; }
    void set_limits(const std::string& minText, const std::string& maxText);

    void set_enable_dec(bool enable);
    bool get_enable_dec() const { return decEnabled_; }
    void set_enable_pm(bool enable);
    bool get_enable_pm() const { return pmEnabled_; }
    void set_enable_entry(bool enable);
    bool get_enable_entry() const { return entryEnabled_; }
    void set_allow_empty_entry(bool allow) { allowEmpty_ = allow; }
    bool get_allow_empty_entry() const { return allowEmpty_; }

    void set_value_low();
    void set_value_high();
    void set_value_invalid();
    void set_value_ok();
    Look get_look() const;

    sigc::signal<void, const std::string&> signal_entry_changed() { return entryChanged_; }
    sigc::signal<void, const std::string&> signal_ok_clicked() { return okClicked_; }
    sigc::signal<void> signal_cancel_clicked() { return cancelClicked_; }
    sigc::signal<void> signal_change_sign() { return changeSign_; }

    QelButtonMM2& get_key(Key key) { return *keys_[key]; }
    const Gtk::Label& get_value_label() const { return valueLabel_; }
    const Gtk::Label& get_min_label() const { return minLabel_; }
    const Gtk::Label& get_max_label() const { return maxLabel_; }
    const Gtk::Label& get_state_label() const { return stateLabel_; }

protected:
    explicit QelNumpadMM(QelGeneralMM* context);

    bool on_delete_event(GdkEventAny* event) override;
    bool on_expose_event(GdkEventExpose* event) override;

private:
    enum class State { Ok, Low, High, Invalid };

    void onKey(Key key);
    void typeDigit(int digit);
    void typeDecimal();
    void changeSign();
    void deleteLast();
    void confirm();
    void cancel();
    void emitEntryChanged();
    void showText();
    void showLook();
    char separator() const { return useComma_ ? ',' : '.'; }
    int length() const { return static_cast<int>(text_.size()); }

    std::string text_;
    bool fresh_ = false;
    bool useComma_ = false;
    int maxLength_ = DefaultMaxLength;
    bool decEnabled_ = false;
    bool pmEnabled_ = false;
    bool entryEnabled_ = true;
    bool allowEmpty_ = false;
    State state_ = State::Ok;

    sigc::signal<void, const std::string&> entryChanged_;
    sigc::signal<void, const std::string&> okClicked_;
    sigc::signal<void> cancelClicked_;
    sigc::signal<void> changeSign_;

    std::array<std::unique_ptr<NumpadKeyFace>, KeyCount> faces_;
    std::unique_ptr<GlyphPixmap> crossGlyph_;
    std::unique_ptr<GlyphPixmap> tickGlyph_;
    Gtk::Fixed layout_;
    Gtk::EventBox valueBox_;
    Gtk::Label valueLabel_;
    Gtk::Label minLabel_;
    Gtk::Label maxLabel_;
    Gtk::Label stateLabel_;
    std::array<std::unique_ptr<QelButtonMM2>, KeyCount> keys_;
};

} // namespace QelK
