/*
 * Makes a modal pop-up, transient for its parent, that re-centres over the parent each time it is
 * shown and draws the shared frame after the base expose handler.
 */
#include "PopupWindow.h"

#include "PopupFrame.h"

namespace QelK {

PopupWindow::PopupWindow(QelGeneralMM* general, Gtk::Window* parent, int width, int height)
    : QelWindowMM(general, width, height)
{
    set_modal(true);
    setPopupHints(*this);
    setParentWindow(parent);
}

PopupWindow::~PopupWindow() = default;

void PopupWindow::setParentWindow(Gtk::Window* parent)
{
    parent_ = parent;
    gtk_window_set_transient_for(gobj(), parent != nullptr ? parent->gobj() : nullptr);
}

void PopupWindow::on_show()
{
    // Placement runs before the base show, so the window maps at the parent's position as it
    // stands now.
    placeCentredOver(*this, parent_);
    QelWindowMM::on_show();
}

bool PopupWindow::on_expose_event(GdkEventExpose* event)
{
    const bool handled = QelWindowMM::on_expose_event(event);
    drawPopupFrame(*this, event);
    return handled;
}

} // namespace QelK
