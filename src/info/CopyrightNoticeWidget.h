// The licence viewer: a modal 400 x 400 pop-up that shows, in one scrollable
// text, the product's own notices and the licence file of every package
// installed on the terminal, with an OK button that hides it.
//
// The info page owns it, shows it with its copyright button and has it
// load the text once, on the first opening. Loading reads thousands of
// files; the text is added piece by piece, and the main loop gets a pass
// every few milliseconds, so the window stays painted, fills visibly and
// can be scrolled and closed while it loads. The text is only ever
// appended at its end, so taps into the text during the load cannot
// reorder it, and the operator cannot edit it.
//
// Paths given to the insert methods are paths of this machine (already
// mapped through systemPath()); loadNotices maps the terminal's own.
#pragma once

#include <qeltoolkit/QelButtonMM2.h>
#include <qeltoolkit/QelWindowMM.h>

#include <glib.h>
#include <gtkmm/fixed.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/textbuffer.h>
#include <gtkmm/textview.h>

#include <cstddef>
#include <string>

namespace QelK {
class QelGeneralMM;
}

namespace dorovozez {

class CopyrightNoticeWidget : public QelK::QelWindowMM {
public:
    // With copyrightEnabled zero only the members are made: the window
    // holds nothing and is never shown. textSize is the point size of the
    // text ("--copyright-size", 6 by default).
    CopyrightNoticeWidget(QelK::QelGeneralMM* general, int copyrightEnabled, int textSize = 6);
    ~CopyrightNoticeWidget() override;

    // The window the viewer appears over; null is allowed. Makes the viewer
    // its transient, keeps it above other windows and places it.
    void setParentWindow(Gtk::Window* parent);
    // Centred horizontally on the parent, 200 pixels below its vertical
    // centre; nothing without a parent.
    void setPosition();

    // The OK button hides the window; other buttons are ignored.
    void btn_clicked(QelK::QelButtonMM2* btn);

    // Converts a NUL-terminated text from the locale's character set to
    // UTF-8 and appends it; text that does not convert is left out. Null
    // does nothing.
    void insertText(const char* buffer);
    // Appends "\nCopyright file for: <_additional>\n\n" when _additional is
    // given, then the file line by line. A file that cannot be read adds
    // nothing more.
    void copyFileToTextBuf(const char* file, const char* _additional);
    // Appends the file without a heading; null does nothing.
    void insertConfigurableText(const char* file);
    // Appends, for each subdirectory of commonDir in the order the
    // directory lists them, a heading with its name and its first licence
    // file. A directory that cannot be opened adds nothing.
    void insertCommonText(const char* commonDir);
    // The whole text: notice part 1, the packages of /usr/share/doc/,
    // notice part 2, the subdirectories of /usr/share/common-licenses/,
    // notice part 3. Does nothing while a load is already running.
    void loadNotices();
    bool isLoading() const { return loading; }

    Glib::RefPtr<Gtk::TextBuffer> getTextBuffer() const { return textBuffer; }
    Gtk::TextView& getTextView() { return textView; }
    Gtk::ScrolledWindow& getScrolledWindow() { return scrolledWindow; }
    QelK::QelButtonMM2& getOkButton() { return okButton; }

private:
    void insertLocaleText(const char* text, gssize length);
    void appendUtf8(const char* text, std::size_t length);
    void passEventsWhenDue();

    QelK::QelButtonMM2 okButton;
    Gtk::ScrolledWindow scrolledWindow;
    Gtk::Fixed fixed;
    Gtk::TextView textView;
    Glib::RefPtr<Gtk::TextBuffer> textBuffer;
    QelK::QelGeneralMM* general; // not owned
    Gtk::Window* parentWindow = nullptr; // not owned
    bool loading = false;
    gint64 lastPass = 0; // monotonic time of the last main loop pass
    std::size_t bytesSincePass = 0;
};

} // namespace dorovozez
