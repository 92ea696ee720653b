// The main window: an undecorated, shaped top-level window holding, left to
// right, the exit tab, a thin frame strip and the notebook whose icon tabs
// switch between the settings pages.
//
// It is created hidden and lives as long as the process; every hide tells
// the terminal's other programs (VQel IPC event 3) that the settings are
// closed, so the window manager can give the screen back.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/fixed.h>
#include <gtkmm/window.h>
#include <qeltoolkit/QelButtonMM.h>
#include <qeltoolkit/QelNoteBookMM.h>

namespace QelK {
class QelGeneralMM;
}

namespace dorovozez {

class PdfGUI;

// One entry of the frame strip's gradient lines, each component 0..255.
struct color_type {
    int red;
    int green;
    int blue;
    int alpha;
};

class MainPage : public Gtk::Window {
public:
    // pages/icons hold `count` entries; the notebook shows `visibleArg`
    // tabs at a time. Called as (…, count, 7, 619, 64, manual page). The
    // manual page reloads its document whenever its tab is opened.
    MainPage(QelK::QelGeneralMM* general, GtkWidget** pages, const char** icons,
        GdkDrawable** tabDrawables, int count, int visibleArg, int widthArg, int heightArg,
        PdfGUI* manualPage);
    ~MainPage() override;

    QelK::QelButtonMM& exitButton() { return exitBtn; }
    QelK::QelNoteBookMM& notebook() { return noteBook; }
    Gtk::DrawingArea& frameArea() { return frame; }

    void createPixmap();
    void draw(int width, int height);
    void drawBorderLines(
        int x, int y, int width, int height, GdkPixmap* pixmapPtr, color_type* colors);
    bool on_expose(GdkEventExpose* event, GtkWidget* widget);
    bool on_configure(GdkEventConfigure* event, GtkWidget* widget);
    void onPageChanged(int page);

private:
    struct FramePixmaps {
        GdkPixmap* tl = nullptr;
        GdkPixmap* tl_v = nullptr;
        GdkPixmap* bl_v = nullptr;
        GdkPixmap* bl = nullptr;
        GdkPixmap* middle = nullptr;
    };

    void onHide();

    QelK::QelButtonMM exitBtn;
    Gtk::HBox box;
    Gtk::DrawingArea frame;
    Gtk::Fixed exitHolder;
    QelK::QelNoteBookMM noteBook;
    FramePixmaps pixmaps;
    GdkPixmap* backingPixmap = nullptr;
    QelK::QelGeneralMM* general;
    GdkPixmap* providePixmap = nullptr;
    PdfGUI* manualPage;
};

} // namespace dorovozez
