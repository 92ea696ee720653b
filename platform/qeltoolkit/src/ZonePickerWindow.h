// The pop-up list from which the operator picks a time zone: the regions
// of the zone database in a column on the left, the places of the chosen
// region beside it, buttons that page through a long place list, the
// chosen zone spelt out, and a cross (cancel) and a tick (confirm) below.
//
// Rows are a finger high. Tapping a region shows its places; tapping a
// place chooses it. The tick emits signal_picked with the chosen zone (it
// is enabled only while a place is chosen) and the cross hides the window;
// hiding after a pick is the owner's.
#pragma once

#include "PopupWindow.h"

#include <gtkmm/fixed.h>
#include <gtkmm/label.h>
#include <gtkmm/liststore.h>
#include <gtkmm/treeview.h>
#include <sigc++/signal.h>

#include <memory>
#include <string>
#include <vector>

namespace QelK {

class ArrowPixmap;
class GlyphPixmap;
class QelButtonMM;
class QelButtonMM2;

class ZonePickerWindow : public PopupWindow {
public:
    static constexpr int Width = 560;
    static constexpr int Height = 632;
    static constexpr int RowHeight = 48;

    // zones: full names, sorted.
    ZonePickerWindow(
        QelGeneralMM* general, Gtk::Window* parent, const std::vector<std::string>& zones);
    ~ZonePickerWindow() override;

    // Selects the zone's region and the zone and scrolls both into view;
    // for an unknown zone the first region is shown with nothing chosen.
    void select_zone(const std::string& zone);
    // The chosen zone; empty while none is chosen.
    std::string chosen_zone() const;

    sigc::signal<void, const std::string&> signal_picked() { return picked_; }

    Gtk::TreeView& regionView() { return regionView_; }
    Gtk::TreeView& placeView() { return placeView_; }
    QelButtonMM& pageUpButton();
    QelButtonMM& pageDownButton();
    QelButtonMM2& okButton();
    QelButtonMM2& cancelButton();
    // Row of a region or a place shown now; -1 when it is not listed.
    int regionRow(const std::string& region) const;
    int placeRow(const std::string& zone) const;

private:
    struct Columns : Gtk::TreeModelColumnRecord {
        Columns()
        {
            add(label);
            add(key);
        }
        Gtk::TreeModelColumn<Glib::ustring> label;
        Gtk::TreeModelColumn<Glib::ustring> key;
    };

    void setUpView(Gtk::TreeView& view, Glib::RefPtr<Gtk::ListStore> store, int width);
    void showRegion(const std::string& region);
    void onRegionChanged();
    void onPlaceChanged();
    void page(int direction);
    static int rowOf(
        const Glib::RefPtr<Gtk::ListStore>& store, const Columns& columns, const std::string& key);

    std::vector<std::string> zones_;
    std::string shownRegion_;
    std::string chosen_;
    Columns columns_;
    Glib::RefPtr<Gtk::ListStore> regions_;
    Glib::RefPtr<Gtk::ListStore> places_;
    std::unique_ptr<ArrowPixmap> upArrow_;
    std::unique_ptr<ArrowPixmap> downArrow_;
    std::unique_ptr<GlyphPixmap> crossGlyph_;
    std::unique_ptr<GlyphPixmap> tickGlyph_;
    Gtk::Fixed layout_;
    Gtk::TreeView regionView_;
    Gtk::TreeView placeView_;
    Gtk::Label chosenLabel_;
    std::unique_ptr<QelButtonMM> pageUp_;
    std::unique_ptr<QelButtonMM> pageDown_;
    std::unique_ptr<QelButtonMM2> cancel_;
    std::unique_ptr<QelButtonMM2> ok_;
    sigc::signal<void, const std::string&> picked_;
};

} // namespace QelK
