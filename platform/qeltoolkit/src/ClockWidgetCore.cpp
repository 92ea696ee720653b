/*
 * Ties a ClockFace to a ClockTicker and a replaceable ClockSetWindow. Each tick runs refresh,
 * which passes the current time through write_ to the face and keeps it in shown_ for rewrite;
 * setClock changes the system clock, then refreshes and emits clockSet_.
 */
#include "ClockWidgetCore.h"

#include "ClockSetWindow.h"
#include "ClockTicker.h"
#include "SystemClock.h"

namespace QelK {

ClockWidgetCore::ClockWidgetCore(QelGeneralMM* general, ClockFace::Symbol symbol, int width,
    int height, std::function<std::string(const std::tm&)> write, std::function<void()> openSetter)
    : general_(general)
    , write_(std::move(write))
    , face_(std::make_unique<ClockFace>(general, symbol, width, height))
    , ticker_(std::make_unique<ClockTicker>(sigc::mem_fun(*this, &ClockWidgetCore::refresh)))
{
    // Editability is checked at the press and again at the tap, so a face made read-only while
    // held opens nothing.
    face_->set_tappable([this] { return editable(); });
    face_->signal_tapped().connect([this, openSetter = std::move(openSetter)] {
        if (editable())
            openSetter();
    });
}

ClockWidgetCore::~ClockWidgetCore() = default;

void ClockWidgetCore::setParentWindow(Gtk::Window* parent)
{
    parent_ = parent;
    if (setter_)
        setter_->setParentWindow(parent);
}

void ClockWidgetCore::startTicking()
{
    // Shows the time at once instead of waiting for the first tick.
    refresh();
    ticker_->start();
}

void ClockWidgetCore::stopTicking() { ticker_->stop(); }

bool ClockWidgetCore::ticking() const { return ticker_->running(); }

bool ClockWidgetCore::editable() const
{
    // Once followOwnerEditable has a flag, that flag decides and editable_ is ignored; the flag
    // must outlive this object.
    return ownerEditable_ != nullptr ? *ownerEditable_ : editable_;
}

void ClockWidgetCore::refresh() { showTime(std::time(nullptr)); }

void ClockWidgetCore::showTime(std::time_t when)
{
    shown_ = when;
    std::tm local {};
    localtime_r(&when, &local);
    face_->set_text(write_(local));
}

std::string ClockWidgetCore::text() const { return face_->get_text(); }

bool ClockWidgetCore::setClock(std::tm local)
{
    if (!setSystemClock(local))
        return false;
    refresh();
    clockSet_.emit();
    return true;
}

ClockSetWindow& ClockWidgetCore::newSetter(std::vector<ClockColumn> columns)
{
    // Assigning destroys any previous pop-up.
    setter_ = std::make_unique<ClockSetWindow>(general_, parent_, std::move(columns));
    return *setter_;
}

void ClockWidgetCore::hideSetter()
{
    if (setter_)
        setter_->hide();
}

} // namespace QelK
