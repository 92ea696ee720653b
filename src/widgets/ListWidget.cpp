/*
 * Builds and runs the drop-down row. The constructor lays out the caption and the choice area,
 * builds the pop-up with its list area, and wires each drawing area to an off-screen buffer
 * through connectArea. Configure events create or resize a buffer and repaint it; expose events
 * copy it to the screen. A tap on the row repaints the list and opens the pop-up. A tap in the
 * list sets selected, emits the signal, hides the pop-up and repaints the row. The selected index,
 * the two borrowed image arrays and the three buffers are the state that all drawing shares.
 */
#include "widgets/ListWidget.h"

#include "widgets/MethodTrace.h"

#include <gdkmm/color.h>
#include <pangomm/fontdescription.h>
#include <qeltoolkit/QelGeneralMM.h>

#include <cstdio>
#include <string>

namespace dorovozez {
namespace {

// The caption takes the left 300 pixels; in icon mode a 36-pixel square icon sits at x 150
// instead.
constexpr int CaptionWidth = 300;
constexpr int IconSize = 36;
constexpr int IconX = 150;

} // namespace

// A negative count becomes 0, which leaves a pop-up that is only its frame and has no row to
// choose.
ListWidget::ListWidget(QelK::QelGeneralMM* general, GdkPixmap** normal, GdkPixmap** selectedLook,
    int choices, int imageWidth, int prefX, int prefY)
    : context(general)
    , popup(Gtk::WINDOW_TOPLEVEL)
    , width(imageWidth)
    , count(choices > 0 ? choices : 0)
    , normalImages(normal)
    , selectedImages(selectedLook)
    , preferredX(prefX)
    , preferredY(prefY)
{
    MethodTrace trace(context, "ListWidget::ListWidget");

    caption.set_alignment(0.0, 0.5);
    // The terminal's pages are dark.
    caption.modify_fg(Gtk::STATE_NORMAL, Gdk::Color("white"));
    caption.set_size_request(CaptionWidth, RowHeight);
    setLabelEditing(0);
    put(caption, 0, 0);
    rowArea.set_size_request(width, RowHeight);
    // The area is placed so that its right edge is at RowEnd: images 200 wide start at x 285.
    put(rowArea, RowEnd - width, 0);
    connectArea(rowArea, &rowBuffer);
    rowArea.signal_button_press_event().connect(
        sigc::mem_fun(*this, &ListWidget::on_pressedCollapsed));
    rowArea.add_events(Gdk::BUTTON_PRESS_MASK);

    popup.set_decorated(false);
    popup.set_resizable(false);
    // The pop-up is the list plus a 2-pixel frame on each side: 200-pixel images and 3 choices
    // give 204 x 148.
    popup.set_size_request(width + 2 * FrameWidth, count * RowHeight + 2 * FrameWidth);
    listArea.set_size_request(width, count * RowHeight);
    popupLayout.put(listArea, FrameWidth, FrameWidth);
    popup.add(popupLayout);
    // The terminal's window manager keeps windows of this title above the
    // page they were opened from.
    popup.set_title("dorovozez_numpad");
    popup.set_modal(true);
    connectArea(listArea, &listBuffer);
    listArea.signal_button_press_event().connect(
        sigc::mem_fun(*this, &ListWidget::on_pressedWindow));
    listArea.add_events(Gdk::BUTTON_PRESS_MASK);
    // The connection is kept so the destructor can cut it; each hide, whether by a tap or from
    // outside, makes the caption regular again.
    hideConnection = popup.signal_hide().connect(sigc::mem_fun(*this, &ListWidget::window_hide));
    // The layout has no window of its own: the blue shows around the list.
    const Gdk::Color frame("blue");
    for (Gtk::StateType state : { Gtk::STATE_NORMAL, Gtk::STATE_ACTIVE, Gtk::STATE_PRELIGHT,
             Gtk::STATE_SELECTED, Gtk::STATE_INSENSITIVE })
        popup.modify_bg(state, frame);

    connectArea(iconArea, &iconBuffer);
    iconArea.set_size_request(IconSize, IconSize);
}

ListWidget::~ListWidget()
{
    MethodTrace trace(context, "ListWidget::~ListWidget");
    // The caption goes before the pop-up: its hide must not reach it.
    hideConnection.disconnect();
    popup.hide();
    // The widget releases only its three off-screen buffers; the choice and icon pixmaps belong to
    // the context and are left alone.
    for (GdkPixmap** buffer : { &rowBuffer, &listBuffer, &iconBuffer }) {
        if (*buffer != nullptr)
            g_object_unref(*buffer);
        *buffer = nullptr;
    }
}

void ListWidget::connectArea(Gtk::DrawingArea& area, GdkPixmap** buffer)
{
    // The names also stand for the inherited one-argument handlers.
    bool (ListWidget::*expose)(GdkEventExpose*, Gtk::Widget*, GdkPixmap**)
        = &ListWidget::on_expose_event;
    bool (ListWidget::*configure)(GdkEventConfigure*, Gtk::Widget*, GdkPixmap**)
        = &ListWidget::on_configure_event;
    // sigc::bind appends the area and the address of its buffer member, so one pair of handlers
    // serves all three areas and can replace the buffer in place.
    area.signal_expose_event().connect(
        sigc::bind(sigc::mem_fun(*this, expose), static_cast<Gtk::Widget*>(&area), buffer));
    area.signal_configure_event().connect(
        sigc::bind(sigc::mem_fun(*this, configure), static_cast<Gtk::Widget*>(&area), buffer));
}

int ListWidget::setSelectedIndex(int index)
{
    MethodTrace trace(context, "ListWidget::setSelectedIndex(int index)");
    // An index outside 0..count-1 keeps the previous choice, but the row is still repainted.
    if (index >= 0 && index < count)
        selected = index;
    forceCollapsedRedraw();
    return 0;
}

void ListWidget::forceCollapsedRedraw()
{
    MethodTrace trace(context, "ListWidget::forceCollapsedRedraw");
    drawCollapsed();
    rowArea.queue_draw();
}

void ListWidget::setText(const char* text)
{
    MethodTrace trace(context, "ListWidget::setText(char* text)");
    // Leaving icon mode swaps the icon area out for the caption at the origin; iconImage stays set
    // but is no longer shown.
    if (iconMode) {
        remove(iconArea);
        put(caption, 0, 0);
        caption.show();
    }
    caption.set_text(text != nullptr ? text : "");
    iconMode = false;
}

void ListWidget::setImage(const char* xpmfile)
{
    MethodTrace trace(context, "ListWidget::setImage(char* xpmfile)");
    // Entering icon mode swaps the caption out for the 36-pixel icon area at x 150.
    if (!iconMode) {
        remove(caption);
        put(iconArea, IconX, 0);
        iconArea.show();
    }
    // The previous icon stays with the context, which owns every pixmap.
    iconImage = nullptr;
    if (context != nullptr && xpmfile != nullptr)
        iconImage = context->create_pixmap(xpmfile);
    if (iconImage == nullptr) {
        std::printf("iconPixmap == NULL");
        std::fflush(stdout);
    }
    iconMode = true;
    // An icon area already on screen shows the new icon (or none) at once.
    if (iconBuffer != nullptr) {
        // draw_icon draws nothing without an image, so a new buffer is taken from the context
        // first. While iconBuffer is still null, the area's first configure event does the drawing
        // instead.
        if (iconImage == nullptr)
            context->createBuffer(&iconArea, nullptr, &iconBuffer, 0);
        draw_icon();
        iconArea.queue_draw();
    }
}

void ListWidget::setLabelEditing(int editing)
{
    MethodTrace trace(context, "ListWidget::setLabelEditing(int editing)");
    caption.modify_font(
        Pango::FontDescription(editing != 0 ? "VQel Mono 3x4 Bold 16" : "VQel Mono 3x4 16"));
}

void ListWidget::setParentWindow(Gtk::Window* window)
{
    MethodTrace trace(context, "ListWidget::setParentWindow(Gtk::Window* window)");
    parentWindow = window;
    // Without a window the pop-up gets no transient parent, but it is still kept above other
    // windows.
    if (window != nullptr)
        popup.set_transient_for(*window);
    popup.set_keep_above(true);
}

void ListWidget::setPositionWithinParent(int x, int y)
{
    MethodTrace trace(context, "ListWidget::setPositionWithinParent(int x, int y)");
    if (parentWindow == nullptr)
        return;
    // With the parent at (100, 50) and (20, 60) given, the pop-up moves to (120, 110). Without a
    // parent it is not moved.
    int parentX = 0, parentY = 0;
    parentWindow->get_position(parentX, parentY);
    popup.move(parentX + x, parentY + y);
}

void ListWidget::hidePopup()
{
    MethodTrace trace(context, "ListWidget::hidePopup");
    popup.hide();
}

bool ListWidget::on_pressedCollapsed(GdkEventButton*)
{
    MethodTrace trace(context, "ListWidget::on_pressedCollapsed(GdkEventButton* event)");
    setLabelEditing(1);
    setPositionWithinParent(preferredX, preferredY);
    // The choice may have changed since the pop-up last drew itself, from
    // outside or by its own last tap; its size has not, so no configure
    // event would redraw it.
    drawWindow();
    listArea.queue_draw();
    popup.show_all();
    // Returning true ends the handling of the press here.
    return true;
}

bool ListWidget::on_pressedWindow(GdkEventButton* event)
{
    MethodTrace trace(context, "ListWidget::on_pressedWindow(GdkEventButton* event)");
    const double y = event->y;
    // Presses outside the list's height plus both frames are ignored.
    if (!(y > 0 && y < count * RowHeight + 2 * FrameWidth))
        return true;
    // Examples with 3 choices: y 48 gives (48 - 1) / 48 = row 0, y 49 gives row 1, and y 146 gives
    // 3, which the next check drops.
    const int index = (static_cast<int>(y) - 1) / RowHeight;
    // The bottom frame lies below the last choice: nothing to take there.
    if (index >= count)
        return true;
    // The choice is stored before the signal, so its slots read the new index through
    // getSelectedIndex.
    selected = index;
    selectedSignal.emit();
    // Hiding also runs window_hide, which already makes the caption regular.
    popup.hide();
    drawCollapsed();
    rowArea.queue_draw();
    setLabelEditing(0);
    return true;
}

void ListWidget::window_hide()
{
    MethodTrace trace(context, "ListWidget::window_hide");
    setLabelEditing(0);
}

// Without a context nothing is copied; the event is consumed either way.
bool ListWidget::on_expose_event(GdkEventExpose* event, Gtk::Widget* widget, GdkPixmap** buffer)
{
    if (context != nullptr)
        context->expose(event, widget, *buffer);
    return true;
}

bool ListWidget::on_configure_event(
    GdkEventConfigure* event, Gtk::Widget* widget, GdkPixmap** buffer)
{
    MethodTrace trace(context, "ListWidget::on_configure_event");
    if (context == nullptr)
        return true;
    // An area realized before its first allocation is configured at 1 x 1
    // first (the caption icon, added to a row already on screen); its buffer
    // has to grow with it.
    int bufferWidth = 0, bufferHeight = 0;
    // A buffer whose size matches the event is kept. With a null event, only a missing buffer is
    // made.
    if (*buffer != nullptr)
        gdk_drawable_get_size(GDK_DRAWABLE(*buffer), &bufferWidth, &bufferHeight);
    if (*buffer == nullptr
        || (event != nullptr && (bufferWidth != event->width || bufferHeight != event->height)))
        context->createBuffer(widget, event, buffer, 0);
    // The area decides which picture is painted into the new or kept buffer.
    if (widget == &rowArea)
        drawCollapsed();
    else if (widget == &listArea)
        drawWindow();
    else if (widget == &iconArea)
        draw_icon();
    return true;
}

void ListWidget::drawCollapsed()
{
    MethodTrace trace(context, "ListWidget::drawCollapsed");
    // With count 0 the index 0 is not below count, so the row stays blank.
    if (context == nullptr || rowBuffer == nullptr || selectedImages == nullptr)
        return;
    if (selected < count && selectedImages[selected] != nullptr)
        context->draw_pixmap_on_buffer(
            &rowArea, rowBuffer, selectedImages[selected], 0, 0, width, RowHeight);
}

void ListWidget::drawWindow()
{
    MethodTrace trace(context, "ListWidget::drawWindow");
    if (context == nullptr || listBuffer == nullptr)
        return;
    for (int i = 0; i < count; ++i) {
        // Row i is drawn at y i * 48. With choice 1, rows 0 and 2 use normal images, and row 1, at
        // y 96, uses its selected look.
        GdkPixmap** images = i == selected ? selectedImages : normalImages;
        if (images != nullptr && images[i] != nullptr)
            context->draw_pixmap_on_buffer(
                &listArea, listBuffer, images[i], 0, i * RowHeight, width, RowHeight);
    }
}

void ListWidget::draw_icon()
{
    MethodTrace trace(context, "ListWidget::draw_icon");
    // The icon is drawn 36 x 36 at the buffer's origin, but only once both the image and the
    // buffer exist.
    if (context != nullptr && iconImage != nullptr && iconBuffer != nullptr)
        context->draw_pixmap_on_buffer(&iconArea, iconBuffer, iconImage, 0, 0, IconSize, IconSize);
}

} // namespace dorovozez
