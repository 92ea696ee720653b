// A labelled check box, one 48-pixel row of the VT settings page: the label
// on the left (400 x 48, vertically centred) and a finger-sized check
// button at x 420. The option widgets and the page connect to the check
// button's own signals; the row has none.
#pragma once

#include <gdkmm/color.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/fixed.h>
#include <gtkmm/label.h>

#include <string>

namespace QelK {
class QelGeneralMM;
}

namespace dorovozez {

class CheckBoxWidget : public Gtk::Fixed {
public:
    static constexpr int LabelWidth = 400;
    static constexpr int Height = 48;
    static constexpr int CheckX = 420;
    static constexpr int CheckY = 5;

    explicit CheckBoxWidget(QelK::QelGeneralMM* _general);
    ~CheckBoxWidget() override;
    CheckBoxWidget(const CheckBoxWidget&) = delete;
    CheckBoxWidget& operator=(const CheckBoxWidget&) = delete;

    void setText(const std::string& text);
    // The label's colour in every state of the widget. White until set:
    // the page behind is dark.
    void setLabelColour(const Gdk::Color& colour);

    bool isChecked() const { return check.get_active(); }
    void setChecked(bool checked) { check.set_active(checked); }

    Gtk::CheckButton& getCheckButton() { return check; }
    Gtk::Label& getLabel() { return label; }

private:
    Gtk::CheckButton check;
    Gtk::Label label;
    QelK::QelGeneralMM* general;
};

} // namespace dorovozez
