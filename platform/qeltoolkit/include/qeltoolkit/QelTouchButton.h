// The touch button both toolkit buttons are made of.
//
// A real widget with its own X window, so that owners can connect to its
// GTK button-press and button-release signals directly (whatever they
// return, the button's own handling has already run: it is connected
// first and lets the event go on). A press with the first pointer button
// gives the key click and the pressed look; the release inside the button
// reports a click through the owning class's clicked signal. A release
// outside reports nothing. A disabled button is insensitive: greyed, and
// GTK hands it no pointer events at all.
//
// Its face shows an image (centred, through the image's mask) and/or a
// label. With a size code the button is that many pixels square; without,
// it takes the size of its image (48 x 48 until it has one). The look is
// chosen by the owning class: QelButtonMM a square face, QelButtonMM2 a
// rounded, filled face.
#pragma once

#include <gdk/gdk.h>
#include <gtkmm/widget.h>

#include <string>

namespace QelK {

class QelGeneralMM;

class QelTouchButton : public Gtk::Widget {
public:
    ~QelTouchButton() override;

    // Shows the XPM file (loaded and kept by the context); an image that
    // cannot be loaded leaves the face without one.
    void set_image(const std::string& path);
    // Shows a pixmap the caller keeps alive for the button's life.
    void set_image(GdkPixmap* pixmap, GdkBitmap* mask);
    void set_label(const std::string& text);
    const std::string& get_label() const { return label_; }

    void set_enabled(bool enabled);
    bool get_enabled() const;

    // 1: no border around the face; 0: the border is drawn (the default).
    void disable_border(int disable);

    // The first pointer button is down on the button.
    bool is_pressed() const { return pressed_; }

protected:
    enum class Face { Square, Rounded };

    QelTouchButton(QelGeneralMM* context, int sizeCode, Face face);

    // Emits the owning class's clicked signal. Called last in the release
    // handling: the owner may do anything from its handler.
    virtual void emit_clicked() = 0;

    void on_size_request(Gtk::Requisition* requisition) override;
    void on_size_allocate(Gtk::Allocation& allocation) override;
    void on_realize() override;
    void on_unmap() override;
    bool on_expose_event(GdkEventExpose* event) override;
    void on_state_changed(Gtk::StateType previous) override;

private:
    bool onPress(GdkEventButton* event);
    bool onRelease(GdkEventButton* event);
    bool onGrabBroken(GdkEventGrabBroken* event);
    void drawFace(cairo_t* cr, int width, int height) const;
    void drawImage(GdkWindow* window, int width, int height, int labelSpace) const;
    int drawLabel(cairo_t* cr, int width, int height, bool withImage);

    QelGeneralMM* context_;
    int sizeCode_;
    Face face_;
    GdkPixmap* image_ = nullptr; // not owned
    GdkBitmap* imageMask_ = nullptr;
    std::string label_;
    bool border_ = true;
    bool pressed_ = false;
};

} // namespace QelK
