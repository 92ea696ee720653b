#include "terminal/CheckBoxWidget.h"

#include "widgets/MethodTrace.h"

#include <gtk/gtk.h>

namespace dorovozez {
namespace {

// The theme's 13-pixel box is too small for a finger; this name gives the
// check buttons of these rows a box of their own size.
const char* const checkName = "dorovozez-checkbox";

void setUpCheckStyle()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    gtk_rc_parse_string("style \"dorovozez-checkbox\" { GtkCheckButton::indicator-size = 30 }\n"
                        "widget \"*dorovozez-checkbox\" style \"dorovozez-checkbox\"\n");
}

} // namespace

CheckBoxWidget::CheckBoxWidget(QelK::QelGeneralMM* _general)
    : general(_general)
{
    MethodTrace trace(general, "CheckBoxWidget::CheckBoxWidget(QelK::QelGeneralMM*)");
    setUpCheckStyle();
    check.set_name(checkName);
    label.set_alignment(0.0, 0.5);
    label.set_size_request(LabelWidth, Height);
    setLabelColour(Gdk::Color("white"));
    put(label, 0, 0);
    put(check, CheckX, CheckY);
}

CheckBoxWidget::~CheckBoxWidget() = default;

void CheckBoxWidget::setText(const std::string& text) { label.set_text(text); }

void CheckBoxWidget::setLabelColour(const Gdk::Color& colour)
{
    for (Gtk::StateType state : { Gtk::STATE_NORMAL, Gtk::STATE_ACTIVE, Gtk::STATE_PRELIGHT,
             Gtk::STATE_SELECTED, Gtk::STATE_INSENSITIVE })
        label.modify_fg(state, colour);
}

} // namespace dorovozez
