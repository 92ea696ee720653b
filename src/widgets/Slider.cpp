/*
 * Builds and runs a percentage slider: a minus and a plus button, a value label and two drawing
 * areas at fixed spots in a Gtk::Fixed. Each area draws into its own off-screen pixmap made on its
 * first configure event. drawLeft fills the icon buffer with the image for the current state,
 * drawRight repaints the track and draw_slide puts the mark on it, and the expose handler copies a
 * buffer to the screen. Button clicks move the value by step within min and max, redraw and emit
 * the slide signal. The getter of that signal first brings the buttons into line.
 */
#include "widgets/Slider.h"

#include "system/SystemPath.h"
#include "widgets/MethodTrace.h"

#include <gdkmm/color.h>
#include <pangomm/fontdescription.h>

#include <algorithm>
#include <cstdio>

namespace dorovozez {
namespace {

const char* const plusImagePath = "/usr/share/dorovozez/pixmaps/slider_plus.xpm";
const char* const minusImagePath = "/usr/share/dorovozez/pixmaps/slider_min.xpm";
const char* const trackImagePath = "/usr/share/dorovozez/pixmaps/slider_slider.xpm";

// Sizes in pixels; the areas request these, and the drawing calls copy exactly this much of each
// image.
constexpr int buttonSize = 48;
constexpr int iconWidth = 110;
constexpr int iconHeight = 144;
constexpr int trackWidth = 125;
constexpr int trackHeight = 48;
// The mark runs over the track image's groove: x 12 at 0 %, x 112 at 100 %.
constexpr int markOffset = 12;
// With markOffset the mark's left edge is perc + 12: 0 % at x 12, 50 % at x 62, 100 % at x 112.
constexpr int markTop = 6;
constexpr int markWidth = 2;
constexpr int markHeight = 36;

GdkPixmap* loadImage(QelK::QelGeneralMM* context, const std::string& name)
{
    // No name means no image: an optional active image stays null, and drawLeft then draws nothing
    // while active.
    if (name.empty())
        return nullptr;
    return context->create_pixmap(systemPath(name));
}

} // namespace

slider::slider(QelK::QelGeneralMM* context_, int min_, int max_, int step_, int initial,
    const std::string& normalImage_, const std::string& activeImage_,
    const std::string& activeAutoImage_)
    : ownContext(context_ == nullptr ? std::make_unique<QelK::QelGeneralMM>(false, false) : nullptr)
    , context(context_ != nullptr ? context_ : ownContext.get())
    , btnPlus(context, buttonSize)
    , btnMin(context, buttonSize)
    , label("Label")
    , min(min_)
    , max(max_)
    , step(step_)
    , value(initial)
    , normalImageName(normalImage_)
    , activeImageName(activeImage_)
    , activeAutoImageName(activeAutoImage_)
    , iconWidget(GTK_WIDGET(iconArea.gobj()))
    , trackWidget(GTK_WIDGET(trackArea.gobj()))
    , markColour { 0, 255, 0, 255 }
{
    MethodTrace trace(context,
        "slider::slider(QelK::QelGeneralMM*, int, int, int, int, const std::string&, "
        "const std::string&, const std::string&)");

    normalImage = loadImage(context, normalImageName);
    activeImage = loadImage(context, activeImageName);
    activeAutoImage = loadImage(context, activeAutoImageName);
    trackImage = loadImage(context, trackImagePath);

    show_value();

    btnMin.set_image(systemPath(minusImagePath));
    btnPlus.set_image(systemPath(plusImagePath));
    // Every part is put at the origin and placed by setSize afterwards.
    layout.put(iconArea, 0, 0);
    layout.put(btnMin, 0, 0);
    layout.put(label, 0, 0);
    layout.put(trackArea, 0, 0);
    layout.put(btnPlus, 0, 0);

    label.modify_font(Pango::FontDescription("VQel Mono 3x4 11"));
    label.set_alignment(1.0, 0.0);
    label.modify_fg(Gtk::STATE_NORMAL, Gdk::Color("white"));

    setSize();
    pack_start(layout, Gtk::PACK_EXPAND_WIDGET, 0);

    btnMin.signal_clicked().connect(sigc::mem_fun(*this, &slider::on_btnmin_clicked));
    btnPlus.signal_clicked().connect(sigc::mem_fun(*this, &slider::on_btnplus_clicked));
    iconArea.add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK);
    // The widget's own one-argument handlers share these names.
    using ExposeHandler = bool (slider::*)(GdkEventExpose*, GtkWidget*, GdkPixmap**);
    using ConfigureHandler = bool (slider::*)(GdkEventConfigure*, GtkWidget*, GdkPixmap**);
    const ExposeHandler onExpose = &slider::on_expose_event;
    const ConfigureHandler onConfigure = &slider::on_configure_event;
    // One handler pair serves both areas: the bound widget tells which area it is, and the
    // buffer's address lets the configure handler store the pixmap it creates in iconBuffer or
    // trackBuffer.
    iconArea.signal_expose_event().connect(
        sigc::bind(sigc::mem_fun(*this, onExpose), iconWidget, &iconBuffer));
    iconArea.signal_configure_event().connect(
        sigc::bind(sigc::mem_fun(*this, onConfigure), iconWidget, &iconBuffer));
    trackArea.signal_expose_event().connect(
        sigc::bind(sigc::mem_fun(*this, onExpose), trackWidget, &trackBuffer));
    trackArea.signal_configure_event().connect(
        sigc::bind(sigc::mem_fun(*this, onConfigure), trackWidget, &trackBuffer));
    iconArea.signal_button_press_event().connect(sigc::mem_fun(*this, &slider::on_icon_pressed));
    iconArea.signal_button_release_event().connect(sigc::mem_fun(*this, &slider::on_icon_released));

    // The buttons must tell from the start what the value allows: an
    // enabled minus at the minimum would report a change that is none.
    update_buttons();
}

slider::~slider()
{
    MethodTrace trace(context, "slider::~slider()");
    if (iconBuffer != nullptr)
        g_object_unref(iconBuffer);
    if (trackBuffer != nullptr)
        g_object_unref(trackBuffer);
}

void slider::set_value(int newValue)
{
    MethodTrace trace(context, "void slider::set_value(int)");
    // Taken as given: with min 0, set_value(-5) first shows -5%, then fetching the slide signal
    // pulls it to 0 and shows 0% before any handler runs.
    value = newValue;
    on_value_changed();
    signal_slide().emit();
}

sigc::signal<void> slider::signal_slide()
{
    // Every emit in this class fetches the signal through here, so the buttons and the
    // below-minimum correction are current when handlers run.
    update_buttons();
    return slideSignal;
}

sigc::signal<void> slider::signal_icon_released() { return iconSignal; }

void slider::refresh_buttons()
{
    MethodTrace trace(context, "void slider::refresh_buttons()");
    update_buttons();
}

void slider::disable_buttons()
{
    MethodTrace trace(context, "void slider::disable_buttons()");
    btnMin.set_enabled(false);
    btnPlus.set_enabled(false);
}

void slider::update_buttons()
{
    // With min 0 and max 100: value 0 turns minus off and plus on, 100 the reverse, 50 both on; a
    // value above the maximum only turns plus off.
    if (value <= min) {
        if (value < min) {
            value = min;
            // What the operator sees must be the value the owner works with.
            on_value_changed();
        }
        btnMin.set_enabled(false);
    } else {
        btnMin.set_enabled(true);
    }
    btnPlus.set_enabled(value < max);
}

void slider::set_icon_state(bool active_, bool automatic_)
{
    MethodTrace trace(context, "void slider::set_icon_state(bool, bool)");
    active = active_;
    automatic = automatic_;
    // Before the track's first configure or expose the state is only stored; the configure handler
    // draws the icon with it later.
    if (ready) {
        drawLeft();
        iconArea.queue_draw();
    }
}

void slider::on_btnmin_clicked(QelK::QelButtonMM*)
{
    MethodTrace trace(context, "void slider::on_btnmin_clicked(QelK::QelButtonMM*)");
    // Wide arithmetic: a value far outside the range must not wrap.
    value = static_cast<int>(std::max<long long>(static_cast<long long>(value) - step, min));
    on_value_changed();
    signal_slide().emit();
}

void slider::on_btnplus_clicked(QelK::QelButtonMM*)
{
    MethodTrace trace(context, "void slider::on_btnplus_clicked(QelK::QelButtonMM*)");
    value = static_cast<int>(std::min<long long>(static_cast<long long>(value) + step, max));
    on_value_changed();
    signal_slide().emit();
}

void slider::show_value()
{
    char text[16];
    // Gives text such as 50%; 16 bytes hold any int with its sign, the percent sign and the
    // terminator.
    std::snprintf(text, sizeof text, "%d%c", value, '%');
    label.set_text(text);
}

void slider::on_value_changed()
{
    MethodTrace trace(context, "void slider::on_value_changed()");
    show_value();
    if (ready) {
        drawRight();
        trackArea.queue_draw();
    }
}

void slider::drawLeft()
{
    MethodTrace trace(context, "void slider::drawLeft()");
    GdkPixmap* needed = active ? activeImage : normalImage;
    if (needed == nullptr || iconBuffer == nullptr)
        return;
    GdkPixmap* image = !active ? normalImage : (automatic ? activeAutoImage : activeImage);
    context->draw_pixmap_on_buffer(iconWidget, iconBuffer, image, 0, 0, iconWidth, iconHeight);
}

void slider::drawRight()
{
    MethodTrace trace(context, "void slider::drawRight()");
    if (trackBuffer == nullptr)
        return;
    // Repainting the whole track image removes the mark of the previous value.
    if (trackImage != nullptr) {
        context->draw_pixmap_on_buffer(
            trackWidget, trackBuffer, trackImage, 0, 0, trackWidth, trackHeight);
    } else {
        // Without the image nothing would cover the previous mark.
        cairo_t* cr = gdk_cairo_create(GDK_DRAWABLE(trackBuffer));
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
    }
    int perc = 0;
    // Without a positive span the mark stays at 0 %. With min 0, max 100 and value 50, the
    // position is 100 / 100 * 50 = 50.
    if (max > min) {
        // Far outside the range the mark is off the track anyway; the bound
        // keeps the conversion to int defined.
        const double position = 100.0 / (static_cast<double>(max) - min) * value;
        perc = static_cast<int>(std::clamp(position, -1000.0, 1000.0));
    }
    draw_slide(perc);
}

void slider::draw_slide(int perc)
{
    MethodTrace trace(context, "void slider::draw_slide(int)");
    if (trackBuffer == nullptr)
        return;
    // Clipped to the area's allocation, so a mark far off the track draws nothing.
    const Gtk::Allocation allocation = trackArea.get_allocation();
    cairo_t* cr = gdk_cairo_create(GDK_DRAWABLE(trackBuffer));
    cairo_rectangle(cr, 0, 0, allocation.get_width(), allocation.get_height());
    cairo_clip(cr);
    cairo_set_source_rgba(cr, markColour.red / 255.0, markColour.green / 255.0,
        markColour.blue / 255.0, markColour.alpha / 255.0);
    cairo_rectangle(cr, perc + markOffset, markTop, markWidth, markHeight);
    // This draws only into the buffer; the caller's queue_draw makes the expose handler copy it to
    // the screen.
    cairo_fill_preserve(cr);
    cairo_destroy(cr);
}

void slider::setSize()
{
    MethodTrace trace(context, "void slider::setSize()");
    iconArea.set_size_request(iconWidth, iconHeight);
    trackArea.set_size_request(trackWidth, trackHeight);
    layout.move(iconArea, 87, 0);
    layout.move(btnMin, 197, 48);
    layout.move(label, 295, 20);
    layout.move(trackArea, 245, 48);
    layout.move(btnPlus, 370, 48);
}

bool slider::on_configure_event(GdkEventConfigure* event, GtkWidget* widget, GdkPixmap** buffer)
{
    MethodTrace trace(
        context, "bool slider::on_configure_event(GdkEventConfigure*, GtkWidget*, GdkPixmap**)");
    // The buffer is made once, on the first configure; later configure events reuse it and only
    // redraw.
    if (*buffer == nullptr)
        context->createBuffer(widget, event, buffer, 0);
    if (widget == iconWidget) {
        drawLeft();
    } else if (widget == trackWidget) {
        drawRight();
        // Set after the first full track drawing, so from then on value and icon changes draw at
        // once.
        ready = true;
    }
    return true;
}

bool slider::on_expose_event(GdkEventExpose* event, GtkWidget* widget, GdkPixmap** buffer)
{
    MethodTrace trace(
        context, "bool slider::on_expose_event(GdkEventExpose*, GtkWidget*, GdkPixmap**)");
    context->expose(event, widget, *buffer);
    if (widget == trackWidget)
        ready = true;
    return true;
}

// Returning true claims the press for the icon area.
bool slider::on_icon_pressed(GdkEventButton*) { return true; }

bool slider::on_icon_released(GdkEventButton*)
{
    MethodTrace trace(context, "bool slider::on_icon_released(GdkEventButton*)");
    iconSignal.emit();
    return true;
}

} // namespace dorovozez
