// The toolkit's page notebook with a column of icon tabs on its right.
//
// Layout for QelNoteBookMM(…, count, visible, width, height): the notebook
// is (width - 12) x (visible * 96 + height) pixels. The tab column is its
// right 96 pixels; the page area is everything left of it and all of its
// height. The column has `visible` slots of 96 x 96 from the top; below the
// slots the column is empty. Each tab shows its icon centred in its slot
// (an icon larger than 72 x 72 shows only its middle 72 x 72); a missing
// icon leaves the tab empty, and a tab drawable, when given for a tab, is
// shown in place of the icon.
//
// With more tabs than slots the last slot becomes a scroll tab: the other
// slots show the tabs a column page at a time (visible - 1 tabs each), and
// a tap on the scroll tab shows the next column page, after the last one
// the first again. The current page does not change with it.
//
// The selected tab is black like the page area and joined to it, with an
// amber outline; the other tabs have grey faces. A tap on a tab (press and
// release on the same tab) that is not the current one shows its page and
// emits signal_page_changed with its index. set_current changes the page
// without the signal.
//
// Pages are any widgets, mostly Gtk::Fixed without a window of their own.
// They are placed at the top-left of the page area, clipped to it, and
// only the current one is shown: show_all() on the notebook or any window
// above it leaves the other pages hidden. A page is shown with all its
// children the first time it becomes current; later it is shown as it was
// left. The notebook holds a reference on each page; a page destroyed by
// its owner simply stays empty.
#pragma once

#include <gdk/gdk.h>
#include <gtk/gtk.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/fixed.h>
#include <sigc++/signal.h>

#include <vector>

namespace QelK {

class QelGeneralMM;

class QelNoteBookMM : public Gtk::Fixed {
public:
    static constexpr int TabSize = 96;
    static constexpr int IconArea = 72;

    // pages, icons and tabDrawables hold count entries each; icons and
    // tabDrawables may be null, and any entry may be null.
    QelNoteBookMM(QelGeneralMM* general, GtkWidget** pages, const char** icons,
        GdkDrawable** tabDrawables, int count, int visible, int width, int height);
    ~QelNoteBookMM() override;

    // The page area's background image, drawn with its top-left at (x, y)
    // behind the pages. Not owned; null removes it.
    void providePixmap(GdkPixmap* pixmap, int x, int y);

    // 1: no amber frame (the selected tab is told apart by its face alone);
    // 0: the frame is drawn (the default).
    void disable_border(int disable);

    // The index of the newly tapped tab.
    sigc::signal<void, int> signal_page_changed() { return pageChanged_; }

    int get_currrent() const { return current_; }
    // Shows page index (ignored when out of range) and brings its tab into
    // the column; does not emit signal_page_changed.
    void set_current(int index);

    int get_count() const { return static_cast<int>(pages_.size()); }
    int get_visible_slots() const { return visible_; }
    // The tab shown in a slot; -1 for the scroll tab, an empty slot or a
    // slot out of range.
    int get_tab_in_slot(int slot) const;
    bool has_scroll_tab() const { return get_count() > visible_; }

    Gtk::Widget& get_page_area() { return pageArea_; }
    Gtk::Widget& get_tab_column() { return tabColumn_; }

protected:
    void show_all_vfunc() override;

private:
    struct Page {
        GtkWidget* widget = nullptr; // referenced
        GdkPixmap* icon = nullptr; // owned by the context
        GdkBitmap* iconMask = nullptr;
        GdkDrawable* drawable = nullptr; // not owned
        bool shownWithChildren = false;
    };

    int tabsPerColumnPage() const;
    int columnPageCount() const;
    int slotAt(int y) const;
    void showPage(int index, bool withChildren);
    bool ownsPage(const Page& page) const;

    bool onPageAreaExpose(GdkEventExpose* event);
    bool onTabExpose(GdkEventExpose* event);
    bool onTabPress(GdkEventButton* event);
    bool onTabRelease(GdkEventButton* event);
    void drawTab(cairo_t* cr, int slot, int tab) const;
    void drawScrollTab(cairo_t* cr, int slot) const;

    QelGeneralMM* general_;
    std::vector<Page> pages_;
    int visible_;
    int pageAreaWidth_;
    int height_;
    int current_ = 0;
    int columnPage_ = 0;
    int pressedSlot_ = -1;
    bool border_ = true;
    GdkPixmap* background_ = nullptr;
    int backgroundX_ = 0;
    int backgroundY_ = 0;
    sigc::signal<void, int> pageChanged_;

    Gtk::Fixed pageArea_;
    Gtk::DrawingArea tabColumn_;
};

} // namespace QelK
