/*
 * A read-only entry that opens the shared on-screen keyboard when tapped and takes its text only
 * on OK. Each opening connects fresh ok and cancel handlers. closeSession disconnects both, so a
 * finished, cancelled or destroyed entry hears nothing more from the keyboard.
 */
#include "qeltoolkit/QelKbEntryMM.h"

#include "qeltoolkit/QelGeneralMM.h"
#include "qeltoolkit/QelKeyboardMM.h"

#include <gtkmm/window.h>

namespace QelK {

QelKbEntryMM::QelKbEntryMM(QelGeneralMM* context)
    : QelEntryMM(context)
{
    // With no focus and no direct editing, text arrives only through the keyboard.
    set_cursor_enabled(false);
    set_editable(false);
}

QelKbEntryMM::~QelKbEntryMM() { closeSession(); }

void QelKbEntryMM::set_max_chars(int maxChars)
{
    // Negative limits become 0, which GTK and the keyboard both treat as no limit.
    maxChars_ = maxChars > 0 ? maxChars : 0;
    set_max_length(maxChars_);
}

void QelKbEntryMM::set_validation_string(const std::string& validChars)
{
    validChars_ = validChars;
}

void QelKbEntryMM::disable_validation_string() { validChars_.clear(); }

bool QelKbEntryMM::on_button_press_event(GdkEventButton* event)
{
    // One tap, one keyboard: the extra events of a double tap change nothing.
    if (event->type == GDK_BUTTON_PRESS && event->button == 1) {
        if (get_context() != nullptr)
            get_context()->keyClick();
        open_keyboard();
    }
    // Every button event is swallowed, so the base entry never places a cursor or starts a
    // selection.
    return true;
}

void QelKbEntryMM::open_keyboard()
{
    QelKeyboardMM* keyboard = QelKeyboardMM::instance(get_context());
    if (keyboard == nullptr)
        return;
    Gtk::Window* transient = transientWindow_;
    // Without an explicitly set window, the entry's toplevel is used, but only when it really is a
    // toplevel window.
    if (transient == nullptr) {
        Gtk::Container* top = get_toplevel();
        if (top != nullptr && top->is_toplevel())
            transient = dynamic_cast<Gtk::Window*>(top);
    }
    closeSession();
    // Opening first: a session of another entry still running is cancelled
    // to its own owner, not to us.
    keyboard->open(get_text(), maxChars_, validChars_, !get_visibility(), transient);
    okConnection_
        = keyboard->signal_ok_clicked().connect(sigc::mem_fun(*this, &QelKbEntryMM::onOk));
    cancelConnection_ = keyboard->signal_cancel_clicked().connect(
        sigc::mem_fun(*this, &QelKbEntryMM::closeSession));
}

void QelKbEntryMM::onOk(const std::string& text)
{
    // Disconnecting first means a valueSet_ handler that reopens the keyboard starts a new session
    // that this call does not cut off.
    closeSession();
    set_text(text);
    valueSet_.emit();
}

void QelKbEntryMM::closeSession()
{
    okConnection_.disconnect();
    cancelConnection_.disconnect();
}

} // namespace QelK
