// What the date and the time widget have in common: the touch face, the
// ticker that keeps it current, the setting pop-up over the parent window,
// whether a tap opens it, and setting the system clock. Each widget keeps
// only how it writes a moment on the face and which columns its pop-up has.
#pragma once

#include "ClockFace.h"

#include <sigc++/signal.h>

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Gtk {
class Window;
}

namespace QelK {

class ClockSetWindow;
class ClockTicker;
class QelGeneralMM;
struct ClockColumn;

class ClockWidgetCore {
public:
    // write: the face's text for a local time. openSetter: what an editable
    // face does on a tap.
    ClockWidgetCore(QelGeneralMM* general, ClockFace::Symbol symbol, int width, int height,
        std::function<std::string(const std::tm&)> write, std::function<void()> openSetter);
    ~ClockWidgetCore();
    ClockWidgetCore(const ClockWidgetCore&) = delete;
    ClockWidgetCore& operator=(const ClockWidgetCore&) = delete;

    ClockFace& face() { return *face_; }

    void setParentWindow(Gtk::Window* parent);

    void startTicking();
    void stopTicking();
    bool ticking() const;

    void setEditable(bool editable) { editable_ = editable; }
    // An owning date/time widget's flag, which then decides instead.
    void followOwnerEditable(const bool* ownerEditable) { ownerEditable_ = ownerEditable; }
    bool editable() const;

    void refresh();
    void showTime(std::time_t when);
    // Writes the moment shown last again, after a change of format.
    void rewrite() { showTime(shown_); }
    std::string text() const;

    // Sets the system clock to `local`; on success shows it and emits
    // signal_clock_set.
    bool setClock(std::tm local);

    // A new pop-up with these columns, replacing the last; the caller
    // connects its tick and shows it.
    ClockSetWindow& newSetter(std::vector<ClockColumn> columns);
    void hideSetter();
    ClockSetWindow* setter() { return setter_.get(); }

    sigc::signal<void> signalClockSet() { return clockSet_; }

private:
    QelGeneralMM* general_;
    std::function<std::string(const std::tm&)> write_;
    Gtk::Window* parent_ = nullptr;
    bool editable_ = false;
    const bool* ownerEditable_ = nullptr;
    std::time_t shown_ = 0;
    sigc::signal<void> clockSet_;
    std::unique_ptr<ClockFace> face_;
    std::unique_ptr<ClockTicker> ticker_;
    std::unique_ptr<ClockSetWindow> setter_;
};

} // namespace QelK
