// The units page: the units and number formats the VT application uses.
//
// Twelve drop-down lists: a unit profile that sets all units at once, the
// distance, area, volume, mass, temperature, pressure and force units, the
// unit system, and below a separator the time format, the date format and
// the decimal separator. A choice goes at once into the VT configuration
// store and its file; the profile word also goes into the profile file. The
// page watches the settings file, so the lists follow whatever another
// program writes there, and it announces new time and date formats through
// two signals for the clock of the time and date page.
//
// A save that fails is reported on standard error and in a message box over
// the page's window, the format signals stay silent, and the lists go back
// to what the file holds. The store, the toolkit context and the image
// arrays are borrowed and must outlive the page.
#pragma once

#include "widgets/ListWidget.h"

#include <gdk/gdk.h>
#include <giomm/file.h>
#include <giomm/filemonitor.h>
#include <gtkmm/fixed.h>
#include <gtkmm/separator.h>
#include <gtkmm/window.h>
#include <sigc++/signal.h>

#include <array>
#include <memory>
#include <string>

namespace QelK {
class QelGeneralMM;
class QelMessageBoxMM;
} // namespace QelK

namespace VTCONF {
class VtConfig;
}

namespace dorovozez {

class SettingsUnitsGUI : public Gtk::Fixed {
public:
    // The lists, top to bottom.
    enum UnitList {
        ProfileList,
        DistanceList,
        AreaList,
        VolumeList,
        MassList,
        TemperatureList,
        PressureList,
        ForceList,
        SystemList,
        TimeFormatList,
        DateFormatList,
        DecimalList,
        UnitListCount
    };

    // The image arrays are those of UnitListPixmaps: unit system (3), decimal
    // separator (2), time format (2), date format (6), each normal and
    // selected. newUnitScreen gives the lists icons instead of text captions.
    SettingsUnitsGUI(QelK::QelGeneralMM* context, GdkPixmap** systemImages,
        GdkPixmap** systemSelectedImages, GdkPixmap** decimalImages,
        GdkPixmap** decimalSelectedImages, GdkPixmap** timeImages, GdkPixmap** timeSelectedImages,
        GdkPixmap** dateImages, GdkPixmap** dateSelectedImages, VTCONF::VtConfig* store,
        bool newUnitScreen);
    ~SettingsUnitsGUI() override;
    SettingsUnitsGUI(const SettingsUnitsGUI&) = delete;
    SettingsUnitsGUI& operator=(const SettingsUnitsGUI&) = delete;

    // The window the lists' pop-ups and the error box open over.
    void setParentWindow(Gtk::Window* window);
    // Closes every open list without changing a choice, and the error box.
    void hideLists();

    // Codes of the stored time format (0 24 h, 1 12 h) and date format (0-5),
    // for the clock's first display.
    int getTimeFormat() const;
    int getDateFormat() const;

    // Sets the eight unit keys of profile "Metric", "Imperial" or "US" and
    // saves; another word changes nothing. The lists are refreshed either
    // way.
    void setProfile(const std::string& profile);
    // Re-reads the settings file and shows its values and the profile.
    void updateLists();
    // The profile word of the profile file ("Metric" when there is none).
    std::string readProfile() const;
    void writeProfile(const char* word);

    ListWidget& getList(UnitList which) { return *lists[which]; }

    // Emitted with the code of a newly chosen and saved date format (0-5).
    sigc::signal<void, int> dateFormatSignal;
    // Emitted with the code of a newly chosen and saved time format (0-1).
    sigc::signal<void, int> timeFormatSignal;

private:
    void selectFromStore();
    void on_list_selected(int list);
    void on_profile_selected();
    void on_config_changed(const Glib::RefPtr<Gio::File>& file,
        const Glib::RefPtr<Gio::File>& otherFile, Gio::FileMonitorEvent event);
    bool saveStore();
    void on_save_failure_answered(int button);

    QelK::QelGeneralMM* context;
    Gtk::Window* parentWindow = nullptr;
    std::array<std::unique_ptr<ListWidget>, UnitListCount> lists;
    Gtk::HSeparator separator;
    VTCONF::VtConfig* store;
    Glib::RefPtr<Gio::File> configFile;
    Glib::RefPtr<Gio::FileMonitor> configMonitor;

    std::unique_ptr<QelK::QelMessageBoxMM> saveFailedBox;
};

} // namespace dorovozez
