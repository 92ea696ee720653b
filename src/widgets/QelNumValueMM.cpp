/*
 * Keeps one number inside an inclusive range and drives the context's shared numpad while the
 * operator edits it. One mutable stringstream formats the shown text, the numpad preset and the
 * limit labels, and parse reads through a stream with the same locale. The owner presets the
 * numpad with set_numpad_text and connects with connect_signals. Each key then runs
 * on_entry_changed, check_limits and check_valid. OK ends in on_numpad_entry; cancel, a delete
 * event or a foreign hide end in on_numpad_cancel, and both disconnect first.
 */
#include "widgets/QelNumValueMM.h"

#include <gtkmm/main.h>
#include <qeltoolkit/QelNumpadMM.h>

#include <ios>

namespace QelK {

template <typename T>
QelNumValueMM<T>::QelNumValueMM(QelGeneralMM* context, T value_, T min_, T max_)
    : numpad(QelNumpadMM::instance(context))
    , value(value_)
    , min(min_)
    , max(max_)
{
    // The classic locale with only the decimal separator replaced; parse and on_numpad_entry copy
    // this locale, so text written and read back uses one separator.
    stream.imbue(
        std::locale(std::locale::classic(), new DecimalSeparator<char>(useComma ? ',' : '.')));
    // With the internal adjustment set in as_string, padding falls between sign and digits as
    // zeros: width 3 shows 5 as 005, and with the sign as +005.
    stream.fill('0');
}

template <typename T> QelNumValueMM<T>::~QelNumValueMM()
{
    // The numpad outlives every value; it must not call into a dead one.
    disconnect_signals();
}

template <typename T> void QelNumValueMM<T>::set_value(T newValue)
{
    // Clamped before showing, so text and signal never carry an out-of-range number: with min 0
    // and max 100, 150 becomes 100 and -3 becomes 0.
    value = newValue < min ? min : newValue > max ? max : newValue;
    const std::string text = as_string();
    set_text(text);
    textChangedSignal.emit(text);
}

template <typename T> std::string QelNumValueMM<T>::as_string() const
{
    // Empties the shared stream and clears its error state, which the extraction in
    // set_min_max_labels leaves at end of file; with eofbit set the next insertion would write
    // nothing.
    stream.str(std::string());
    stream.clear();
    stream.setf(std::ios::internal, std::ios::adjustfield);
    if (showSign) {
        stream.width(width + 1);
        stream.setf(std::ios::showpos);
    } else {
        stream.width(width);
        stream.unsetf(std::ios::showpos);
    }
    stream.precision(precision);
    stream << value;
    return stream.str();
}

template <typename T> void QelNumValueMM<T>::connect_signals()
{
    // A second connect would add each handler twice.
    if (connected || numpad == nullptr)
        return;
    entryChangedConnection = numpad->signal_entry_changed().connect(
        sigc::mem_fun(*this, &QelNumValueMM::on_entry_changed));
    okConnection = numpad->signal_ok_clicked().connect(
        sigc::mem_fun(*this, &QelNumValueMM::on_numpad_entry));
    cancelConnection = numpad->signal_cancel_clicked().connect(
        sigc::mem_fun(*this, &QelNumValueMM::on_numpad_cancel));
    changeSignConnection = numpad->signal_change_sign().connect(
        sigc::mem_fun(*this, &QelNumValueMM::on_sign_change));
    // Before the numpad's own handling, which keeps its window alive.
    deleteConnection = numpad->signal_delete_event().connect(
        sigc::mem_fun(*this, &QelNumValueMM::on_numpad_closed), false);
    hideConnection
        = numpad->signal_hide().connect(sigc::mem_fun(*this, &QelNumValueMM::on_numpad_hidden));
    connected = true;
}

template <typename T> void QelNumValueMM<T>::disconnect_signals()
{
    // The window connections go too: a value that no longer has the numpad
    // must not take the next owner's cancel as its own.
    entryChangedConnection.disconnect();
    okConnection.disconnect();
    cancelConnection.disconnect();
    changeSignConnection.disconnect();
    deleteConnection.disconnect();
    hideConnection.disconnect();
    // Disconnecting an empty or already broken sigc++ connection does nothing, so this may run in
    // any state, as the destructor needs.
    connected = false;
}

template <typename T> void QelNumValueMM<T>::set_numpad_text()
{
    if (numpad == nullptr)
        return;
    numpad->set_use_comma(useComma);
    numpad->set_max_length(maxLength);
    stream.str(std::string());
    stream.clear();
    // The numpad gets the bare number without padding or sign: 5, not 005 or +005.
    stream.unsetf(std::ios::showpos);
    stream.width(0);
    stream.precision(precision);
    stream << value;
    numpad->set_value(stream.str());
    set_min_max_labels();
}

template <typename T> void QelNumValueMM<T>::set_min_max_labels()
{
    if (numpad == nullptr)
        return;
    stream.str(std::string());
    stream.clear();
    stream.setf(std::ios::internal, std::ios::adjustfield);
    const int fieldWidth = showSign ? width + 1 : 0;
    if (showSign)
        stream.setf(std::ios::showpos);
    else
        stream.unsetf(std::ios::showpos);
    stream.width(fieldWidth);
    // Both limits go into one string and come back as two words: with min -5, max 20, sign shown
    // and width 2, the stream holds -05 +20.
    stream << min << ' ';
    stream.width(fieldWidth);
    stream << max;
    std::string minText, maxText;
    stream >> minText >> maxText;
    stream.unsetf(std::ios::showpos);
    numpad->set_limits(minText, maxText);
}

template <typename T> bool QelNumValueMM<T>::parse(const std::string& text, T& parsed) const
{
    // The whole text must be the number: "-" or "12-" are not (yet) one.
    std::istringstream in(text);
    in.imbue(stream.getloc());
    in >> parsed;
    if (in.fail())
        return false;
    in >> std::ws;
    // Only blanks may follow the number; after skipping them the stream must stand at its end.
    return in.eof();
}

template <typename T> void QelNumValueMM<T>::on_entry_changed(const std::string& text)
{
    if (numpad == nullptr)
        return;
    const char separator = useComma ? ',' : '.';
    // The decimal key goes off once the text holds a separator, so a second one cannot be typed,
    // and stays off for a value that takes no decimals.
    if (text.find(separator) != std::string::npos || !allowDecimal)
        numpad->set_enable_dec(false);
    else
        numpad->set_enable_dec(true);
    check_limits(text);
}

template <typename T> void QelNumValueMM<T>::check_limits(const std::string& text)
{
    if (numpad == nullptr)
        return;
    const bool allowEmpty = numpad->get_allow_empty_entry();
    T candidate {};
    // An empty text passes only when the numpad allows empty entries, and then counts as zero; any
    // other non-number turns OK off and gets no range state.
    if (!(allowEmpty && text.empty()) && !parse(text, candidate)) {
        numpad->set_enable_entry(false);
        return;
    }
    // With min 1 and max 10: 0 shows low, 12 shows high and 5 goes on to check_valid; an allowed
    // empty text counts as 0 and so shows low here.
    if (candidate < min || (text.empty() && !allowEmpty))
        numpad->set_value_low();
    else if (candidate > max)
        numpad->set_value_high();
    else
        check_valid(text);
}

template <typename T> void QelNumValueMM<T>::check_valid(const std::string& text)
{
    bool valid = true;
    T candidate {};
    if (!(numpad != nullptr && numpad->get_allow_empty_entry() && text.empty()))
        valid = parse(text, candidate);
    // Slots get valid by reference and may set it false to refuse the candidate; the numpad's
    // state follows what they leave.
    checkValueSignal.emit(candidate, valid);
    if (numpad == nullptr)
        return;
    if (valid)
        numpad->set_value_ok();
    else
        numpad->set_value_invalid();
}

template <typename T> void QelNumValueMM<T>::close_numpad()
{
    // Let go first: hiding the numpad would otherwise read as a cancel.
    disconnect_signals();
    if (numpad == nullptr)
        return;
    numpad->set_modal(false);
    numpad->hide();
}

template <typename T> void QelNumValueMM<T>::on_numpad_entry(const std::string& text)
{
    close_numpad();
    std::string shown;
    if (numpad != nullptr && numpad->get_allow_empty_entry() && text.empty()) {
        value = T {};
    } else {
        T parsed {};
        if (!parse(text, parsed)) {
            // The numpad offers OK only for numbers; should one slip through,
            // the value stays.
            on_numpad_cancel();
            return;
        }
        // The parsed number is written and read back with the stream's locale and precision; for
        // int this yields the same number.
        std::stringstream written;
        written.imbue(stream.getloc());
        written.precision(precision);
        written << parsed;
        written >> value;
        shown = as_string();
    }
    // The entry shows the text first, then the signals, the result and the hook run; the nested
    // loop quits last, so whoever waits in it finds result already set.
    set_text(shown);
    textChangedSignal.emit(shown);
    valueEnteredSignal.emit(value);
    result = Gtk::RESPONSE_ACCEPT;
    on_new_value(value);
    if (inLoop) {
        // Cleared before quitting, so a later OK or cancel does not quit a loop this value did not
        // start.
        inLoop = false;
        Gtk::Main::quit();
    }
}

template <typename T> void QelNumValueMM<T>::on_numpad_cancel()
{
    close_numpad();
    cancelledSignal.emit();
    on_cancel();
    result = Gtk::RESPONSE_CANCEL;
    if (inLoop) {
        inLoop = false;
        Gtk::Main::quit();
    }
}

template <typename T> bool QelNumValueMM<T>::on_numpad_closed(GdkEventAny*)
{
    on_numpad_cancel();
    // False lets the numpad's own delete handling run after this one.
    return false;
}

template <typename T> void QelNumValueMM<T>::on_numpad_hidden()
{
    // Hidden by someone else while open for us (the close request of other
    // programs): the operator's input is gone, as on cancel.
    if (connected)
        on_numpad_cancel();
}

template <typename T> void QelNumValueMM<T>::on_new_value(T) { }

template <typename T> void QelNumValueMM<T>::on_sign_change() { }

template <typename T> void QelNumValueMM<T>::on_cancel() { }

template class QelNumValueMM<int>;

} // namespace QelK
