#include "qeltoolkit/QelEntryMM.h"

#include "qeltoolkit/QelGeneralMM.h"

namespace QelK {

QelEntryMM::QelEntryMM(QelGeneralMM* context)
    : context_(context)
{
}

QelEntryMM::~QelEntryMM() = default;

void QelEntryMM::set_cursor_enabled(bool enabled)
{
    cursorEnabled_ = enabled;
    // GTK draws the cursor only in the focused entry: without focus there
    // is none, and no physical key reaches the text either.
    set_can_focus(enabled);
}

bool QelEntryMM::on_button_press_event(GdkEventButton* event)
{
    if (event->type == GDK_BUTTON_PRESS && event->button == 1 && context_ != nullptr)
        context_->keyClick();
    const bool handled = Gtk::Entry::on_button_press_event(event);
    if (selectAllOnClick_ && event->type == GDK_BUTTON_PRESS && event->button == 1)
        select_region(0, -1);
    return handled;
}

} // namespace QelK
