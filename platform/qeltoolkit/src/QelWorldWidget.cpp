#include "qeltoolkit/QelWorldWidget.h"

#include "ClockFace.h"
#include "ZoneDatabase.h"
#include "ZonePickerWindow.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace QelK {
namespace {

// "UTC+02:00" for the process's local time now.
std::string offsetText(std::tm& local)
{
    const long offset = local.tm_gmtoff;
    const long minutes = (offset < 0 ? -offset : offset) / 60;
    char text[32];
    std::snprintf(
        text, sizeof text, "UTC%c%02ld:%02ld", offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
    return text;
}

} // namespace

QelWorldWidget::QelWorldWidget(QelGeneralMM* general)
    : general_(general)
    , face_(std::make_unique<ClockFace>(general, ClockFace::Symbol::Globe, FaceWidth, FaceHeight))
{
    face_->set_tappable([] { return true; });
    face_->signal_tapped().connect(sigc::mem_fun(*this, &QelWorldWidget::open_picker));
    pack_start(*face_, Gtk::PACK_SHRINK);
    // The program keeps the time of the configured zone from the start,
    // whatever zone it was started in, so the face's offset and the clock
    // beside it agree with the zone shown.
    useZoneInProcess(configuredZone());
    refresh();
}

QelWorldWidget::~QelWorldWidget() = default;

void QelWorldWidget::setParentWindow(Gtk::Window* parent)
{
    parent_ = parent;
    if (picker_)
        picker_->setParentWindow(parent);
}

void QelWorldWidget::refresh()
{
    zone_ = configuredZone();
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    // Without a configured zone the C library's own name for it is the best
    // there is ("UTC" when the terminal has no zone at all).
    const std::string name
        = zone_.empty() ? std::string(local.tm_zone != nullptr ? local.tm_zone : "UTC") : zone_;
    std::string shown = name;
    for (char& c : shown) {
        if (c == '_')
            c = ' ';
    }
    face_->set_text(shown, offsetText(local));
}

std::string QelWorldWidget::get_text() const { return face_->get_text(); }

std::string QelWorldWidget::get_detail() const { return face_->get_detail(); }

bool QelWorldWidget::set_zone(const std::string& zone)
{
    if (!applyZone(zone))
        return false;
    refresh();
    zoneChanged_.emit();
    return true;
}

void QelWorldWidget::open_picker()
{
    // The database is read afresh each time: it changes with system updates.
    picker_ = std::make_unique<ZonePickerWindow>(general_, parent_, availableZones());
    picker_->signal_picked().connect(sigc::mem_fun(*this, &QelWorldWidget::onPicked));
    picker_->show();
    // Without a configured zone the terminal keeps UTC.
    picker_->select_zone(zone_.empty() ? std::string("UTC") : zone_);
}

void QelWorldWidget::hide_picker()
{
    if (picker_)
        picker_->hide();
}

void QelWorldWidget::on_map()
{
    // The zone may have been changed by another program while hidden.
    refresh();
    Gtk::HBox::on_map();
}

void QelWorldWidget::onPicked(const std::string& zone)
{
    picker_->hide();
    set_zone(zone);
}

} // namespace QelK
