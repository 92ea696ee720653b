// The toolkit's text entry for touch screens: a one-line entry that gives
// the key click when tapped and, by default, selects its whole text on a
// tap so that the next input replaces it. The text cursor can be switched
// off for entries whose value comes from the toolkit's numpad or keyboard
// instead of the physical keys; such an entry then never takes the focus.
// The entries that open the numpad or the keyboard derive from it.
#pragma once

#include <gtkmm/entry.h>

namespace QelK {

class QelGeneralMM;

class QelEntryMM : public Gtk::Entry {
public:
    explicit QelEntryMM(QelGeneralMM* context);
    ~QelEntryMM() override;

    QelGeneralMM* get_context() const { return context_; }

    // On (the default): a tap selects the whole text.
    void set_select_all_on_click(bool selectAll) { selectAllOnClick_ = selectAll; }
    bool get_select_all_on_click() const { return selectAllOnClick_; }

    // Off: no text cursor is drawn and the entry takes no focus.
    void set_cursor_enabled(bool enabled);
    bool get_cursor_enabled() const { return cursorEnabled_; }

protected:
    bool on_button_press_event(GdkEventButton* event) override;

private:
    QelGeneralMM* context_;
    bool selectAllOnClick_ = true;
    bool cursorEnabled_ = true;
};

} // namespace QelK
