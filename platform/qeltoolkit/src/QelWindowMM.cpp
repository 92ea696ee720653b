/*
 * Undecorated toplevel window of a fixed size, each side clamped to at least 1 pixel, on a black
 * background, holding the general context pointer.
 */
#include "qeltoolkit/QelWindowMM.h"

#include <gdkmm/color.h>

#include <algorithm>

namespace QelK {

QelWindowMM::QelWindowMM(QelGeneralMM* general, int width, int height)
    : Gtk::Window(Gtk::WINDOW_TOPLEVEL)
    , general_(general)
    , width_(std::max(width, 1))
    , height_(std::max(height, 1))
{
    set_decorated(false);
    set_default_size(width_, height_);
    set_size_request(width_, height_);
    modify_bg(Gtk::STATE_NORMAL, Gdk::Color("black"));
}

QelWindowMM::~QelWindowMM() = default;

} // namespace QelK
