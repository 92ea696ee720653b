/*
 * Shows one page widget at a time in a black page area, with a column of square tabs drawn at its
 * right that select the page. The column has visible_ slots; when has_scroll_tab() holds, the last
 * slot is a scroll tab that steps through column pages of tabs, and get_tab_in_slot maps a slot to
 * a page index for both drawing and clicks. A tap selects a tab only when press and release fall
 * in the same slot, after which showPage swaps the visible widget and pageChanged_ reports the new
 * index. Page widgets are held by a reference of their own, and on destruction they are removed
 * from the page area and released.
 */
#include "qeltoolkit/QelNoteBookMM.h"

#include "PixmapDrawing.h"
#include "qeltoolkit/QelGeneralMM.h"

#include <gdkmm/color.h>

#include <algorithm>

namespace QelK {
namespace {

// The notebook is narrower than the width its callers pass by this much.
constexpr int WidthReserve = 12;
// Width of the amber line between page area and tab column, and of the edges around the selected
// tab.
constexpr int JoinLine = 4;
// Inset of each tab face inside its slot.
constexpr int TabGap = 2;

struct Rgb {
    double r, g, b;
};

// Colour components are in cairo's 0 to 1 range.
constexpr Rgb Amber { 1.0, 0.69, 0.0 };
constexpr Rgb TabFace { 0.35, 0.35, 0.35 };
constexpr Rgb PressedTabFace { 0.55, 0.55, 0.55 };
constexpr Rgb ScrollFace { 0.19, 0.19, 0.19 };
constexpr Rgb White { 1.0, 1.0, 1.0 };

void setColour(cairo_t* cr, const Rgb& colour)
{
    cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
}

} // namespace

// Each array that is not null must hold at least count entries. The page area takes the width left
// after WidthReserve and one tab column.
QelNoteBookMM::QelNoteBookMM(QelGeneralMM* general, GtkWidget** pages, const char** icons,
    GdkDrawable** tabDrawables, int count, int visible, int width, int height)
    : general_(general)
    , visible_(std::max(visible, 1))
    , pageAreaWidth_(std::max(width - WidthReserve - TabSize, 0))
    , height_(0)
{
    count = std::max(count, 0);
    // Paging needs one slot for a tab and one for the scroll tab.
    if (count > visible_)
        visible_ = std::max(visible_, 2);
    // The tabs add visible_ tab heights to the height asked for: 3 slots and a height of 0 give 3
    // * TabSize.
    height_ = visible_ * TabSize + std::max(height, 0);

    set_size_request(pageAreaWidth_ + TabSize, height_);

    // The page area gets its own GdkWindow so that onPageAreaExpose can paint its background; that
    // handler is connected to run before the default one, so the pixmap lies under the pages.
    pageArea_.set_has_window(true);
    pageArea_.modify_bg(Gtk::STATE_NORMAL, Gdk::Color("black"));
    pageArea_.set_size_request(pageAreaWidth_, height_);
    pageArea_.signal_expose_event().connect(
        sigc::mem_fun(*this, &QelNoteBookMM::onPageAreaExpose), false);
    put(pageArea_, 0, 0);

    tabColumn_.set_size_request(TabSize, height_);
    // Without these masks the tab column would not receive the presses and releases handled below.
    tabColumn_.add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK);
    tabColumn_.signal_expose_event().connect(sigc::mem_fun(*this, &QelNoteBookMM::onTabExpose));
    tabColumn_.signal_button_press_event().connect(
        sigc::mem_fun(*this, &QelNoteBookMM::onTabPress));
    tabColumn_.signal_button_release_event().connect(
        sigc::mem_fun(*this, &QelNoteBookMM::onTabRelease));
    put(tabColumn_, pageAreaWidth_, 0);

    pages_.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        Page& page = pages_[static_cast<size_t>(i)];
        if (icons != nullptr && icons[i] != nullptr && general_ != nullptr)
            page.icon = general_->create_pixmap(icons[i], &page.iconMask);
        if (tabDrawables != nullptr)
            page.drawable = tabDrawables[i];

        GtkWidget* widget = pages != nullptr ? pages[i] : nullptr;
        // A widget that already sits in another container cannot be a page.
        if (widget == nullptr || gtk_widget_get_parent(widget) != nullptr)
            continue;
        // g_object_ref_sink gives the notebook a reference of its own, which the destructor drops,
        // so the widget can outlive its removal from the page area.
        page.widget = GTK_WIDGET(g_object_ref_sink(widget));
        gtk_fixed_put(pageArea_.gobj(), widget, 0, 0);
        // Only the current page starts visible.
        if (i == current_)
            gtk_widget_show(widget);
        else
            gtk_widget_hide(widget);
    }
}

QelNoteBookMM::~QelNoteBookMM()
{
    for (Page& page : pages_) {
        if (page.widget == nullptr)
            continue;
        // The owner keeps the page: it leaves with us instead of being
        // destroyed along with the page area.
        if (ownsPage(page))
            gtk_container_remove(GTK_CONTAINER(pageArea_.gobj()), page.widget);
        // Drops the reference taken in the constructor; pages that had already been moved
        // elsewhere are only released, not removed.
        g_object_unref(page.widget);
    }
}

void QelNoteBookMM::providePixmap(GdkPixmap* pixmap, int x, int y)
{
    background_ = pixmap;
    backgroundX_ = x;
    backgroundY_ = y;
    pageArea_.queue_draw();
}

void QelNoteBookMM::disable_border(int disable)
{
    // The flag is inverted: a zero argument turns the border on.
    border_ = disable == 0;
    tabColumn_.queue_draw();
}

void QelNoteBookMM::set_current(int index)
{
    // Out-of-range indices are ignored; unlike a tap, this does not emit pageChanged_.
    if (index < 0 || index >= get_count())
        return;
    showPage(index, false);
}

int QelNoteBookMM::get_tab_in_slot(int slot) const
{
    if (slot < 0 || slot >= visible_)
        return -1;
    if (has_scroll_tab() && slot == visible_ - 1)
        return -1;
    // Example: 4 slots with a scroll tab hold 3 tabs each, so on column page 1 slot 2 shows tab 1
    // * 3 + 2 = 5, or -1 if there are only 5 pages.
    const int tab = columnPage_ * tabsPerColumnPage() + slot;
    return tab < get_count() ? tab : -1;
}

void QelNoteBookMM::show_all_vfunc()
{
    // Shows only the current page with its children, leaving the other pages hidden as showPage
    // expects.
    pageArea_.show();
    tabColumn_.show();
    if (current_ < get_count()) {
        Page& page = pages_[static_cast<size_t>(current_)];
        if (ownsPage(page)) {
            gtk_widget_show_all(page.widget);
            page.shownWithChildren = true;
        }
    }
    show();
}

int QelNoteBookMM::tabsPerColumnPage() const { return has_scroll_tab() ? visible_ - 1 : visible_; }

int QelNoteBookMM::columnPageCount() const
{
    const int perPage = tabsPerColumnPage();
    // Ceiling division, never below 1: 7 pages at 3 per column page give (7 + 2) / 3 = 3, and 0
    // pages still give 1.
    return std::max((get_count() + perPage - 1) / perPage, 1);
}

int QelNoteBookMM::slotAt(int y) const
{
    if (y < 0)
        return -1;
    // A y anywhere within a tab's height maps to its slot; a y below the last slot gives -1.
    const int slot = y / TabSize;
    return slot < visible_ ? slot : -1;
}

bool QelNoteBookMM::ownsPage(const Page& page) const
{
    // A page counts as ours only while it still sits in the page area, so widgets the owner has
    // moved elsewhere are left alone.
    return page.widget != nullptr
        && gtk_widget_get_parent(page.widget) == GTK_WIDGET(pageArea_.gobj());
}

void QelNoteBookMM::showPage(int index, bool withChildren)
{
    // The old page is hidden only when the page changes, so reselecting the current page just
    // shows it again.
    if (index != current_ && current_ < get_count()) {
        Page& old = pages_[static_cast<size_t>(current_)];
        if (ownsPage(old))
            gtk_widget_hide(old.widget);
    }
    current_ = index;
    // The tab column jumps to the column page that holds the selected tab.
    columnPage_ = index / tabsPerColumnPage();

    Page& page = pages_[static_cast<size_t>(index)];
    if (ownsPage(page)) {
        // The first showing includes all children; later ones show only the page itself, so
        // children the owner hid stay hidden unless withChildren asks otherwise.
        if (withChildren || !page.shownWithChildren) {
            gtk_widget_show_all(page.widget);
            page.shownWithChildren = true;
        } else {
            gtk_widget_show(page.widget);
        }
    }
    tabColumn_.queue_draw();
}

bool QelNoteBookMM::onPageAreaExpose(GdkEventExpose* event)
{
    GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(pageArea_.gobj()));
    // Only the page area's own window is painted, not its children's; the pixmap is drawn at the
    // offset given to providePixmap, clipped to the exposed area.
    if (background_ != nullptr && window != nullptr && event->window == window)
        drawPixmapClipped(window, background_, nullptr, backgroundX_, backgroundY_, event->area);
    // The pages are drawn after this by the container.
    return false;
}

bool QelNoteBookMM::onTabExpose(GdkEventExpose* event)
{
    GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(tabColumn_.gobj()));
    if (window == nullptr)
        return false;
    // Drawing is clipped to the exposed region and starts from a black column.
    cairo_t* cr = gdk_cairo_create(window);
    gdk_cairo_region(cr, event->region);
    cairo_clip(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);

    int selectedSlot = -1;
    for (int slot = 0; slot < visible_; ++slot) {
        if (has_scroll_tab() && slot == visible_ - 1) {
            drawScrollTab(cr, slot);
            continue;
        }
        const int tab = get_tab_in_slot(slot);
        if (tab < 0)
            continue;
        // Remembers the slot of the current tab so the join line can leave a gap there; it stays
        // -1 when the current tab is on another column page.
        if (tab == current_)
            selectedSlot = slot;
        drawTab(cr, slot, tab);
    }

    if (border_) {
        // The line between page area and column opens where the selected
        // tab joins the page.
        setColour(cr, Amber);
        const int tabsBottom = visible_ * TabSize;
        if (selectedSlot < 0) {
            cairo_rectangle(cr, 0, 0, JoinLine, tabsBottom);
        } else {
            cairo_rectangle(cr, 0, 0, JoinLine, selectedSlot * TabSize);
            cairo_rectangle(cr, 0, (selectedSlot + 1) * TabSize, JoinLine,
                tabsBottom - (selectedSlot + 1) * TabSize);
        }
        cairo_fill(cr);
    }

    // Icons go through GCs with their masks, after everything cairo drew.
    cairo_surface_flush(cairo_get_target(cr));
    // Each image is centred in its tab but clipped to the IconArea square in the middle of the
    // slot and to the exposed area; a tab drawable is drawn without a mask, an icon with its own.
    for (int slot = 0; slot < visible_; ++slot) {
        const int tab = get_tab_in_slot(slot);
        if (tab < 0)
            continue;
        const Page& page = pages_[static_cast<size_t>(tab)];
        GdkDrawable* image = page.drawable != nullptr ? page.drawable : page.icon;
        GdkBitmap* mask = page.drawable != nullptr ? nullptr : page.iconMask;
        if (image == nullptr)
            continue;
        int width = 0, height = 0;
        drawableSize(image, width, height);
        const int inset = (TabSize - IconArea) / 2;
        const GdkRectangle iconBox { inset, slot * TabSize + inset, IconArea, IconArea };
        GdkRectangle clip {};
        if (!gdk_rectangle_intersect(&iconBox, &event->area, &clip))
            continue;
        drawPixmapClipped(window, image, mask, (TabSize - width) / 2,
            slot * TabSize + (TabSize - height) / 2, clip);
    }
    // Tells cairo that GDK drawing changed the surface behind its back.
    cairo_surface_mark_dirty(cairo_get_target(cr));
    cairo_destroy(cr);
    return true;
}

void QelNoteBookMM::drawTab(cairo_t* cr, int slot, int tab) const
{
    // The selected tab gets no face, only its top, right and bottom edges in amber when the border
    // is on, so its left side stays open onto the page area.
    const int top = slot * TabSize;
    if (tab == current_) {
        // Black like the page area, so the two read as one surface.
        if (border_) {
            setColour(cr, Amber);
            cairo_rectangle(cr, 0, top, TabSize, JoinLine);
            cairo_rectangle(cr, TabSize - JoinLine, top, JoinLine, TabSize);
            cairo_rectangle(cr, 0, top + TabSize - JoinLine, TabSize, JoinLine);
            cairo_fill(cr);
        }
        return;
    }
    // A face is inset by the join line plus a gap on the left and by the gap on the other sides;
    // the pressed slot shows lighter.
    setColour(cr, slot == pressedSlot_ ? PressedTabFace : TabFace);
    cairo_rectangle(
        cr, JoinLine + TabGap, top + TabGap, TabSize - JoinLine - 2 * TabGap, TabSize - 2 * TabGap);
    cairo_fill(cr);
}

void QelNoteBookMM::drawScrollTab(cairo_t* cr, int slot) const
{
    const int top = slot * TabSize;
    setColour(cr, slot == pressedSlot_ ? PressedTabFace : ScrollFace);
    cairo_rectangle(
        cr, JoinLine + TabGap, top + TabGap, TabSize - JoinLine - 2 * TabGap, TabSize - 2 * TabGap);
    cairo_fill(cr);

    // A chevron down while more tabs follow, up when the next tap returns
    // to the first tabs; dots below tell which column page shows.
    const bool last = columnPage_ == columnPageCount() - 1;
    const double centreX = TabSize / 2.0 + JoinLine / 2.0;
    const double centreY = top + TabSize * 0.42;
    const double half = TabSize * 0.22;
    // A negative rise on the last column page lifts the middle point, turning the chevron up.
    const double rise = (last ? -1 : 1) * TabSize * 0.12;
    setColour(cr, White);
    cairo_set_line_width(cr, 8);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, centreX - half, centreY - rise);
    cairo_line_to(cr, centreX, centreY + rise);
    cairo_line_to(cr, centreX + half, centreY - rise);
    cairo_stroke(cr);

    const int pagesInColumn = columnPageCount();
    const double dotGap = 14;
    // The dots are centred under the chevron: with 3 column pages 14 apart, the first sits 14 left
    // of the centre.
    const double firstDotX = centreX - dotGap * (pagesInColumn - 1) / 2.0;
    for (int i = 0; i < pagesInColumn; ++i) {
        // Each dot is filled on its own: larger and amber for the column page on show, smaller and
        // white for the rest.
        cairo_arc(cr, firstDotX + i * dotGap, top + TabSize * 0.78, i == columnPage_ ? 5 : 3, 0,
            2 * G_PI);
        if (i == columnPage_)
            setColour(cr, Amber);
        else
            setColour(cr, White);
        cairo_fill(cr);
    }
}

bool QelNoteBookMM::onTabPress(GdkEventButton* event)
{
    // Only a single left-button press counts; double clicks and other buttons pass on.
    if (event->type != GDK_BUTTON_PRESS || event->button != 1)
        return false;
    // A press below the slots records -1 but is still consumed.
    pressedSlot_ = slotAt(static_cast<int>(event->y));
    if (pressedSlot_ >= 0) {
        tabColumn_.queue_draw();
        if (general_ != nullptr)
            general_->keyClick();
    }
    return true;
}

bool QelNoteBookMM::onTabRelease(GdkEventButton* event)
{
    // A release without a recorded press is left to other handlers.
    if (event->button != 1 || pressedSlot_ < 0)
        return false;
    const int pressed = pressedSlot_;
    pressedSlot_ = -1;
    // The redraw runs later, so it also shows the column page change made below.
    tabColumn_.queue_draw();
    const bool inside = event->x >= 0 && event->x < TabSize && event->y >= 0;
    // A release outside the column or in another slot cancels the tap.
    if (!inside || slotAt(static_cast<int>(event->y)) != pressed)
        return true;

    if (has_scroll_tab() && pressed == visible_ - 1) {
        // The scroll tab advances the column page and wraps back to the first after the last.
        columnPage_ = (columnPage_ + 1) % columnPageCount();
        return true;
    }
    const int tab = get_tab_in_slot(pressed);
    // Tapping an empty slot or the current tab changes nothing more.
    if (tab < 0 || tab == current_)
        return true;
    showPage(tab, false);
    pageChanged_.emit(tab);
    return true;
}

} // namespace QelK
