/*
 * Lays out the two-list zone picker on a Gtk::Fixed at pixel positions derived from Margin,
 * ButtonSize and RowHeight. The region store is filled once, in the constructor. The place store
 * is refilled by showRegion whenever the region selection changes. Selection signals drive the
 * rest: onRegionChanged calls showRegion, and onPlaceChanged keeps chosen_, the answer label and
 * the tick's enabled state in step. select_zone reaches the same state from code, and page scrolls
 * only the place list.
 */
#include "ZonePickerWindow.h"

#include "ArrowPixmap.h"
#include "GlyphPixmap.h"
#include "ZoneDatabase.h"
#include "qeltoolkit/QelButtonMM.h"
#include "qeltoolkit/QelButtonMM2.h"

#include <gdkmm/color.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/cellrenderertext.h>
#include <pangomm/fontdescription.h>

#include <algorithm>

namespace QelK {
namespace {

constexpr int Margin = 12;
constexpr int ButtonSize = 72;
constexpr int ArrowSize = 48;
constexpr int GlyphSize = 48;
constexpr int ListTop = Margin;
// 11 × 48 = 528 pixels. AnswerY is then 12 + 528 + 12 = 552, and the 72-pixel buttons end at 624,
// inside Height 632.
constexpr int ListHeight = 11 * ZonePickerWindow::RowHeight;
constexpr int RegionX = Margin;
constexpr int RegionWidth = 156;
constexpr int PlaceX = RegionX + RegionWidth + Margin;
// PlaceX is 12 + 156 + 12 = 180 and PlaceWidth is 560 − 180 − 24 − 72 = 284. The place list
// therefore ends at 464, one Margin before the pager column at 476.
constexpr int PlaceWidth = ZonePickerWindow::Width - PlaceX - 2 * Margin - ButtonSize;
constexpr int PagerX = ZonePickerWindow::Width - Margin - ButtonSize;
constexpr int AnswerY = ListTop + ListHeight + Margin;
constexpr const char* ListFont = "DejaVu Sans,Sans Bold 14";

} // namespace

ZonePickerWindow::ZonePickerWindow(
    QelGeneralMM* general, Gtk::Window* parent, const std::vector<std::string>& zones)
    : PopupWindow(general, parent, Width, Height)
    , zones_(zones)
    , regions_(Gtk::ListStore::create(columns_))
    , places_(Gtk::ListStore::create(columns_))
    , upArrow_(std::make_unique<ArrowPixmap>(ArrowPixmap::Direction::Up, ArrowSize))
    , downArrow_(std::make_unique<ArrowPixmap>(ArrowPixmap::Direction::Down, ArrowSize))
    , crossGlyph_(std::make_unique<GlyphPixmap>(GlyphPixmap::Shape::Cross, GlyphSize))
    , tickGlyph_(std::make_unique<GlyphPixmap>(GlyphPixmap::Shape::Tick, GlyphSize))
    , pageUp_(std::make_unique<QelButtonMM>(general, ButtonSize))
    , pageDown_(std::make_unique<QelButtonMM>(general, ButtonSize))
    , cancel_(std::make_unique<QelButtonMM2>(general, ButtonSize))
    , ok_(std::make_unique<QelButtonMM2>(general, ButtonSize))
{
    // Regions are kept in order of first appearance; with zones sorted, that order is sorted too.
    // Each region is stored as both label and key.
    std::vector<std::string> regionNames;
    for (const std::string& zone : zones_) {
        const std::string region = zoneRegion(zone);
        if (std::find(regionNames.begin(), regionNames.end(), region) == regionNames.end())
            regionNames.push_back(region);
    }
    for (const std::string& region : regionNames) {
        Gtk::TreeModel::Row row = *regions_->append();
        row[columns_.label] = region;
        row[columns_.key] = region;
    }

    setUpView(regionView_, regions_, RegionWidth);
    setUpView(placeView_, places_, PlaceWidth);
    layout_.put(regionView_, RegionX, ListTop);
    layout_.put(placeView_, PlaceX, ListTop);

    pageUp_->set_image(upArrow_->pixmap(), upArrow_->mask());
    pageDown_->set_image(downArrow_->pixmap(), downArrow_->mask());
    layout_.put(*pageUp_, PagerX, ListTop);
    // Puts the down button's bottom edge level with the list's bottom edge: 12 + 528 − 72 = 468.
    layout_.put(*pageDown_, PagerX, ListTop + ListHeight - ButtonSize);

    chosenLabel_.modify_fg(Gtk::STATE_NORMAL, Gdk::Color("white"));
    chosenLabel_.modify_font(Pango::FontDescription(ListFont));
    // 560 − 48 − 144 = 368 pixels, the space between cross and tick. Ellipsizing at the start
    // keeps the place, the end of the name, readable.
    chosenLabel_.set_size_request(Width - 4 * Margin - 2 * ButtonSize, ButtonSize);
    chosenLabel_.set_ellipsize(Pango::ELLIPSIZE_START);
    // x = 24 + 72 = 96, one Margin right of the cross.
    layout_.put(chosenLabel_, 2 * Margin + ButtonSize, AnswerY);

    cancel_->set_image(crossGlyph_->pixmap(), crossGlyph_->mask());
    ok_->set_image(tickGlyph_->pixmap(), tickGlyph_->mask());
    layout_.put(*cancel_, Margin, AnswerY);
    layout_.put(*ok_, Width - Margin - ButtonSize, AnswerY);
    // Stays off until onPlaceChanged sees a place chosen.
    ok_->set_enabled(false);

    regionView_.get_selection()->signal_changed().connect(
        sigc::mem_fun(*this, &ZonePickerWindow::onRegionChanged));
    placeView_.get_selection()->signal_changed().connect(
        sigc::mem_fun(*this, &ZonePickerWindow::onPlaceChanged));
    pageUp_->signal_clicked().connect([this](QelButtonMM*) { page(-1); });
    pageDown_->signal_clicked().connect([this](QelButtonMM*) { page(+1); });
    cancel_->signal_clicked().connect([this](QelButtonMM2*) { hide(); });
    ok_->signal_clicked().connect([this](QelButtonMM2*) {
        // A copy: the owner's handler may change the selection.
        const std::string zone = chosen_;
        if (!zone.empty())
            picked_.emit(zone);
    });

    add(layout_);
    layout_.show_all();
}

ZonePickerWindow::~ZonePickerWindow() = default;

void ZonePickerWindow::setUpView(Gtk::TreeView& view, Glib::RefPtr<Gtk::ListStore> store, int width)
{
    view.set_model(store);
    view.set_headers_visible(false);
    view.set_rules_hint(true);
    view.set_size_request(width, ListHeight);
    // The toolkit's dark look; the chosen row lights amber like a held
    // button, whether or not the list has the focus.
    view.modify_base(Gtk::STATE_NORMAL, Gdk::Color("#262626"));
    view.modify_text(Gtk::STATE_NORMAL, Gdk::Color("white"));
    for (Gtk::StateType state : { Gtk::STATE_SELECTED, Gtk::STATE_ACTIVE }) {
        view.modify_base(state, Gdk::Color("#ffb000"));
        view.modify_text(state, Gdk::Color("black"));
    }
    auto* renderer = Gtk::manage(new Gtk::CellRendererText());
    renderer->property_font() = ListFont;
    // The theme adds a separator and a focus line above and below each
    // cell; with them a row is RowHeight, so the regions fit the list
    // without scrolling.
    int separator = 0, focusLine = 0;
    view.get_style_property("vertical-separator", separator);
    view.get_style_property("focus-line-width", focusLine);
    // Example: a separator of 4 and a focus line of 1 give a cell of 48 − 4 − 2 = 42. Each row
    // then totals exactly 48, and 11 rows fill ListHeight.
    renderer->property_height() = RowHeight - separator - 2 * focusLine;
    renderer->property_xpad() = 8;
    renderer->property_ellipsize() = Pango::ELLIPSIZE_END;
    Gtk::TreeViewColumn* column = Gtk::manage(new Gtk::TreeViewColumn());
    column->pack_start(*renderer, true);
    column->add_attribute(renderer->property_text(), columns_.label);
    view.append_column(*column);
}

// Scans linearly; in a flat list store the index equals the row's path. Matching is on the key
// column, so places are looked up by full zone name rather than by their shown label.
int ZonePickerWindow::rowOf(
    const Glib::RefPtr<Gtk::ListStore>& store, const Columns& columns, const std::string& key)
{
    int index = 0;
    for (const Gtk::TreeModel::Row& row : store->children()) {
        if (Glib::ustring(row[columns.key]) == key)
            return index;
        ++index;
    }
    return -1;
}

int ZonePickerWindow::regionRow(const std::string& region) const
{
    return rowOf(regions_, columns_, region);
}

int ZonePickerWindow::placeRow(const std::string& zone) const
{
    return rowOf(places_, columns_, zone);
}

void ZonePickerWindow::showRegion(const std::string& region)
{
    // Re-showing the same region would clear places_ and lose the chosen place and the scroll
    // position. select_zone relies on this: its own call finds the region already shown by the
    // selection handler.
    if (region == shownRegion_)
        return;
    shownRegion_ = region;
    places_->clear();
    for (const std::string& zone : zones_) {
        if (zoneRegion(zone) != region)
            continue;
        Gtk::TreeModel::Row row = *places_->append();
        row[columns_.label] = zonePlace(zone);
        row[columns_.key] = zone;
    }
    // Each newly shown region starts at its top row.
    if (Gtk::Adjustment* adjustment = placeView_.get_vadjustment())
        adjustment->set_value(0);
}

void ZonePickerWindow::select_zone(const std::string& zone)
{
    const int region = regionRow(zoneRegion(zone));
    if (region < 0) {
        // Some region's places are shown all the same, so the list is
        // never an empty panel.
        if (!regions_->children().empty())
            regionView_.get_selection()->select(Gtk::TreeModel::Path("0"));
        return;
    }
    const Gtk::TreeModel::Path regionPath(std::to_string(region));
    regionView_.get_selection()->select(regionPath);
    regionView_.scroll_to_row(regionPath);
    // Fills places_ before placeRow, even when select() fired no signal because the region was
    // already selected.
    showRegion(zoneRegion(zone));
    const int place = placeRow(zone);
    if (place < 0)
        return;
    const Gtk::TreeModel::Path placePath(std::to_string(place));
    placeView_.get_selection()->select(placePath);
    // An alignment of 0.5 centres the chosen place in the list.
    placeView_.scroll_to_row(placePath, 0.5);
}

std::string ZonePickerWindow::chosen_zone() const { return chosen_; }

void ZonePickerWindow::onRegionChanged()
{
    Gtk::TreeModel::iterator selected = regionView_.get_selection()->get_selected();
    // A cleared selection leaves the place list as it is.
    if (selected)
        showRegion(Glib::ustring((*selected)[columns_.key]));
}

void ZonePickerWindow::onPlaceChanged()
{
    Gtk::TreeModel::iterator selected = placeView_.get_selection()->get_selected();
    chosen_ = selected ? Glib::ustring((*selected)[columns_.key]) : Glib::ustring();
    // "America/Argentina/Buenos_Aires" shows as "America/Argentina/Buenos Aires". For "UTC", and
    // for the empty string, the region equals the name, so the name is shown unchanged.
    chosenLabel_.set_text(
        zoneRegion(chosen_) == chosen_ ? chosen_ : zoneRegion(chosen_) + "/" + zonePlace(chosen_));
    ok_->set_enabled(!chosen_.empty());
}

void ZonePickerWindow::page(int direction)
{
    Gtk::Adjustment* adjustment = placeView_.get_vadjustment();
    if (adjustment == nullptr)
        return;
    // One row less than a page, so the operator keeps a row to hold on to.
    const double step = std::max(adjustment->get_page_size() - RowHeight, double(RowHeight));
    const double top = adjustment->get_upper() - adjustment->get_page_size();
    const double value = adjustment->get_value() + direction * step;
    // With 30 places, upper is 1440 and top is 912, so paging down from 0 goes 480, then 960
    // clamped to 912. Using max(top, 0) keeps the upper bound at zero or above when every place
    // fits on one page.
    adjustment->set_value(std::clamp(value, adjustment->get_lower(), std::max(top, 0.0)));
}

QelButtonMM& ZonePickerWindow::pageUpButton() { return *pageUp_; }

QelButtonMM& ZonePickerWindow::pageDownButton() { return *pageDown_; }

QelButtonMM2& ZonePickerWindow::okButton() { return *ok_; }

QelButtonMM2& ZonePickerWindow::cancelButton() { return *cancel_; }

} // namespace QelK
