// The toolkit context: one per process, created before any widget and lent
// by pointer to every page and widget (never owned by them).
//
// It owns the pixmaps loaded from XPM files, one per path, for its whole
// life, so that pages which show the same image share one server-side copy.
// It offers the off-screen buffer calls behind the double-buffered drawing
// areas of the pages (create a buffer on configure, draw images into it,
// copy it to the screen on expose), the debug trace through which the
// program's methods report entry and exit, and the key-click feedback of
// the touch widgets.
//
// All calls belong to the GUI thread and need an open display.
#pragma once

#include <gdk/gdk.h>
#include <gtk/gtk.h>

#include <map>
#include <string>

namespace Gtk {
class Button;
class Widget;
} // namespace Gtk

namespace QelK {

class QelGeneralMM {
public:
    // debug: printDebugDummy prints. The second flag belongs to the
    // terminal toolkit's signature and changes nothing here.
    QelGeneralMM(bool debug, bool);
    ~QelGeneralMM();
    QelGeneralMM(const QelGeneralMM&) = delete;
    QelGeneralMM& operator=(const QelGeneralMM&) = delete;

    // Loads an XPM file with the system colormap. The result is cached by
    // path and owned by the context: callers must not unref it, and it stays
    // valid until the context is destroyed. *mask (when asked for) receives
    // the image's transparency mask, also owned by the context (all set for
    // an image without transparent pixels). Pixels and masks are those that
    // GDK's XPM loader gives. A file
    // that is missing or unreadable gives nullptr and prints nothing, so the
    // caller can report it in its own words; it is tried again next time.
    GdkPixmap* create_pixmap(const std::string& path, GdkBitmap** mask = nullptr);

    // Replaces *buffer by a new off-screen pixmap of the widget's size (the
    // event's size when an event is given), filled with fillColor
    // (0xRRGGBB; 0 is black). The previous buffer is released. The caller
    // owns the buffer. Returns false when nothing could be created.
    bool createBuffer(
        Gtk::Widget* widget, GdkEventConfigure* event, GdkPixmap** buffer, int fillColor);
    bool createBuffer(
        GtkWidget* widget, GdkEventConfigure* event, GdkPixmap** buffer, int fillColor);

    // Draws pixmap into buffer with its top-left at (x, y), at most
    // width x height pixels of it (-1: all of it). With a mask only the set
    // pixels of the mask are drawn.
    bool draw_pixmap_on_buffer(Gtk::Widget* widget, GdkPixmap* buffer, GdkPixmap* pixmap, int x,
        int y, int width, int height);
    bool draw_pixmap_on_buffer(Gtk::Widget* widget, GdkPixmap* buffer, GdkPixmap* pixmap,
        GdkBitmap* mask, int x, int y, int width, int height);
    bool draw_pixmap_on_buffer(GtkWidget* widget, GdkPixmap* buffer, GdkPixmap* pixmap, int x,
        int y, int width, int height);
    bool draw_pixmap_on_buffer(GtkWidget* widget, GdkPixmap* buffer, GdkPixmap* pixmap,
        GdkBitmap* mask, int x, int y, int width, int height);

    // Copies the exposed area from the buffer to the widget's window.
    // Returns true when something was copied.
    bool expose(GdkEventExpose* event, Gtk::Widget* widget, GdkPixmap* buffer);
    bool expose(GdkEventExpose* event, GtkWidget* widget, GdkPixmap* buffer);

    // Debug trace, printf-style, one line on standard output (a newline is
    // added when the text has none), indented two spaces per open level.
    // level 1 marks entry: printed at the current depth, which then grows;
    // level -1 marks exit: the depth shrinks first. Other levels print at
    // the current depth. Prints nothing when debugging is off.
    void printDebugDummy(int level, const char* format, ...) G_GNUC_PRINTF(3, 4);
    bool isDebugEnabled() const { return debug_; }

    // The (off-screen) button whose click gives the key-click feedback;
    // not owned. Touch widgets call keyClick() on every press.
    void setSoundButton(Gtk::Button* button) { soundButton_ = button; }
    Gtk::Button* getSoundButton() const { return soundButton_; }
    void keyClick();

private:
    struct CachedPixmap {
        GdkPixmap* pixmap;
        GdkBitmap* mask;
    };

    bool debug_;
    int depth_ = 0;
    Gtk::Button* soundButton_ = nullptr;
    std::map<std::string, CachedPixmap> pixmaps_;
};

} // namespace QelK
