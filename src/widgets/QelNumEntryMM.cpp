/*
 * Implements the numeric entry on two bases: QelEntryMM shows the text, and QelNumValueMM<T> holds
 * the value, range and numpad. A tap or run() prepares that numpad and shows it over the parent
 * window.
 */
#include "widgets/QelNumEntryMM.h"

#include <gtkmm/main.h>
#include <pangomm/fontdescription.h>
#include <qeltoolkit/QelNumpadMM.h>

namespace QelK {

template <typename T>
QelNumEntryMM<T>::QelNumEntryMM(QelGeneralMM* context, T value_, T min_, T max_)
    : QelEntryMM(context)
    , QelNumValueMM<T>(context, value_, min_, max_)
{
    set_alignment(1.0);
    set_cursor_enabled(false);
    modify_font(Pango::FontDescription("VQel Mono 3x4 14"));
    // The first text comes from the value base's as_string, framed by prefix and suffix.
    set_text(this->as_string());
}

template <typename T> QelNumEntryMM<T>::~QelNumEntryMM() = default;

template <typename T> std::string QelNumEntryMM<T>::get_text() const
{
    return Gtk::Entry::get_text();
}

template <typename T> void QelNumEntryMM<T>::set_text(const std::string& text)
{
    Gtk::Entry::set_text(prefix + text + suffix);
}

template <typename T> bool QelNumEntryMM<T>::on_button_press_event(GdkEventButton* event)
{
    // One tap, one numpad: the extra events of a double tap change nothing.
    if (event->type == GDK_BUTTON_PRESS && event->button == 1) {
        clickedSignal.emit();
        open_numpad();
    }
    return true;
}

template <typename T> void QelNumEntryMM<T>::open_numpad()
{
    QelNumpadMM* numpad = this->numpad;
    if (numpad == nullptr)
        return;
    this->connect_signals();
    this->set_numpad_text();
    this->allowDecimal = false;
    numpad->set_enable_dec(false);
    // Plus/minus is enabled only when negative numbers are allowed: a range of -10..10 enables it,
    // 0..255 does not.
    numpad->set_enable_pm(this->min < 0);
    numpad->set_position(Gtk::WIN_POS_CENTER_ON_PARENT);
    if (this->parentWindow != nullptr)
        numpad->set_transient_for(*this->parentWindow);
    numpad->set_modal(true);
    // The numpad's state shows from the start whether OK would take the
    // preset value.
    this->check_limits(numpad->get_value());
    numpad->show_all();
}

template <typename T> int QelNumEntryMM<T>::run()
{
    open_numpad();
    // Without a numpad, or when it did not appear, run returns RESPONSE_CANCEL at once without
    // entering the nested loop.
    if (this->numpad == nullptr || !this->numpad->get_visible())
        return this->result = Gtk::RESPONSE_CANCEL;
    this->inLoop = true;
    Gtk::Main::run();
    return this->result;
}

// Every key is consumed, so the keyboard never edits the text.
template <typename T> bool QelNumEntryMM<T>::on_key_press_event(GdkEventKey*) { return true; }

template <typename T> void QelNumEntryMM<T>::on_realize()
{
    QelEntryMM::on_realize();
    // On realize the entry takes its top-level window as the numpad's parent, replacing any window
    // set before.
    Gtk::Container* top = get_toplevel();
    if (top != nullptr && top->is_toplevel()) {
        if (auto* window = dynamic_cast<Gtk::Window*>(top))
            this->parentWindow = window;
    }
}

// Only int is instantiated; since the member definitions live in this file, other types would fail
// to link.
template class QelNumEntryMM<int>;

} // namespace QelK
