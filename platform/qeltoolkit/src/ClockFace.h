// The touch face of the date, time and zone widgets: a framed dark panel
// with a drawn symbol on its left (calendar, clock or globe), one line of
// large text and an optional smaller second line.
//
// While tappable it behaves like the toolkit's buttons: a press with the
// first pointer button gives the key click and lights the face amber, and
// the release inside reports a tap. While not tappable it is a display
// only and ignores the pointer.
#pragma once

#include <gtkmm/drawingarea.h>
#include <sigc++/signal.h>

#include <functional>
#include <string>

namespace QelK {

class QelGeneralMM;

class ClockFace : public Gtk::DrawingArea {
public:
    enum class Symbol { Calendar, Clock, Globe };

    ClockFace(QelGeneralMM* general, Symbol symbol, int width, int height);
    ~ClockFace() override;

    void set_text(const std::string& text, const std::string& detail = std::string());
    const std::string& get_text() const { return text_; }
    const std::string& get_detail() const { return detail_; }

    // Asked at every press: whether the face takes taps now.
    void set_tappable(std::function<bool()> tappable) { tappable_ = std::move(tappable); }

    sigc::signal<void> signal_tapped() { return tapped_; }

protected:
    bool on_expose_event(GdkEventExpose* event) override;
    bool on_button_press_event(GdkEventButton* event) override;
    bool on_button_release_event(GdkEventButton* event) override;
    void on_unmap() override;

private:
    bool onGrabBroken(GdkEventGrabBroken* event);
    void drawSymbol(cairo_t* cr, double x, double y, double size) const;

    QelGeneralMM* general_;
    Symbol symbol_;
    std::string text_;
    std::string detail_;
    std::function<bool()> tappable_;
    bool pressed_ = false;
    sigc::signal<void> tapped_;
};

} // namespace QelK
