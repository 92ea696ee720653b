// The press and release every touch target of the toolkit follows, kept in
// the target's own `pressed` flag: a plain press with the first pointer
// button holds the target (key click, redrawn in the pressed look), and
// only the release of a held press counts, as a tap when it ends inside.
#pragma once

#include <gdk/gdk.h>

namespace Gtk {
class Widget;
}

namespace QelK {

class QelGeneralMM;

enum class PressEnd { NotHeld, Outside, Inside };

// True when `event` began a press.
bool beginPress(
    Gtk::Widget& target, QelGeneralMM* general, bool& pressed, const GdkEventButton& event);
PressEnd endPress(Gtk::Widget& target, bool& pressed, const GdkEventButton& event);

} // namespace QelK
