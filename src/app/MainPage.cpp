/*
 * Builds the main settings window and paints its frame strip. The strip is drawn into a backing
 * pixmap: on_configure recreates the pixmap at the strip's size, fills it black and calls draw,
 * which copies five corner and edge pixmaps and two gradient runs into it. on_expose then copies
 * the exposed area to the screen. Opening the manual's tab reloads the manual page, and hiding the
 * window sends the settings-hidden IPC event.
 */
#include "app/MainPage.h"

#include "app/ShapeMask.h"
#include "app/TabTable.h"
#include "app/WindowShape.h"
#include "info/PdfGUI.h"
#include "system/SystemPath.h"
#include "widgets/MethodTrace.h"

#include <qeltoolkit/QelGeneralMM.h>
#include <vqelipc/VQelIPC.h>

#include <cairo.h>
#include <cstdio>

namespace dorovozez {
namespace {

const std::string pixmapDir = "/usr/share/dorovozez/pixmaps/";

// Gradient of the two frame strips beside the tab column: a bright edge,
// grey body, dark shadow.
color_type borderColors[12] = {
    { 0, 0, 0, 255 },
    { 254, 254, 254, 255 },
    { 131, 131, 131, 255 },
    { 131, 131, 131, 255 },
    { 131, 131, 131, 255 },
    { 131, 131, 131, 255 },
    { 109, 109, 109, 255 },
    { 0, 0, 0, 255 },
    { 0, 0, 0, 255 },
    { 0, 0, 0, 255 },
    { 0, 0, 0, 255 },
    { 0, 0, 0, 255 },
};

} // namespace

// The notebook is given 5 pixels more width than requested, e.g. 624 for a width of 619.
MainPage::MainPage(QelK::QelGeneralMM* general, GtkWidget** pages, const char** icons,
    GdkDrawable** tabDrawables, int count, int visibleArg, int widthArg, int heightArg,
    PdfGUI* manualPage)
    : exitBtn(general)
    , box(false, 0)
    , noteBook(general, pages, icons, tabDrawables, count, visibleArg, widthArg + 5, heightArg)
    , general(general)
    , manualPage(manualPage)
{
    MethodTrace trace(general, "MainPage::MainPage");

    if (general != nullptr)
        providePixmap
            = general->create_pixmap(systemPath("/usr/share/dorovozez/notebook_providepixmap.xpm"));
    noteBook.providePixmap(providePixmap, 12, 52);
    noteBook.signal_page_changed().connect(sigc::mem_fun(*this, &MainPage::onPageChanged));

    modify_bg(Gtk::STATE_NORMAL, Gdk::Color("black"));

    createPixmap();

    exitBtn.disable_border(1);
    exitHolder.put(exitBtn, 0, 0);
    noteBook.disable_border(0);
    exitBtn.set_image(systemPath(pixmapDir + "exit_left.xpm"));
    exitHolder.move(exitBtn, 0, 320);
    exitHolder.set_size_request(91, 96);
    box.pack_start(exitHolder, Gtk::PACK_EXPAND_WIDGET, 0);

    frame.set_size_request(17, heightArg);
    // Both handlers run after the default ones and receive the strip's own GtkWidget, whose window
    // and allocation they draw with.
    frame.signal_expose_event().connect(
        sigc::bind(sigc::mem_fun(*this, &MainPage::on_expose), GTK_WIDGET(frame.gobj())), true);
    frame.signal_configure_event().connect(
        sigc::bind(sigc::mem_fun(*this, &MainPage::on_configure), GTK_WIDGET(frame.gobj())), true);

    box.pack_start(frame, Gtk::PACK_EXPAND_WIDGET, 0);
    box.pack_start(noteBook, Gtk::PACK_EXPAND_WIDGET, 0);

    set_title("qelmenu");
    set_resizable(false);
    set_decorated(false);
    applyShapeMask(*this, ShapeMask::mainWindow());

    add(box);
    show_all_children();
    // The children are shown now so the window is complete whenever it is later shown, while the
    // window itself starts hidden.
    hide();

    // Connected after the hide() above, so building the window sends no IPC event.
    signal_hide().connect(sigc::mem_fun(*this, &MainPage::onHide));
}

MainPage::~MainPage()
{
    if (backingPixmap != nullptr)
        g_object_unref(backingPixmap);
}

void MainPage::createPixmap()
{
    MethodTrace trace(general, "MainPage::createPixmap");
    // Without a context every piece stays null, and draw() prints each missing name instead of
    // drawing it.
    if (general == nullptr)
        return;
    pixmaps.tl = general->create_pixmap(systemPath(pixmapDir + "tl.xpm"));
    pixmaps.tl_v = general->create_pixmap(systemPath(pixmapDir + "tl_v.xpm"));
    pixmaps.bl = general->create_pixmap(systemPath(pixmapDir + "bl.xpm"));
    pixmaps.bl_v = general->create_pixmap(systemPath(pixmapDir + "bl_v.xpm"));
    pixmaps.middle = general->create_pixmap(systemPath(pixmapDir + "middle.xpm"));
}

void MainPage::draw(int width, int height)
{
    MethodTrace trace(general, "MainPage::draw(int width, int height)");
    (void)width;
    GdkGC* gc = frame.get_style()->gobj()->fg_gc[GTK_WIDGET_STATE(frame.gobj())];

    struct Piece {
        GdkPixmap* pixmap;
        int x, y, w, h;
        const char* missing;
    };
    // Vertical layout from the top: corner 0..12, edge 12..48, gradient run 48..272, middle
    // 272..464, gradient run 464..688, then the bottom edge and corner in the last 48 pixels of
    // `height`.
    const Piece pieces[] = {
        { pixmaps.tl, 5, 0, 12, 12, "pixmaps.tl == NULL" },
        { pixmaps.tl_v, 5, 12, 12, 36, "pixmaps.tl_v == NULL" },
        { pixmaps.middle, 0, 272, 12, 192, "pixmaps.middle == NULL" },
        { pixmaps.bl_v, 5, height - 48, 12, 36, "pixmaps.bl_v == NULL" },
        { pixmaps.bl, 5, height - 12, 12, 12, "pixmaps.bl == NULL" },
    };
    for (const Piece& piece : pieces) {
        if (piece.pixmap == nullptr)
            std::puts(piece.missing);
        else
            gdk_draw_drawable(
                backingPixmap, gc, piece.pixmap, 0, 0, piece.x, piece.y, piece.w, piece.h);
    }

    // Each run is 12 x 224, so all twelve borderColors entries are used, one per line.
    drawBorderLines(5, 48, 12, 224, backingPixmap, borderColors);
    drawBorderLines(5, 464, 12, 224, backingPixmap, borderColors);
}

void MainPage::drawBorderLines(
    int x, int y, int width, int height, GdkPixmap* pixmapPtr, color_type* colors)
{
    MethodTrace trace(general, "MainPage::drawBorderLines");
    if (pixmapPtr == nullptr) {
        std::puts("dorovozez cr bug catch (pixmapPtr)");
        return;
    }
    cairo_t* cr = gdk_cairo_create(pixmapPtr);
    // A context that failed to create is reported and destroyed, and nothing is drawn.
    if (cr == nullptr || cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        std::puts("dorovozez cr bug catch");
        if (cr != nullptr)
            cairo_destroy(cr);
        return;
    }
    cairo_rectangle(cr, x, y, width, height);
    cairo_clip(cr);
    // One line per pixel across the short side; for 12 x 224 that is 12 vertical lines, so
    // `colors` must hold at least that many entries.
    const int lines = width < height ? width : height;
    for (int i = 0; i < lines; ++i) {
        cairo_set_source_rgba(cr, colors[i].red / 255.0, colors[i].green / 255.0,
            colors[i].blue / 255.0, colors[i].alpha / 255.0);
        if (height < width) {
            cairo_move_to(cr, x, y + 1 + i);
            cairo_line_to(cr, x + width, y + 1 + i);
        } else {
            // For x 5 the strokes are centred on x 6 through 17; the clip keeps them inside the
            // rectangle.
            cairo_move_to(cr, x + 1 + i, y);
            cairo_line_to(cr, x + 1 + i, y + height);
        }
        cairo_stroke(cr);
    }
    cairo_destroy(cr);
}

bool MainPage::on_configure(GdkEventConfigure* event, GtkWidget* widget)
{
    MethodTrace trace(general, "MainPage::on_configure");
    (void)event;
    if (backingPixmap != nullptr)
        g_object_unref(backingPixmap);
    // Depth -1 takes the depth of the strip's window. The old pixmap was released just above, so
    // each resize leaves only one.
    backingPixmap
        = gdk_pixmap_new(widget->window, widget->allocation.width, widget->allocation.height, -1);
    gdk_draw_rectangle(backingPixmap, widget->style->black_gc, TRUE, 0, 0, widget->allocation.width,
        widget->allocation.height);
    draw(widget->allocation.width, widget->allocation.height);
    // True marks the event as handled, so later configure handlers do not run.
    return true;
}

bool MainPage::on_expose(GdkEventExpose* event, GtkWidget* widget)
{
    if (backingPixmap != nullptr) {
        // Only the exposed rectangle is copied. Before the first configure there is no backing
        // pixmap, and nothing is drawn.
        gdk_draw_drawable(widget->window, widget->style->fg_gc[GTK_WIDGET_STATE(widget)],
            backingPixmap, event->area.x, event->area.y, event->area.x, event->area.y,
            event->area.width, event->area.height);
    }
    return false;
}

void MainPage::onPageChanged(int page)
{
    MethodTrace trace(general, "MainPage::onPageChanged(int page)");
    // The document reloads every time that tab is opened, not only the first time.
    if (page == manualTabIndex && manualPage != nullptr)
        manualPage->reloadManual();
}

void MainPage::onHide() { VQelIPCSend(VQELIPC_EVENT_SETTINGS_HIDDEN); }

} // namespace dorovozez
