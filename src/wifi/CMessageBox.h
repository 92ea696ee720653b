// The WiFi tab's pop-up: a modal box with a coloured title bar, a text, an
// image and large OK and/or Cancel buttons, for the remove confirmation and
// the connect errors.
//
// Button layout 0 shows OK and Cancel, 1 OK only, 2 Cancel only. The owner
// shows and hides the box; the buttons only emit their signals.
#pragma once

#include <gtkmm/eventbox.h>
#include <gtkmm/fixed.h>
#include <gtkmm/frame.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <qeltoolkit/QelButtonMM2.h>
#include <qeltoolkit/QelWindowMM.h>
#include <sigc++/signal.h>

#include <string>

namespace dorovozez {

class CMessageBox : public QelK::QelWindowMM {
public:
    enum ButtonLayout { OkAndCancel = 0, OkOnly = 1, CancelOnly = 2 };
    // 0: white on black; 1: black on orange (warnings and errors).
    enum ColourScheme { Plain = 0, Alert = 1 };

    CMessageBox(QelK::QelGeneralMM* context, int buttonLayout);
    ~CMessageBox() override;

    void setColourScheme(int scheme);
    int getColourScheme() const { return colourScheme; }
    void setTitle(const std::string& text);
    void setText(const std::string& text);
    // An empty path clears the image.
    void setImage(const std::string& path);

    sigc::signal<void> signal_ok() { return okSignal; }
    sigc::signal<void> signal_cancel() { return cancelSignal; }

    // The widgets, for tests and screenshots.
    QelK::QelButtonMM2& okButton() { return okBtn; }
    QelK::QelButtonMM2& cancelButton() { return cancelBtn; }
    Gtk::Label& titleLabel() { return title; }
    Gtk::Label& textLabel() { return text; }
    Gtk::Image& image() { return picture; }

private:
    QelK::QelGeneralMM* general;
    std::string okImage;
    std::string cancelImage;
    int colourScheme = Plain;

    Gtk::Fixed layout;
    Gtk::EventBox titleBar;
    Gtk::Frame titleFrame;
    Gtk::EventBox titleBox;
    Gtk::Label title;
    Gtk::Frame textFrame;
    Gtk::Fixed textLayout;
    Gtk::Label text;
    Gtk::Image picture;
    QelK::QelButtonMM2 cancelBtn;
    QelK::QelButtonMM2 okBtn;

    sigc::signal<void> okSignal;
    sigc::signal<void> cancelSignal;
};

} // namespace dorovozez
