#include "qeltoolkit/QelTimeWidget.h"

#include "ClockFace.h"
#include "ClockSetWindow.h"
#include "ClockText.h"
#include "ClockTicker.h"
#include "SystemClock.h"

namespace QelK {

QelTimeWidget::QelTimeWidget(QelGeneralMM* general)
    : general_(general)
    , face_(std::make_unique<ClockFace>(general, ClockFace::Symbol::Clock, FaceWidth, FaceHeight))
    , ticker_(std::make_unique<ClockTicker>(sigc::mem_fun(*this, &QelTimeWidget::refresh)))
{
    face_->set_tappable([this] { return get_editable(); });
    face_->signal_tapped().connect(sigc::mem_fun(*this, &QelTimeWidget::onTapped));
    pack_start(*face_, Gtk::PACK_SHRINK);
    refresh();
}

QelTimeWidget::~QelTimeWidget() = default;

void QelTimeWidget::set_format(QelTimeFormat format)
{
    if (!isTimeFormat(format))
        return;
    format_ = format;
    show_time(shown_);
}

void QelTimeWidget::setParentWindow(Gtk::Window* parent)
{
    parent_ = parent;
    if (setter_)
        setter_->setParentWindow(parent);
}

void QelTimeWidget::start_ticking()
{
    refresh();
    ticker_->start();
}

void QelTimeWidget::stop_ticking() { ticker_->stop(); }

bool QelTimeWidget::is_ticking() const { return ticker_->running(); }

bool QelTimeWidget::get_editable() const
{
    return ownerEditable_ != nullptr ? *ownerEditable_ : editable_;
}

void QelTimeWidget::refresh() { show_time(std::time(nullptr)); }

void QelTimeWidget::show_time(std::time_t when)
{
    shown_ = when;
    std::tm local {};
    localtime_r(&when, &local);
    face_->set_text(formatTime(local, format_));
}

std::string QelTimeWidget::get_text() const { return face_->get_text(); }

bool QelTimeWidget::set_time(int hour, int minute, int second)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return false;
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    if (!setSystemClock(local))
        return false;
    refresh();
    clockSet_.emit();
    return true;
}

void QelTimeWidget::open_setter()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);

    std::vector<ClockColumn> columns;
    const bool twelve = format_ == TIME_FORMAT_12H;
    if (twelve)
        columns.push_back({ "hh", 1, 12, twelveHour(local.tm_hour), 2, {} });
    else
        columns.push_back({ "hh", 0, 23, local.tm_hour, 2, {} });
    columns.push_back({ "mm", 0, 59, local.tm_min, 2, {} });
    if (twelve)
        columns.push_back({ "", 0, 1, afterNoon(local.tm_hour) ? 1 : 0, 2, { "AM", "PM" } });
    setter_ = std::make_unique<ClockSetWindow>(general_, parent_, std::move(columns));

    setter_->signal_confirmed().connect([this, twelve] {
        const int hour
            = twelve ? hourOfDay(setter_->value(0), setter_->value(2) == 1) : setter_->value(0);
        const int minute = setter_->value(1);
        setter_->hide();
        set_time(hour, minute, 0);
    });
    setter_->show();
}

void QelTimeWidget::hide_setter()
{
    if (setter_)
        setter_->hide();
}

void QelTimeWidget::onTapped()
{
    if (get_editable())
        open_setter();
}

} // namespace QelK
