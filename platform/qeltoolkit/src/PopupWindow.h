// The pop-up windows of the clock and zone widgets: a modal toolkit window
// with a light frame that opens centred over its parent window (or the
// screen without one), wherever the parent has moved meanwhile.
#pragma once

#include "qeltoolkit/QelWindowMM.h"

namespace QelK {

class PopupWindow : public QelWindowMM {
public:
    PopupWindow(QelGeneralMM* general, Gtk::Window* parent, int width, int height);
    ~PopupWindow() override;

    void setParentWindow(Gtk::Window* parent);
    Gtk::Window* getParentWindow() const { return parent_; }

protected:
    void on_show() override;
    bool on_expose_event(GdkEventExpose* event) override;

private:
    Gtk::Window* parent_ = nullptr;
};

} // namespace QelK
