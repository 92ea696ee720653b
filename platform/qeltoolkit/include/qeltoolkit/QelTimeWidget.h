// The toolkit's clock: the local time on a touch face, in 24-hour or 12-hour
// style, and the way the operator sets the system time.
//
// set_format redraws the face in the new style at once; start_ticking
// refreshes it on every full second. While the widget is editable a tap
// opens a pop-up over the parent window with hours and minutes (and AM/PM
// in 12-hour style); its tick sets the system clock to that time of today,
// seconds at zero.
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

class QelTimeWidget : public Gtk::HBox {
public:
    static constexpr int FaceWidth = 500;
    static constexpr int FaceHeight = 72;

    explicit QelTimeWidget(QelGeneralMM* general);
    ~QelTimeWidget() override;
    QelTimeWidget(const QelTimeWidget&) = delete;
    QelTimeWidget& operator=(const QelTimeWidget&) = delete;

    // Shows the time in `format` at once; a number that names no format is
    // ignored.
    void set_format(QelTimeFormat format);
    QelTimeFormat get_format() const { return format_; }

    // The window the setting pop-up opens over; not owned, may be null.
    void setParentWindow(Gtk::Window* parent);

    void start_ticking();
    void stop_ticking();
    bool is_ticking() const;

    // While editable a tap opens the setting pop-up (off by default).
    void set_editable(bool editable);
    bool get_editable() const;

    void refresh();
    void show_time(std::time_t when);
    // What the face shows, e.g. "14:05:09" or "2:05:09 PM".
    std::string get_text() const;

    // Sets the system clock to this local time of today (hour 0-23). False,
    // with nothing run, for a time that does not exist; false also when the
    // command fails.
    bool set_time(int hour, int minute, int second);

    void open_setter();
    void hide_setter();
    ClockSetWindow* get_setter();

    sigc::signal<void> signal_clock_set();

private:
    friend class QelDateTimeWidget;

    QelTimeFormat format_ = TIME_FORMAT_24H;
    // The face, ticker and pop-up, kept alike with the other clock widget.
    std::unique_ptr<ClockWidgetCore> core_;
};

} // namespace QelK
