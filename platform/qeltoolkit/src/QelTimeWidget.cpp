/*
 * Wraps a ClockWidgetCore that owns the clock face, its ticking and its setter window, and
 * forwards most calls to it. The widget adds the time format: the core calls back into formatTime
 * with the current format_ for each reading, so set_format only stores the format and asks for a
 * rewrite. The core's second callback runs open_setter, which builds hour, minute and, in 12-hour
 * form, AM/PM columns from the local time now. Confirming converts them to a 24-hour time and
 * passes it through set_time to the core's setClock.
 */
#include "qeltoolkit/QelTimeWidget.h"

#include "ClockSetWindow.h"
#include "ClockText.h"
#include "ClockWidgetCore.h"

namespace QelK {

// The formatter reads format_ when it is called, not when it is built, so a later set_format
// changes the text without rebuilding the core.
QelTimeWidget::QelTimeWidget(QelGeneralMM* general)
    : core_(std::make_unique<ClockWidgetCore>(
        general, ClockFace::Symbol::Clock, FaceWidth, FaceHeight,
        [this](const std::tm& local) { return formatTime(local, format_); },
        [this] { open_setter(); }))
{
    pack_start(core_->face(), Gtk::PACK_SHRINK);
    refresh();
}

QelTimeWidget::~QelTimeWidget() = default;

void QelTimeWidget::set_format(QelTimeFormat format)
{
    // An unknown format keeps the previous one and triggers no rewrite.
    if (!isTimeFormat(format))
        return;
    format_ = format;
    core_->rewrite();
}

void QelTimeWidget::setParentWindow(Gtk::Window* parent) { core_->setParentWindow(parent); }

void QelTimeWidget::start_ticking() { core_->startTicking(); }

void QelTimeWidget::stop_ticking() { core_->stopTicking(); }

bool QelTimeWidget::is_ticking() const { return core_->ticking(); }

void QelTimeWidget::set_editable(bool editable) { core_->setEditable(editable); }

bool QelTimeWidget::get_editable() const { return core_->editable(); }

void QelTimeWidget::refresh() { core_->refresh(); }

void QelTimeWidget::show_time(std::time_t when) { core_->showTime(when); }

std::string QelTimeWidget::get_text() const { return core_->text(); }

bool QelTimeWidget::set_time(int hour, int minute, int second)
{
    // Out-of-range input, such as 24:00:00, returns false without reaching the core.
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return false;
    const std::time_t now = std::time(nullptr);
    // Today's local date is kept; only the time of day is replaced.
    std::tm local {};
    localtime_r(&now, &local);
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    return core_->setClock(local);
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
    ClockSetWindow& setter = core_->newSetter(std::move(columns));

    setter.signal_confirmed().connect([this, &setter, twelve] {
        const int hour
            = twelve ? hourOfDay(setter.value(0), setter.value(2) == 1) : setter.value(0);
        const int minute = setter.value(1);
        // Seconds are always set to 0 from the picker.
        setter.hide();
        set_time(hour, minute, 0);
    });
    setter.show();
}

void QelTimeWidget::hide_setter() { core_->hideSetter(); }

ClockSetWindow* QelTimeWidget::get_setter() { return core_->setter(); }

sigc::signal<void> QelTimeWidget::signal_clock_set() { return core_->signalClockSet(); }

} // namespace QelK
