// The touch control for one percentage value on the screen and sound page.
//
// Left to right: a large icon, a minus button, a track with a green mark at
// the value's position (the value text such as "50%" above it) and a plus
// button. The operator changes the value only in fixed steps with the two
// buttons; a tap on the icon is reported on its own (the page picks the
// brightness mode with it). The icon has three looks: normal, active, and
// active in automatic mode. Icon and track are drawn into off-screen
// buffers through the toolkit context and copied to the screen on expose.
//
// The minus button is disabled exactly when the value is at or below the
// minimum, the plus button exactly when it is at or above the maximum,
// except between disable_buttons() and refresh_buttons(), while an owner
// applies a change and wants no second tap meanwhile.
//
// Image names are terminal paths ("/usr/share/dorovozez/pixmaps/..."); the
// pixmaps belong to the toolkit context.
#pragma once

#include <gdk/gdk.h>
#include <gtkmm/box.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/fixed.h>
#include <gtkmm/label.h>
#include <qeltoolkit/QelButtonMM.h>
#include <qeltoolkit/QelGeneralMM.h>
#include <sigc++/signal.h>

#include <memory>
#include <string>

namespace dorovozez {

class slider : public Gtk::HBox {
public:
    // Without a context (null) the slider makes one of its own. The active
    // images may be empty: the icon then always shows the normal one.
    slider(QelK::QelGeneralMM* context, int min, int max, int step, int initial,
        const std::string& normalImage, const std::string& activeImage = std::string(),
        const std::string& activeAutoImage = std::string());
    ~slider() override;
    slider(const slider&) = delete;
    slider& operator=(const slider&) = delete;

    // Stores the value as given (not clamped), shows it and emits the slide
    // signal. A value below the minimum is pulled up to it before the
    // signal's handlers see it; one above the maximum is kept and shown.
    void set_value(int value);
    int get_value() const { return value; }

    // Emitted after every change of the value. Fetching the signal also
    // brings the buttons up to date (see refresh_buttons).
    sigc::signal<void> signal_slide();
    // Emitted when the operator lifts the finger from the icon.
    sigc::signal<void> signal_icon_released();

    // Which image the icon shows: normal when not active, the active one
    // when active, the active-automatic one when both.
    void set_icon_state(bool active, bool automatic);

    // Both buttons off while the owner applies a change ...
    void disable_buttons();
    // ... and back to what the value allows. A value below the minimum is
    // pulled up to it here.
    void refresh_buttons();

    // The parts, for the owner's layout checks and for tests.
    QelK::QelButtonMM& minus_button() { return btnMin; }
    QelK::QelButtonMM& plus_button() { return btnPlus; }
    Gtk::DrawingArea& icon_area() { return iconArea; }
    Gtk::DrawingArea& track_area() { return trackArea; }
    const Gtk::Label& value_label() const { return label; }

protected:
    void on_btnmin_clicked(QelK::QelButtonMM* button);
    void on_btnplus_clicked(QelK::QelButtonMM* button);
    void on_value_changed();
    bool on_expose_event(GdkEventExpose* event, GtkWidget* widget, GdkPixmap** buffer);
    bool on_configure_event(GdkEventConfigure* event, GtkWidget* widget, GdkPixmap** buffer);
    // The widget's own virtual handlers stay as they are.
    using Gtk::HBox::on_configure_event;
    using Gtk::HBox::on_expose_event;
    void drawLeft();
    void drawRight();
    void draw_slide(int perc);
    void setSize();

private:
    struct MarkColour {
        int red, green, blue, alpha; // 0..255 each
    };

    bool on_icon_pressed(GdkEventButton* event);
    bool on_icon_released(GdkEventButton* event);
    void update_buttons();
    void show_value();

    // Declared first: the buttons are built with the context.
    std::unique_ptr<QelK::QelGeneralMM> ownContext;
    QelK::QelGeneralMM* context;
    QelK::QelButtonMM btnPlus;
    QelK::QelButtonMM btnMin;
    Gtk::DrawingArea iconArea;
    Gtk::DrawingArea trackArea;
    Gtk::Label label;
    Gtk::Fixed layout;
    int min;
    int max;
    int step;
    int value;
    std::string normalImageName;
    std::string activeImageName;
    std::string activeAutoImageName;
    sigc::signal<void> slideSignal;
    sigc::signal<void> iconSignal;
    GtkWidget* iconWidget;
    GtkWidget* trackWidget;
    GdkPixmap* normalImage = nullptr; // the images belong to the context
    GdkPixmap* activeImage = nullptr;
    GdkPixmap* activeAutoImage = nullptr;
    GdkPixmap* trackImage = nullptr;
    GdkPixmap* iconBuffer = nullptr; // the buffers are ours
    GdkPixmap* trackBuffer = nullptr;
    bool ready = false;
    MarkColour markColour;
    bool active = false;
    bool automatic = false;
};

} // namespace dorovozez
