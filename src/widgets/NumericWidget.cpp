/*
 * Builds the row from a caption label and an int numeric entry placed side by side. It forwards
 * the entry's two signals through the row's own, so owners connect to the row rather than to the
 * entry.
 */
#include "widgets/NumericWidget.h"

#include "widgets/MethodTrace.h"

#include <gdkmm/color.h>
#include <pangomm/fontdescription.h>
#include <qeltoolkit/QelGeneralMM.h>

namespace dorovozez {

// When no context is given, the row makes one and owns it; entry and trace then use that one.
NumericWidget::NumericWidget(
    QelK::QelGeneralMM* context_, int value, int min, int max, const std::string& captionText)
    : ownContext(context_ == nullptr ? std::make_unique<QelK::QelGeneralMM>(false, false) : nullptr)
    , context(context_ != nullptr ? context_ : ownContext.get())
    , entry(context, value, min, max)
{
    MethodTrace trace(context,
        "NumericWidget::NumericWidget(QelK::QelGeneralMM*, int, int, int, const std::string&)");
    entry.set_alignment(0.5);
    entry.modify_font(Pango::FontDescription("VQel Mono 3x4 18"));
    caption.set_alignment(0.0, 0.5);
    caption.set_text(captionText);
    // The page behind is dark.
    caption.modify_fg(Gtk::STATE_NORMAL, Gdk::Color("white"));

    set_size_request(Width, Height);
    caption.set_size_request(CaptionWidth, Height);
    // The entry fills the 100 pixels to the right of the 385-pixel caption.
    entry.set_size_request(Width - CaptionWidth, Height);
    put(caption, 0, 0);
    put(entry, CaptionWidth, 0);
    // A tap neither selects the text nor shows a cursor: the value changes only through the
    // numpad.
    entry.set_select_all_on_click(false);
    entry.set_cursor_enabled(false);

    entry.signal_value_entered().connect(sigc::mem_fun(*this, &NumericWidget::on_value_entered));
    entry.signal_check_value().connect(sigc::mem_fun(*this, &NumericWidget::on_check_value));
}

NumericWidget::~NumericWidget() = default;

void NumericWidget::setParentWindow(Gtk::Window* window)
{
    MethodTrace trace(context, "void NumericWidget::setParentWindow(Gtk::Window*)");
    parentWindow = window;
    entry.setParentWindow(window);
}

void NumericWidget::setValue(int value) { entry.set_value(value); }

void NumericWidget::on_value_entered(int value) { valueEnteredSignal.emit(value); }

void NumericWidget::on_check_value(int value, bool& accept)
{
    // accept is passed by reference, so each connected slot may change it and the entry reads the
    // final verdict. With no slot connected, it stays as the entry set it.
    checkValueSignal.emit(value, accept);
}

} // namespace dorovozez
