// The configuration button: a small, always-visible, rounded 96 x 96 window
// through which the operator opens the settings. It also lends the toolkit
// the hidden button that gives touch buttons their key-click feedback.
#pragma once

#include <gtkmm/button.h>
#include <gtkmm/fixed.h>
#include <gtkmm/window.h>
#include <qeltoolkit/QelButtonMM.h>

namespace QelK {
class QelGeneralMM;
}

namespace dorovozez {

class ConfigBtn : public Gtk::Window {
public:
    explicit ConfigBtn(QelK::QelGeneralMM* general);
    ~ConfigBtn() override;

    QelK::QelButtonMM& configButton() { return button; }

private:
    QelK::QelButtonMM button;
    Gtk::Button soundButton;
    Gtk::Fixed holder;
    QelK::QelGeneralMM* general;
};

} // namespace dorovozez
