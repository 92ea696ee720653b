#include "TouchPress.h"

#include "qeltoolkit/QelGeneralMM.h"

#include <gtkmm/widget.h>

namespace QelK {

bool beginPress(
    Gtk::Widget& target, QelGeneralMM* general, bool& pressed, const GdkEventButton& event)
{
    // A quick double tap also brings GDK_2BUTTON_PRESS after the second
    // plain press; only the plain presses count.
    if (event.type != GDK_BUTTON_PRESS || event.button != 1)
        return false;
    pressed = true;
    target.queue_draw();
    if (general != nullptr)
        general->keyClick();
    return true;
}

PressEnd endPress(Gtk::Widget& target, bool& pressed, const GdkEventButton& event)
{
    if (event.button != 1 || !pressed)
        return PressEnd::NotHeld;
    pressed = false;
    target.queue_draw();
    const Gtk::Allocation allocation = target.get_allocation();
    const bool inside = event.x >= 0 && event.y >= 0 && event.x < allocation.get_width()
        && event.y < allocation.get_height();
    return inside ? PressEnd::Inside : PressEnd::Outside;
}

} // namespace QelK
