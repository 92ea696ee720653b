#include "PopupWindow.h"

namespace QelK {
namespace {

constexpr int FrameWidth = 3;

} // namespace

PopupWindow::PopupWindow(QelGeneralMM* general, Gtk::Window* parent, int width, int height)
    : QelWindowMM(general, width, height)
{
    set_modal(true);
    set_resizable(false);
    set_skip_taskbar_hint(true);
    set_type_hint(Gdk::WINDOW_TYPE_HINT_DIALOG);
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
    if (parent_ == nullptr) {
        set_position(Gtk::WIN_POS_CENTER);
    } else {
        set_position(Gtk::WIN_POS_NONE);
        int parentX = 0, parentY = 0, parentWidth = 0, parentHeight = 0;
        parent_->get_position(parentX, parentY);
        parent_->get_size(parentWidth, parentHeight);
        move(parentX + (parentWidth - getWidth()) / 2, parentY + (parentHeight - getHeight()) / 2);
    }
    QelWindowMM::on_show();
}

bool PopupWindow::on_expose_event(GdkEventExpose* event)
{
    const bool handled = QelWindowMM::on_expose_event(event);
    GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(gobj()));
    if (window == nullptr || event->window != window)
        return handled;
    // A light frame sets the pop-up off from the black page behind it.
    cairo_t* cr = gdk_cairo_create(window);
    cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
    cairo_set_line_width(cr, FrameWidth);
    cairo_rectangle(
        cr, FrameWidth / 2.0, FrameWidth / 2.0, getWidth() - FrameWidth, getHeight() - FrameWidth);
    cairo_stroke(cr);
    cairo_destroy(cr);
    return handled;
}

} // namespace QelK
