/*
 * Shows the date on a clock face kept by ClockWidgetCore, which calls back here for the face text
 * and to open the setter. Most public methods simply forward to the core. set_date checks the date
 * and builds a local time from the current clock before handing it to the core. open_setter builds
 * a three-column setter in the format's field order, and the day limit of that setter follows the
 * chosen month and year.
 */
#include "qeltoolkit/QelDateWidget.h"

#include "ClockSetWindow.h"
#include "ClockText.h"
#include "ClockWidgetCore.h"

namespace QelK {

QelDateWidget::QelDateWidget(QelGeneralMM* general)
    : core_(std::make_unique<ClockWidgetCore>(
        general, ClockFace::Symbol::Calendar, FaceWidth, FaceHeight,
        [this](const std::tm& local) { return formatDate(local, format_); },
        [this] { open_setter(); }))
{
    pack_start(core_->face(), Gtk::PACK_SHRINK);
    refresh();
}

QelDateWidget::~QelDateWidget() = default;

void QelDateWidget::set_format(QelDateFormat format)
{
    // A format that isDateFormat rejects leaves the current format and face text unchanged.
    if (!isDateFormat(format))
        return;
    format_ = format;
    core_->rewrite();
}

void QelDateWidget::setParentWindow(Gtk::Window* parent) { core_->setParentWindow(parent); }

void QelDateWidget::start_ticking() { core_->startTicking(); }

void QelDateWidget::stop_ticking() { core_->stopTicking(); }

bool QelDateWidget::is_ticking() const { return core_->ticking(); }

void QelDateWidget::set_editable(bool editable) { core_->setEditable(editable); }

bool QelDateWidget::get_editable() const { return core_->editable(); }

void QelDateWidget::refresh() { core_->refresh(); }

void QelDateWidget::show_time(std::time_t when) { core_->showTime(when); }

std::string QelDateWidget::get_text() const { return core_->text(); }

bool QelDateWidget::set_date(int year, int month, int day)
{
    // A year past the last settable one is the clock's to refuse.
    if (year < firstSettableYear() || day < 1 || day > daysInMonth(year, month))
        return false;
    // Hour, minute, second and the DST flag come from the current local time, so only the date
    // changes.
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    return core_->setClock(local);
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
            // The first day range comes from the current month; the adjuster below recomputes it
            // from the columns' values.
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
    ClockSetWindow& setter = core_->newSetter(std::move(columns));

    const std::array<DateField, 3> order = dateFieldOrder(format_);
    // Maps a field to its column index in the setter. The fallback 0 is reached only if the order
    // lacks that field.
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
    // Keeps the day column's maximum equal to the length of the month and year that the other two
    // columns hold.
    setter.setAdjuster([=](ClockSetWindow& window) {
        window.setMaximum(
            dayColumn, daysInMonth(window.value(yearColumn), window.value(monthColumn)));
    });
    // Reads the columns by their positions in the format's order and passes them through set_date.
    // The same checks then apply as for a call from code, and the result is dropped.
    setter.signal_confirmed().connect([this, &setter, dayColumn, monthColumn, yearColumn] {
        const int year = setter.value(yearColumn);
        const int month = setter.value(monthColumn);
        const int day = setter.value(dayColumn);
        setter.hide();
        set_date(year, month, day);
    });
    setter.show();
}

void QelDateWidget::hide_setter() { core_->hideSetter(); }

ClockSetWindow* QelDateWidget::get_setter() { return core_->setter(); }

sigc::signal<void> QelDateWidget::signal_clock_set() { return core_->signalClockSet(); }

} // namespace QelK
