// The toolkit's calendar: today's date on a touch face, in one of the six
// day/month/year orders, and the way the operator sets the system date.
//
// The face shows the local date of the process's time zone. set_format
// redraws it in the new order at once; start_ticking keeps it current
// (it follows midnight and a change of time zone within a second). While
// the widget is editable a tap opens a pop-up over the parent window with
// the three fields in the order the face shows them; its tick sets the
// system clock to the chosen date at the current time of day.
//
// The system clock is set with the "date" command through the program's
// command runner, so a stand-in on PATH receives it wherever the terminal
// itself is not the host. GUI thread only.
#pragma once

#include "qeltoolkit/QelDateTimeFormats.h"

#include <gtkmm/box.h>
#include <sigc++/signal.h>

#include <ctime>
#include <memory>
#include <string>

namespace Gtk {
class Window;
}

namespace QelK {

class ClockSetWindow;
class ClockWidgetCore;
class QelGeneralMM;

class QelDateWidget : public Gtk::HBox {
public:
    static constexpr int FaceWidth = 500;
    static constexpr int FaceHeight = 72;

    explicit QelDateWidget(QelGeneralMM* general);
    ~QelDateWidget() override;
    QelDateWidget(const QelDateWidget&) = delete;
    QelDateWidget& operator=(const QelDateWidget&) = delete;

    // Shows the date in `format` at once; a number that names no format is
    // ignored.
    void set_format(QelDateFormat format);
    QelDateFormat get_format() const { return format_; }

    // The window the setting pop-up opens over; not owned, may be null.
    void setParentWindow(Gtk::Window* parent);

    // Keeps the face current, refreshed on every full second, until
    // stop_ticking or the widget goes.
    void start_ticking();
    void stop_ticking();
    bool is_ticking() const;

    // While editable a tap opens the setting pop-up (off by default).
    void set_editable(bool editable);
    bool get_editable() const;

    // Shows the date of the current time, or of `when`.
    void refresh();
    void show_time(std::time_t when);
    // What the face shows, e.g. "17/05/2024".
    std::string get_text() const;

    // Sets the system clock to this date (month 1-12) at the current local
    // time of day. False, with nothing run, for a date that does not exist
    // or lies outside the years the pop-up offers (a later one with a
    // message: with a 32-bit time_t nothing after 2037); false also when the
    // command fails.
    bool set_date(int year, int month, int day);

    // Opens the setting pop-up with today's date (even when not editable:
    // the owner decides); hide_setter closes it without a change.
    void open_setter();
    void hide_setter();
    // The open or last pop-up; null before the first.
    ClockSetWindow* get_setter();

    // After the system clock was set from this widget.
    sigc::signal<void> signal_clock_set();

private:
    friend class QelDateTimeWidget;

    QelDateFormat format_ = DATE_FORMAT_DDMMYYYY;
    // The face, ticker and pop-up, kept alike with the other clock widget.
    std::unique_ptr<ClockWidgetCore> core_;
};

} // namespace QelK
