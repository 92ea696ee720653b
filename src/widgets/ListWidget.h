// The touch drop-down list of the units page.
//
// A row 48 pixels high: a caption on the left (text, or a small icon) and,
// ending at x 485, the image of the current choice. A tap on that image
// opens a borderless pop-up that shows every choice as an image, one per
// 48-pixel row, inside a 2-pixel blue frame; a tap on a row makes it the
// current choice, closes the pop-up and emits signal_selected. While the
// pop-up is open the caption is bold.
//
// Every choice is a pair of pre-rendered pixmaps, a normal and a selected
// look; the current choice is drawn with its selected look in the row and in
// the pop-up. The two arrays are borrowed from the owner and must outlive
// the widget; their pixmaps belong to the toolkit context. Both areas draw
// through off-screen buffers of the toolkit context.
#pragma once

#include <gdk/gdk.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/fixed.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>
#include <sigc++/connection.h>
#include <sigc++/signal.h>

namespace QelK {
class QelGeneralMM;
}

namespace dorovozez {

class ListWidget : public Gtk::Fixed {
public:
    static constexpr int RowHeight = 48;
    // Every row ends here, whatever the width of its images.
    static constexpr int RowEnd = 485;
    static constexpr int FrameWidth = 2;

    // normalImages and selectedImages hold count pixmaps each (entries may be
    // null: nothing is drawn for them). The pop-up opens at (prefX, prefY)
    // from the parent window's origin.
    ListWidget(QelK::QelGeneralMM* context, GdkPixmap** normalImages, GdkPixmap** selectedImages,
        int count, int width, int prefX, int prefY);
    ~ListWidget() override;
    ListWidget(const ListWidget&) = delete;
    ListWidget& operator=(const ListWidget&) = delete;

    int getSelectedIndex() const { return selected; }
    // Takes index when it names a choice; redraws the row in any case.
    // Returns 0.
    int setSelectedIndex(int index);
    void forceCollapsedRedraw();

    // The caption becomes a text, or an icon loaded from an XPM file whose
    // path is already mapped for this system.
    void setText(const char* text);
    void setImage(const char* xpmfile);
    // Bold caption while the operator is choosing.
    void setLabelEditing(int editing);

    void setParentWindow(Gtk::Window* window);
    void setPositionWithinParent(int x, int y);

    // Closes the pop-up without changing the choice.
    void hidePopup();
    bool isPopupShown() const { return popup.get_visible(); }

    sigc::signal<void>& signal_selected() { return selectedSignal; }

    // The parts a finger touches, for those who drive the widget from outside.
    Gtk::Widget& getRowArea() { return rowArea; }
    Gtk::Widget& getListArea() { return listArea; }
    Gtk::Window& getPopup() { return popup; }
    Gtk::Label& getCaption() { return caption; }
    Gtk::Widget& getIconArea() { return iconArea; }
    bool isIconMode() const { return iconMode; }

private:
    // The handlers below take the area and its buffer; the inherited
    // one-argument forms stay as they are.
    using Gtk::Fixed::on_configure_event;
    using Gtk::Fixed::on_expose_event;

    bool on_pressedCollapsed(GdkEventButton* event);
    bool on_pressedWindow(GdkEventButton* event);
    void window_hide();
    bool on_expose_event(GdkEventExpose* event, Gtk::Widget* widget, GdkPixmap** buffer);
    bool on_configure_event(GdkEventConfigure* event, Gtk::Widget* widget, GdkPixmap** buffer);
    void drawCollapsed();
    void drawWindow();
    void draw_icon();
    void connectArea(Gtk::DrawingArea& area, GdkPixmap** buffer);

    sigc::signal<void> selectedSignal;
    QelK::QelGeneralMM* context;
    Gtk::Window popup;
    Gtk::Fixed popupLayout;
    Gtk::DrawingArea rowArea;
    Gtk::DrawingArea listArea;
    int selected = 0;
    int width;
    int count;
    GdkPixmap** normalImages;
    GdkPixmap** selectedImages;
    GdkPixmap* rowBuffer = nullptr;
    GdkPixmap* listBuffer = nullptr;
    Gtk::Window* parentWindow = nullptr;
    int preferredX;
    int preferredY;
    Gtk::Label caption;
    bool iconMode = false;
    Gtk::DrawingArea iconArea;
    GdkPixmap* iconImage = nullptr; // the context's
    GdkPixmap* iconBuffer = nullptr;
    sigc::connection hideConnection;
};

} // namespace dorovozez
