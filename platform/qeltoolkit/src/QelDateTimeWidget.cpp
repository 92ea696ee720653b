#include "qeltoolkit/QelDateTimeWidget.h"

#include "ClockWidgetCore.h"

namespace QelK {

QelDateTimeWidget::QelDateTimeWidget(QelGeneralMM* general)
    : Gtk::VBox(false, 0)
    , date_(general)
    , time_(general)
{
    // The parts ask this widget's flag at every tap.
    date_.core_->followOwnerEditable(&editable);
    time_.core_->followOwnerEditable(&editable);
    // Setting one part may move the other (a time set across midnight).
    date_.signal_clock_set().connect(sigc::mem_fun(time_, &QelTimeWidget::refresh));
    time_.signal_clock_set().connect(sigc::mem_fun(date_, &QelDateWidget::refresh));
    pack_start(date_, Gtk::PACK_SHRINK);
    pack_start(time_, Gtk::PACK_SHRINK);
}

QelDateTimeWidget::~QelDateTimeWidget() = default;

void QelDateTimeWidget::setParentWindow(Gtk::Window* parent)
{
    date_.setParentWindow(parent);
    time_.setParentWindow(parent);
}

void QelDateTimeWidget::start_ticking()
{
    date_.start_ticking();
    time_.start_ticking();
}

void QelDateTimeWidget::stop_ticking()
{
    date_.stop_ticking();
    time_.stop_ticking();
}

void QelDateTimeWidget::hide_setters()
{
    date_.hide_setter();
    time_.hide_setter();
}

} // namespace QelK
