/*
 * Draws a mock sprayer working-set screen with cairo and Pango into the window's drawing area,
 * animated by a seconds counter. The constructor sizes the window, hooks onExpose to the area's
 * expose signal and starts a one-second timeout. Each onTick advances seconds_ and queues a
 * redraw, and onExpose repaints the exposed region from seconds_ and generation_. Closing the
 * window is intercepted so the object survives for the next embedder.
 */
#include "WorkingSetWindow.h"

#include <glibmm/main.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <string>

namespace demo_vt_ws {
namespace {

struct Colour {
    double r, g, b;
};

// Colours are RGB fractions from 0 to 1, as cairo takes them.
const Colour maskBackground { 0.86, 0.87, 0.84 };
const Colour titleBar { 0.18, 0.36, 0.23 };
const Colour panel { 0.97, 0.97, 0.95 };
const Colour ink { 0.12, 0.12, 0.12 };
const Colour amber { 0.91, 0.64, 0.09 };
const Colour sectionOn { 0.22, 0.62, 0.30 };
const Colour sectionOff { 0.55, 0.55, 0.55 };
const Colour liquid { 0.27, 0.53, 0.80 };

void setColour(cairo_t* cr, const Colour& colour)
{
    cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
}

// Builds, without filling, a rectangle path with quarter-circle corners, going clockwise from the
// top right; the new sub-path keeps it from joining any earlier point.
void roundedBox(cairo_t* cr, double x, double y, double w, double h, double radius)
{
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - radius, y + radius, radius, -G_PI / 2, 0);
    cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, G_PI / 2);
    cairo_arc(cr, x + radius, y + h - radius, radius, G_PI / 2, G_PI);
    cairo_arc(cr, x + radius, y + radius, radius, G_PI, 3 * G_PI / 2);
    cairo_close_path(cr);
}

// Text with its top-left at (x, y); centred on x when centred is set.
void text(cairo_t* cr, const std::string& content, const char* font, double x, double y,
    const Colour& colour, bool centred = false)
{
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* description = pango_font_description_from_string(font);
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);
    pango_layout_set_text(layout, content.c_str(), -1);
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    setColour(cr, colour);
    // Centring shifts left by half the measured pixel width, e.g. a 40-pixel word centred on 100
    // starts at 80.
    cairo_move_to(cr, centred ? x - width / 2.0 : x, y);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
}

// A 104-pixel-high framed box: label at the top, large value below it, unit at the right.
void valuePanel(cairo_t* cr, double x, double y, double w, const std::string& label,
    const std::string& value, const std::string& unit)
{
    roundedBox(cr, x, y, w, 104, 8);
    setColour(cr, panel);
    cairo_fill_preserve(cr);
    setColour(cr, sectionOff);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    text(cr, label, "DejaVu Sans 13", x + 14, y + 10, ink);
    text(cr, value, "DejaVu Sans Bold 34", x + 14, y + 34, ink);
    // Places the unit at about 10 pixels per character from the right edge, an estimate rather
    // than a measured width.
    text(cr, unit, "DejaVu Sans 14", x + w - 14 - 10.0 * static_cast<double>(unit.size()), y + 54,
        ink);
}

} // namespace

WorkingSetWindow::WorkingSetWindow(int generation)
    : generation_(generation)
{
    set_title("VQel_0 WS 0");
    set_default_size(width, height);
    mask_.set_size_request(width, height);
    mask_.signal_expose_event().connect(sigc::mem_fun(*this, &WorkingSetWindow::onExpose));
    add(mask_);
    // Fires once a second for as long as onTick returns true.
    tick_ = Glib::signal_timeout().connect_seconds(
        sigc::mem_fun(*this, &WorkingSetWindow::onTick), 1);
}

// Disconnects the timeout so it cannot call onTick on a destroyed window.
WorkingSetWindow::~WorkingSetWindow() { tick_.disconnect(); }

bool WorkingSetWindow::on_delete_event(GdkEventAny*)
{
    // The embedder is gone. Withdraw from the screen and keep the id for
    // the next one.
    hide();
    show();
    std::printf("demo-vt-ws: embedder gone, waiting for the next one\n");
    // Returning true stops the default handler from destroying the window.
    return true;
}

bool WorkingSetWindow::onTick()
{
    ++seconds_;
    mask_.queue_draw();
    return true;
}

bool WorkingSetWindow::onExpose(GdkEventExpose* event)
{
    Glib::RefPtr<Gdk::Window> window = mask_.get_window();
    if (!window)
        return false;
    const double w = mask_.get_allocation().get_width();
    const double h = mask_.get_allocation().get_height();
    cairo_t* cr = gdk_cairo_create(window->gobj());
    // Clips to the exposed region so only the damaged part is repainted.
    gdk_cairo_region(cr, event->region);
    cairo_clip(cr);

    setColour(cr, maskBackground);
    cairo_paint(cr);

    // Title bar.
    cairo_rectangle(cr, 0, 0, w, 56);
    setColour(cr, titleBar);
    cairo_fill(cr);
    cairo_rectangle(cr, 0, 56, w, 4);
    setColour(cr, amber);
    cairo_fill(cr);
    text(cr, "Sprayer 24 m", "DejaVu Sans Bold 18", 16, 14, { 1, 1, 1 });
    text(cr, "Field 7", "DejaVu Sans 14", w - 90, 18, { 1, 1, 1 });

    // Speed and rate.
    const double half = (w - 48) / 2;
    // half fits two panels with three 16-pixel gaps: w = 400 gives two 176-pixel panels at x 16
    // and 208.
    valuePanel(cr, 16, 80, half, "Speed", "8.4", "km/h");
    valuePanel(cr, 32 + half, 80, half, "Rate", "200", "l/ha");

    // Tank gauge.
    const double tankX = 16, tankY = 204, tankW = 96, tankH = 300;
    roundedBox(cr, tankX, tankY, tankW, tankH, 10);
    setColour(cr, panel);
    cairo_fill_preserve(cr);
    setColour(cr, sectionOff);
    cairo_stroke(cr);
    // The tank level falls from 0.68 by 0.002 a second down to 0.482 at 99 s, then jumps back; at
    // 0 s it shows 2040 l.
    const double level = 0.68 - 0.002 * (seconds_ % 100);
    // The liquid grows upward from 20 pixels above the tank's bottom over a 240-pixel span: at
    // level 0.68 it is 163.2 pixels tall.
    cairo_rectangle(
        cr, tankX + 10, tankY + 40 + (tankH - 60) * (1 - level), tankW - 20, (tankH - 60) * level);
    setColour(cr, liquid);
    cairo_fill(cr);
    text(cr, "Tank", "DejaVu Sans 13", tankX + tankW / 2, tankY + 10, ink, true);
    char litres[32];
    std::snprintf(litres, sizeof litres, "%d l", static_cast<int>(3000 * level));
    text(cr, litres, "DejaVu Sans Bold 13", tankX + tankW / 2, tankY + tankH - 20, ink, true);

    // Worked area, which keeps counting.
    const double areaX = 128;
    roundedBox(cr, areaX, tankY, w - areaX - 16, 140, 8);
    setColour(cr, panel);
    cairo_fill_preserve(cr);
    setColour(cr, sectionOff);
    cairo_stroke(cr);
    text(cr, "Area worked", "DejaVu Sans 13", areaX + 14, tankY + 10, ink);
    char area[32];
    // The worked area grows by 0.02 ha a second: 12.35 at start, 13.55 after a minute.
    std::snprintf(area, sizeof area, "%.2f", 12.35 + 0.02 * seconds_);
    text(cr, area, "DejaVu Sans Bold 40", areaX + 14, tankY + 36, ink);
    text(cr, "ha", "DejaVu Sans 16", w - 56, tankY + 62, ink);
    text(cr, "Pressure 3.2 bar", "DejaVu Sans 13", areaX + 14, tankY + 108, ink);

    // Boom: seven sections, the outer right one switched off.
    text(cr, "Boom sections", "DejaVu Sans 13", areaX, tankY + 160, ink);
    // Seven sections share the width right of the tank, less six 6-pixel gaps.
    const double sectionW = (w - areaX - 16 - 6 * 6) / 7;
    for (int i = 0; i < 7; ++i) {
        roundedBox(cr, areaX + i * (sectionW + 6), tankY + 186, sectionW, 60, 5);
        // Index 6, the seventh section, is drawn switched off.
        setColour(cr, i == 6 ? sectionOff : sectionOn);
        cairo_fill(cr);
        text(cr, std::to_string(i + 1), "DejaVu Sans Bold 14",
            areaX + i * (sectionW + 6) + sectionW / 2, tankY + 204, { 1, 1, 1 }, true);
    }

    // Soft keys along the bottom.
    const char* keys[] = { "Auto", "Boom", "Rate +", "Rate \u2212" };
    // Four keys with five 16-pixel gaps: w = 400 gives keys 80 wide.
    const double keyW = (w - 16 * 5) / 4;
    for (int i = 0; i < 4; ++i) {
        const double x = 16 + i * (keyW + 16);
        roundedBox(cr, x, h - 140, keyW, 72, 10);
        setColour(cr, { 0.30, 0.30, 0.30 });
        cairo_fill(cr);
        text(cr, keys[i], "DejaVu Sans Bold 15", x + keyW / 2, h - 116, { 1, 1, 1 }, true);
    }

    char caption[64];
    // The caption shows generation_, which tells successive windows apart.
    std::snprintf(caption, sizeof caption, "Working set 0 \u00b7 window %d", generation_);
    text(cr, caption, "DejaVu Sans 11", w / 2, h - 40, { 0.35, 0.35, 0.35 }, true);

    // The cairo context is made for each expose and destroyed here.
    cairo_destroy(cr);
    return true;
}

} // namespace demo_vt_ws
