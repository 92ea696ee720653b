// The toolkit's time-zone chooser: the zone the terminal runs in, on a
// touch face with its present offset from UTC, and a pop-up list of the
// system's zone database from which the operator picks another.
//
// The zone shown is the one configured in "/etc/timezone" (or named by the
// "/etc/localtime" link); when it is in the database, this process's TZ is
// set to it when the widget is built, so the program keeps that zone's time
// whatever zone it was started in. Picking a zone checks it against the zone
// database under "/usr/share/zoneinfo" (read, never written), points
// "/etc/localtime" at its file with a relative link, writes its name to
// "/etc/timezone", and switches this process's TZ so that the clock on the
// same page follows at once. Every path goes through the program's
// sandbox mapping. GUI thread only.
#pragma once

#include <gtkmm/box.h>
#include <sigc++/signal.h>

#include <memory>
#include <string>

namespace Gtk {
class Window;
}

namespace QelK {

class ClockFace;
class QelGeneralMM;
class ZonePickerWindow;

class QelWorldWidget : public Gtk::HBox {
public:
    static constexpr int FaceWidth = 500;
    static constexpr int FaceHeight = 96;

    explicit QelWorldWidget(QelGeneralMM* general);
    ~QelWorldWidget() override;
    QelWorldWidget(const QelWorldWidget&) = delete;
    QelWorldWidget& operator=(const QelWorldWidget&) = delete;

    // The window the zone list opens over; not owned, may be null.
    void setParentWindow(Gtk::Window* parent);

    // Re-reads the configured zone and the present offset.
    void refresh();
    // The configured zone ("Europe/Berlin"); empty when none is configured.
    const std::string& get_zone() const { return zone_; }
    // The face's two lines: the zone as the operator reads it, and the
    // offset ("UTC+02:00").
    std::string get_text() const;
    std::string get_detail() const;

    // Makes `zone` the terminal's time zone. False, with nothing changed,
    // for a name that is not in the zone database; false also when the
    // system files cannot be written.
    bool set_zone(const std::string& zone);

    // Opens the zone list with the configured zone selected; hide_picker
    // closes it without a change.
    void open_picker();
    void hide_picker();
    ZonePickerWindow* get_picker() { return picker_.get(); }

    // After a new zone was made the terminal's.
    sigc::signal<void> signal_zone_changed() { return zoneChanged_; }

protected:
    void on_map() override;

private:
    void onPicked(const std::string& zone);

    QelGeneralMM* general_;
    Gtk::Window* parent_ = nullptr;
    std::string zone_;
    sigc::signal<void> zoneChanged_;
    std::unique_ptr<ClockFace> face_;
    std::unique_ptr<ZonePickerWindow> picker_;
};

} // namespace QelK
