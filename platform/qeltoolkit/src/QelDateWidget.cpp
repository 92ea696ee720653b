#include "qeltoolkit/QelDateWidget.h"

#include "ClockFace.h"
#include "ClockSetWindow.h"
#include "ClockText.h"
#include "ClockTicker.h"
#include "SystemClock.h"

namespace QelK {

QelDateWidget::QelDateWidget(QelGeneralMM* general)
    : general_(general)
    , face_(
          std::make_unique<ClockFace>(general, ClockFace::Symbol::Calendar, FaceWidth, FaceHeight))
    , ticker_(std::make_unique<ClockTicker>(sigc::mem_fun(*this, &QelDateWidget::refresh)))
{
    face_->set_tappable([this] { return get_editable(); });
    face_->signal_tapped().connect(sigc::mem_fun(*this, &QelDateWidget::onTapped));
    pack_start(*face_, Gtk::PACK_SHRINK);
    refresh();
}

QelDateWidget::~QelDateWidget() = default;

void QelDateWidget::set_format(QelDateFormat format)
{
    if (!isDateFormat(format))
        return;
    format_ = format;
    show_time(shown_);
}

void QelDateWidget::setParentWindow(Gtk::Window* parent)
{
    parent_ = parent;
    if (setter_)
        setter_->setParentWindow(parent);
}

void QelDateWidget::start_ticking()
{
    refresh();
    ticker_->start();
}

void QelDateWidget::stop_ticking() { ticker_->stop(); }

bool QelDateWidget::is_ticking() const { return ticker_->running(); }

bool QelDateWidget::get_editable() const
{
    return ownerEditable_ != nullptr ? *ownerEditable_ : editable_;
}

void QelDateWidget::refresh() { show_time(std::time(nullptr)); }

void QelDateWidget::show_time(std::time_t when)
{
    shown_ = when;
    std::tm local {};
    localtime_r(&when, &local);
    face_->set_text(formatDate(local, format_));
}

std::string QelDateWidget::get_text() const { return face_->get_text(); }

bool QelDateWidget::set_date(int year, int month, int day)
{
    if (year < firstSettableYear() || year > lastSettableYear() || day < 1
        || day > daysInMonth(year, month))
        return false;
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    if (!setSystemClock(local))
        return false;
    refresh();
    clockSet_.emit();
    return true;
}

void QelDateWidget::open_setter()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    const int year = local.tm_year + 1900;
    const int month = local.tm_mon + 1;

    // The fields stand in the order the face shows them.
    std::vector<ClockColumn> columns;
    for (DateField field : dateFieldOrder(format_)) {
        ClockColumn column;
        switch (field) {
        case DateField::Day:
            column = { "DD", 1, daysInMonth(year, month), local.tm_mday, 2, {} };
            break;
        case DateField::Month:
            column = { "MM", 1, 12, month, 2, {} };
            break;
        case DateField::Year:
            column = { "YYYY", firstSettableYear(), lastSettableYear(), year, 4, {} };
            break;
        }
        columns.push_back(column);
    }
    setter_ = std::make_unique<ClockSetWindow>(general_, parent_, std::move(columns));

    const std::array<DateField, 3> order = dateFieldOrder(format_);
    auto columnOf = [order](DateField field) {
        for (int i = 0; i < 3; ++i) {
            if (order[i] == field)
                return i;
        }
        return 0;
    };
    const int dayColumn = columnOf(DateField::Day);
    const int monthColumn = columnOf(DateField::Month);
    const int yearColumn = columnOf(DateField::Year);
    setter_->setAdjuster([=](ClockSetWindow& window) {
        window.setMaximum(
            dayColumn, daysInMonth(window.value(yearColumn), window.value(monthColumn)));
    });
    setter_->signal_confirmed().connect([this, dayColumn, monthColumn, yearColumn] {
        const int year = setter_->value(yearColumn);
        const int month = setter_->value(monthColumn);
        const int day = setter_->value(dayColumn);
        setter_->hide();
        set_date(year, month, day);
    });
    setter_->show();
}

void QelDateWidget::hide_setter()
{
    if (setter_)
        setter_->hide();
}

void QelDateWidget::onTapped()
{
    if (get_editable())
        open_setter();
}

} // namespace QelK
