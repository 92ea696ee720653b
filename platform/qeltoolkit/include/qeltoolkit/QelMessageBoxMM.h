// The toolkit's message box: a modal window over a parent window with a
// text (optionally beside an image) and large answer buttons.
//
// Mode 0 asks a question: button 0 refuses (a red cross, bottom left) and
// button 1 consents (a green tick, bottom right). Mode 1 only informs: one
// tick button, index 0. signal_clicked passes the index of the pressed
// button; the box stays up until its owner hides it.
//
// Each time it is shown the box places itself over its parent: centred,
// or with its top-left corner at the offset given by
// setPositionWithinParent (negative values mean centred again). Without a
// parent it is centred on the screen.
#pragma once

#include "qeltoolkit/QelButtonMM2.h"
#include "qeltoolkit/QelWindowMM.h"

#include <gtkmm/fixed.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <sigc++/signal.h>

#include <memory>
#include <string>

namespace QelK {

class GlyphPixmap;

class QelMessageBoxMM : public QelWindowMM {
public:
    enum Mode { MODE_QUESTION = 0, MODE_INFORMATION = 1 };

    // Size of the box when the caller gives none.
    static constexpr int DefaultWidth = 400;
    static constexpr int DefaultHeight = 300;

    // parent may be null and given later with setParentWindow. A mode
    // other than 1 is a question.
    QelMessageBoxMM(QelGeneralMM* general, Gtk::Window* parent, int mode, int width = DefaultWidth,
        int height = DefaultHeight);
    ~QelMessageBoxMM() override;

    // The text alone; size is the font size in points (0: the default).
    void set_label(const std::string& text, int size = 0);
    // The text with an XPM image on its left, centred in an area of
    // imageWidth x imageHeight pixels.
    void set_label_and_image(const std::string& text, const std::string& imagePath,
        int imageWidth = 72, int imageHeight = 72, int size = 0);

    void setParentWindow(Gtk::Window* parent);
    Gtk::Window* getParentWindow() const { return parent_; }
    void setPositionWithinParent(int x, int y);

    sigc::signal<void, int> signal_clicked() { return clicked_; }

    // The answer button of an index (0 or 1 in a question, 0 otherwise);
    // null for other indices.
    QelButtonMM2* get_button(int index);

protected:
    void on_show() override;
    bool on_expose_event(GdkEventExpose* event) override;

private:
    void layoutText(int imageWidth, int imageHeight);
    void placeOverParent();
    void onButton(QelButtonMM2* button);

    Gtk::Window* parent_ = nullptr;
    int mode_;
    bool centred_ = true;
    int offsetX_ = 0;
    int offsetY_ = 0;
    int fontSize_ = 0;
    sigc::signal<void, int> clicked_;

    std::unique_ptr<GlyphPixmap> crossGlyph_;
    std::unique_ptr<GlyphPixmap> tickGlyph_;
    Gtk::Fixed layout_;
    Gtk::Label label_;
    Gtk::Image image_;
    QelButtonMM2 refuseButton_;
    QelButtonMM2 consentButton_;
};

} // namespace QelK
