// A stand-in for the VT application's first working-set window: an XEmbed
// plug showing a sprayer's data mask (speed, rate, tank, boom sections and
// a worked-area counter that runs, so a viewer can tell it is live).
//
// Like the real one it never appears on the screen by itself, only inside
// the window that embeds it. When that embedder goes the plug withdraws and
// waits, under the same id, for the next one.
#pragma once

#include <gtkmm/drawingarea.h>
#include <gtkmm/plug.h>
#include <sigc++/connection.h>

namespace demo_vt_ws {

class WorkingSetWindow : public Gtk::Plug {
public:
    static constexpr int width = 480;
    static constexpr int height = 672;

    // generation: how many windows the program has shown, this one included.
    explicit WorkingSetWindow(int generation);
    ~WorkingSetWindow() override;

protected:
    bool on_delete_event(GdkEventAny* event) override;

private:
    bool onExpose(GdkEventExpose* event);
    bool onTick();

    Gtk::DrawingArea mask_;
    int generation_;
    int seconds_ = 0;
    sigc::connection tick_;
};

} // namespace demo_vt_ws
