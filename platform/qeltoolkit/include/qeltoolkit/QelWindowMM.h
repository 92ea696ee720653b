// A top-level window of the toolkit: a fixed size given at construction,
// no window-manager decoration, black background. Pop-ups and dialogs of
// the pages are made from it.
#pragma once

#include <gtkmm/window.h>

namespace QelK {

class QelGeneralMM;

class QelWindowMM : public Gtk::Window {
public:
    QelWindowMM(QelGeneralMM* general, int width, int height);
    ~QelWindowMM() override;

    QelGeneralMM* getGeneral() const { return general_; }
    int getWidth() const { return width_; }
    int getHeight() const { return height_; }

private:
    QelGeneralMM* general_;
    int width_;
    int height_;
};

} // namespace QelK
