// The toolkit's date and clock block: a calendar (QelDateWidget) above a
// clock (QelTimeWidget), kept apart by the box spacing.
//
// The owner starts both ticking with start_ticking, hands down the parent
// window for their setting pop-ups and reaches each part for its format.
// The public flag `editable` decides, at every tap, whether a tap on the
// date or the time opens its setting pop-up; setting the date or the time
// refreshes both faces. GUI thread only.
#pragma once

#include "qeltoolkit/QelDateWidget.h"
#include "qeltoolkit/QelTimeWidget.h"

#include <gtkmm/box.h>

namespace Gtk {
class Window;
}

namespace QelK {

class QelGeneralMM;

class QelDateTimeWidget : public Gtk::VBox {
public:
    explicit QelDateTimeWidget(QelGeneralMM* general);
    ~QelDateTimeWidget() override;

    void setParentWindow(Gtk::Window* parent);
    void start_ticking();
    void stop_ticking();
    // Closes whichever setting pop-up is open, without a change.
    void hide_setters();

    QelDateWidget& get_date_widget() { return date_; }
    QelTimeWidget& get_time_widget() { return time_; }

    // The operator may set the date and time by touch (off by default).
    bool editable = false;

private:
    QelDateWidget date_;
    QelTimeWidget time_;
};

} // namespace QelK
