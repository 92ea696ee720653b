// The toolkit's on-screen keyboard: one keyboard window per process, on
// which every text of the terminal (network names, passphrases) is typed by
// touch.
//
// Top to bottom it shows the text typed so far and five rows of keys:
// digits, letters and the usual punctuation, a one-shot shift (the next
// character comes from the key's upper face: capitals, and the symbols on
// the digit row), delete, space, cancel and OK. A text entry opens it with
// open(): the preset text, the most characters the text may have, the only
// characters it may contain (empty: any) and whether the text is secret
// (then the display shows one "*" per character). Keys that would type a
// refused character are disabled, and a key that would make the text too
// long types nothing, so the text never breaks the entry's rules.
//
// OK emits signal_ok_clicked with the final text, cancel signal_cancel_clicked;
// the keyboard then hides. Whatever else ends a typing session counts as
// cancel: closing or hiding the window from outside (instance(context,
// false) and hide(), as a close request of another program does), or
// another entry opening the keyboard meanwhile. Each key changing the text
// emits signal_text_changed with the full text.
//
// instance() creates the keyboard on first use with the given context;
// destroy_instance() ends it (at the end of the program, before the context
// goes). All calls belong to the GUI thread.
#pragma once

#include "qeltoolkit/QelButtonMM2.h"
#include "qeltoolkit/QelWindowMM.h"

#include <gtkmm/eventbox.h>
#include <gtkmm/fixed.h>
#include <gtkmm/label.h>
#include <sigc++/signal.h>

#include <memory>
#include <string>
#include <vector>

namespace QelK {

class GlyphPixmap;
class NumpadKeyFace;

class QelKeyboardMM : public QelWindowMM {
public:
    // The keys that type no character.
    enum Special { KeyShift, KeyDelete, KeySpace, KeyOk, KeyCancel, SpecialCount };

    static constexpr int KeySize = 56;
    static constexpr int Columns = 11;
    static constexpr int Rows = 5;
    static constexpr int Width = 680;
    static constexpr int Height = 384;

    // The keyboard of the process. Without one yet, create (and a context)
    // makes it; otherwise the result is null. above: the keyboard stays
    // above other windows (for the keyboard of now and any made later).
    static QelKeyboardMM* instance(QelGeneralMM* context, bool create = true, bool above = false);
    static void destroy_instance();

    // The window title, for the keyboard of now and any made later.
    static void set_keyboard_title(const std::string& title);

    ~QelKeyboardMM() override;

    // Starts a typing session and shows the keyboard, modal over
    // transientFor when one is given. maxChars <= 0: no limit. A text
    // longer than maxChars is cut to it. A session still running is
    // cancelled first.
    void open(const std::string& text, int maxChars, const std::string& validChars, bool secret,
        Gtk::Window* transientFor);
    // True from open() until OK, cancel or hiding.
    bool is_open() const { return open_; }

    const std::string& get_text() const { return text_; }
    int get_max_chars() const { return maxChars_; }
    const std::string& get_valid_chars() const { return validChars_; }
    bool get_secret() const { return secret_; }
    bool get_shift() const { return shift_; }

    // The key that types c and whether shift must be on for it; null when
    // no key types it.
    QelButtonMM2* get_key_for(char c, bool* needsShift = nullptr);
    QelButtonMM2& get_special_key(Special key);
    const Gtk::Label& get_display() const { return display_; }

    sigc::signal<void, const std::string&> signal_text_changed() { return textChanged_; }
    sigc::signal<void, const std::string&> signal_ok_clicked() { return okClicked_; }
    sigc::signal<void> signal_cancel_clicked() { return cancelClicked_; }

protected:
    explicit QelKeyboardMM(QelGeneralMM* context);

    bool on_delete_event(GdkEventAny* event) override;
    void on_hide() override;
    bool on_expose_event(GdkEventExpose* event) override;

private:
    struct CharKey {
        char lower;
        char upper;
        std::unique_ptr<NumpadKeyFace> lowerFace;
        std::unique_ptr<NumpadKeyFace> upperFace;
        std::unique_ptr<QelButtonMM2> button;
    };

    bool allowed(char c) const;
    void typeChar(char c);
    void toggleShift();
    void deleteLast();
    void confirm();
    void cancel();
    void showFaces();
    void showText();
    void emitTextChanged();

    std::string text_;
    int maxChars_ = 0;
    std::string validChars_;
    bool secret_ = false;
    bool shift_ = false;
    bool open_ = false;

    sigc::signal<void, const std::string&> textChanged_;
    sigc::signal<void, const std::string&> okClicked_;
    sigc::signal<void> cancelClicked_;

    std::unique_ptr<GlyphPixmap> crossGlyph_;
    std::unique_ptr<GlyphPixmap> tickGlyph_;
    std::vector<std::unique_ptr<NumpadKeyFace>> specialFaces_;
    Gtk::Fixed layout_;
    Gtk::EventBox displayBox_;
    Gtk::Label display_;
    std::vector<CharKey> charKeys_;
    std::unique_ptr<QelButtonMM2> specialKeys_[SpecialCount];
};

} // namespace QelK
