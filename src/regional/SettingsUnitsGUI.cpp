/*
 * Builds the units page as a fixed layout of drop-down lists, one per row of the layouts table,
 * and keeps them in step with the VT configuration store. A unit or format choice goes through
 * on_list_selected, valueText and saveStore into the store. The profile list goes through
 * on_profile_selected, which writes the profile file and then lets setProfile set the eight unit
 * keys from profileTable. updateLists re-reads the settings file, and selectFromStore pushes the
 * stored values into the lists in refreshOrder; the file monitor triggers that reload too. A
 * failed save shows a message box that is made on first use and re-reads the file into the lists.
 */
#include "regional/SettingsUnitsGUI.h"

#include "system/SystemPath.h"
#include "vtconfig/VtConfig.h"
#include "vtconfig/VtConfigKeys.h"
#include "widgets/MethodTrace.h"

#include <glibmm/error.h>
#include <qeltoolkit/QelGeneralMM.h>
#include <qeltoolkit/QelMessageBoxMM.h>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace dorovozez {
namespace {

const char* const profileFile = "/usr/share/dorovozez/files/profile_file";

// ListWidth is the width of every list and PopupX the x of every pop-up. Each list's pop-up y
// comes from its layouts row.
constexpr int ListWidth = 150;
constexpr int PopupX = 416;
constexpr int ListX = -25;
// The lists stick out left of the page (their row images end at the right
// place that way), and the notebook cuts off what lies outside the page:
// a text caption starts inside the page's panel instead.
constexpr int CaptionIndent = 52;
// Marks the profile row, which has no store key. refreshOrder leaves ProfileList out and the
// profile list has its own handler, so the key is never looked up.
constexpr int NoKey = -1;

struct ListLayout {
    const char* caption;
    const char* icon;
    // The list shows this many rows from its image array, so the number must not exceed that
    // array's length: 3 unit-system, 2 time, 6 date and 2 decimal images.
    int choices;
    int popupY;
    int y;
    int key; // setting in the store; NoKey for the profile
};

// In the order of SettingsUnitsGUI::UnitList.
const ListLayout layouts[SettingsUnitsGUI::UnitListCount] = {
    { "Unit Profile", "/usr/share/dorovozez/pixmaps/units_profile.xpm", 3, 22, 10, NoKey },
    { "Dist Unit", "/usr/share/dorovozez/pixmaps/units_dist.xpm", 2, 99, 87, VTCONF::DistUnit },
    { "Area Unit", "/usr/share/dorovozez/pixmaps/units_area.xpm", 2, 152, 140, VTCONF::AreaUnit },
    { "Vol Unit", "/usr/share/dorovozez/pixmaps/units_vol.xpm", 3, 205, 193, VTCONF::VolUnit },
    { "Mass Unit", "/usr/share/dorovozez/pixmaps/units_mass.xpm", 3, 258, 246, VTCONF::MassUnit },
    { "Temp Unit", "/usr/share/dorovozez/pixmaps/units_temp.xpm", 2, 311, 299, VTCONF::TempUnit },
    { "Press Unit", "/usr/share/dorovozez/pixmaps/units_press.xpm", 2, 364, 352,
        VTCONF::PressUnit },
    { "Force Unit", "/usr/share/dorovozez/pixmaps/units_force.xpm", 2, 417, 405,
        VTCONF::ForceUnit },
    { "System Unit", "/usr/share/dorovozez/pixmaps/units_sys.xpm", 3, 470, 458, VTCONF::UnitSyst },
    { "Time Format", "/usr/share/dorovozez/pixmaps/units_time.xpm", 2, 547, 535,
        VTCONF::TimeFormat },
    { "Date Format", "/usr/share/dorovozez/pixmaps/units_date.xpm", 6, 356, 588,
        VTCONF::DateFormat },
    { "Dec Point", "/usr/share/dorovozez/pixmaps/units_commapoint.xpm", 2, 603, 641,
        VTCONF::DecPoint },
};

// The order in which the lists take their values from the store.
const SettingsUnitsGUI::UnitList refreshOrder[] = { SettingsUnitsGUI::TimeFormatList,
    SettingsUnitsGUI::DateFormatList, SettingsUnitsGUI::DecimalList, SettingsUnitsGUI::DistanceList,
    SettingsUnitsGUI::AreaList, SettingsUnitsGUI::VolumeList, SettingsUnitsGUI::MassList,
    SettingsUnitsGUI::TemperatureList, SettingsUnitsGUI::PressureList, SettingsUnitsGUI::ForceList,
    SettingsUnitsGUI::SystemList };

// The unit keys a profile sets, with the value of each profile in the order
// Metric, Imperial, US.
struct ProfileRow {
    int key;
    int values[3];
};

// setProfile writes values[column] of every row, where column is the profile's index in
// VTCONF::unitNames. For example, US sets VolUnit to code 2 but DistUnit to code 1.
const ProfileRow profileTable[] = {
    { VTCONF::DistUnit, { 0, 1, 1 } },
    { VTCONF::AreaUnit, { 0, 1, 1 } },
    { VTCONF::VolUnit, { 0, 1, 2 } },
    { VTCONF::MassUnit, { 0, 1, 2 } },
    { VTCONF::TempUnit, { 0, 1, 1 } },
    { VTCONF::PressUnit, { 0, 1, 1 } },
    { VTCONF::ForceUnit, { 0, 1, 1 } },
    { VTCONF::UnitSyst, { 0, 1, 2 } },
};

// The text the store keeps for the choice `index` of the list of `key`.
std::string valueText(int key, int index)
{
    // The time, date and decimal lists have their own text codes. Every other key, including the
    // eight unit keys, goes through unitString.
    switch (key) {
    case VTCONF::TimeFormat:
        return VTCONF::VtConfig::timeFormatString(index);
    case VTCONF::DateFormat:
        return VTCONF::VtConfig::dateFormatString(index);
    case VTCONF::DecPoint:
        return VTCONF::VtConfig::decPointString(index);
    default:
        return VTCONF::VtConfig::unitString(index);
    }
}

} // namespace

SettingsUnitsGUI::SettingsUnitsGUI(QelK::QelGeneralMM* general, GdkPixmap** systemImages,
    GdkPixmap** systemSelectedImages, GdkPixmap** decimalImages, GdkPixmap** decimalSelectedImages,
    GdkPixmap** timeImages, GdkPixmap** timeSelectedImages, GdkPixmap** dateImages,
    GdkPixmap** dateSelectedImages, VTCONF::VtConfig* vtConfig, bool newUnitScreen)
    : context(general)
    , store(vtConfig)
{
    MethodTrace trace(context, "SettingsUnitsGUI::SettingsUnitsGUI");

    for (int i = 0; i < UnitListCount; ++i) {
        // The unit lists all show unit-system rows; the formats have their own.
        GdkPixmap** images = systemImages;
        GdkPixmap** selectedImages = systemSelectedImages;
        if (i == TimeFormatList) {
            images = timeImages;
            selectedImages = timeSelectedImages;
        } else if (i == DateFormatList) {
            images = dateImages;
            selectedImages = dateSelectedImages;
        } else if (i == DecimalList) {
            images = decimalImages;
            selectedImages = decimalSelectedImages;
        }
        // lists is filled here in enum order. Every later method indexes it by UnitList, so every
        // slot must be set before updateLists runs below.
        lists[i] = std::make_unique<ListWidget>(general, images, selectedImages, layouts[i].choices,
            ListWidth, PopupX, layouts[i].popupY);
        put(*lists[i], ListX, layouts[i].y);
    }
    // The separator lies between the unit system list (y 458) and the time format list (y 535).
    separator.set_size_request(480, 5);
    put(separator, 15, 516);

    for (int i = 0; i < UnitListCount; ++i) {
        if (newUnitScreen)
            lists[i]->setImage(systemPath(layouts[i].icon).c_str());
        else
            lists[i]->setText(layouts[i].caption);
        // The padding applies in both modes, so an icon and a text caption both start
        // CaptionIndent pixels in.
        lists[i]->getCaption().set_padding(CaptionIndent, 0);
    }

    // This runs before the handlers are connected below, so filling in the stored values calls
    // none of them.
    updateLists();

    lists[ProfileList]->signal_selected().connect(
        sigc::mem_fun(*this, &SettingsUnitsGUI::on_profile_selected));
    // sigc::bind passes each list's index, so one handler serves the eleven store lists; the
    // profile list has its own handler.
    for (int i = 0; i < UnitListCount; ++i) {
        if (i != ProfileList)
            lists[i]->signal_selected().connect(
                sigc::bind(sigc::mem_fun(*this, &SettingsUnitsGUI::on_list_selected), i));
    }

    // Without a store there is no file to watch, and the lists keep what selectFromStore gave
    // them.
    if (store == nullptr)
        return;
    configFile = Gio::File::create_for_path(store->configPath);
    try {
        // monitor_file reports failure by throwing Glib::Error, which the catch below turns into a
        // warning.
        configMonitor = configFile->monitor_file(Gio::FILE_MONITOR_NONE);
        configMonitor->signal_changed().connect(
            sigc::mem_fun(*this, &SettingsUnitsGUI::on_config_changed));
    } catch (const Glib::Error& error) {
        // The page still works; it only misses other programs' changes.
        std::fprintf(stderr, "WARNING: Cannot watch %s: %s\n", store->configPath.c_str(),
            error.what().c_str());
    }
}

SettingsUnitsGUI::~SettingsUnitsGUI()
{
    MethodTrace trace(context, "SettingsUnitsGUI::~SettingsUnitsGUI");
    // Cancelling stops change events from reaching on_config_changed while the page is torn down.
    if (configMonitor)
        configMonitor->cancel();
    hideLists();
}

void SettingsUnitsGUI::setParentWindow(Gtk::Window* window)
{
    MethodTrace trace(context, "SettingsUnitsGUI::setParentWindow(Gtk::Window* window)");
    parentWindow = window;
    // Every list gets the window. The message box gets it only if a save has already failed;
    // otherwise saveStore passes parentWindow when it makes the box.
    for (const auto& list : lists)
        list->setParentWindow(window);
    if (saveFailedBox)
        saveFailedBox->setParentWindow(window);
}

void SettingsUnitsGUI::hideLists()
{
    MethodTrace trace(context, "SettingsUnitsGUI::hideLists");
    for (const auto& list : lists)
        list->hidePopup();
    // A close request leaves no dialog of the page behind either.
    if (saveFailedBox)
        saveFailedBox->hide();
}

int SettingsUnitsGUI::getTimeFormat() const
{
    MethodTrace trace(context, "SettingsUnitsGUI::getTimeFormat");
    // Without a store both getters return code 0.
    return store != nullptr ? VTCONF::VtConfig::stringToInt(store->getGeneral(VTCONF::TimeFormat))
                            : 0;
}

int SettingsUnitsGUI::getDateFormat() const
{
    MethodTrace trace(context, "SettingsUnitsGUI::getDateFormat");
    return store != nullptr ? VTCONF::VtConfig::stringToInt(store->getGeneral(VTCONF::DateFormat))
                            : 0;
}

void SettingsUnitsGUI::setProfile(const std::string& profile)
{
    MethodTrace trace(context, "SettingsUnitsGUI::setProfile(const std::string& profile)");
    // column stays -1 for any word that is not one of the three unitNames, and the store is then
    // left untouched.
    int column = -1;
    for (int i = 0; i < 3; ++i) {
        if (profile == VTCONF::unitNames[i])
            column = i;
    }
    if (column >= 0 && store != nullptr) {
        for (const ProfileRow& row : profileTable)
            store->setGeneral(row.key, VTCONF::VtConfig::unitString(row.values[column]));
        // One save covers all eight keys. If it fails, saveStore re-reads the file, and
        // updateLists below reads it again.
        saveStore();
    }
    updateLists();
}

void SettingsUnitsGUI::updateLists()
{
    MethodTrace trace(context, "SettingsUnitsGUI::updateLists");
    // The file is read first, so the lists show what the file holds and not only what the store
    // already had.
    if (store != nullptr)
        store->readFile(store->configPath);
    selectFromStore();
}

// Reads nothing from the settings file itself, only the profile file. Callers that want the file's
// values call readFile first.
void SettingsUnitsGUI::selectFromStore()
{
    if (store != nullptr) {
        for (UnitList which : refreshOrder) {
            std::string text = store->getGeneral(layouts[which].key);
            lists[which]->setSelectedIndex(VTCONF::VtConfig::stringToInt(text));
        }
    }
    std::string profile = readProfile();
    lists[ProfileList]->setSelectedIndex(VTCONF::VtConfig::stringToInt(profile));
}

std::string SettingsUnitsGUI::readProfile() const
{
    MethodTrace trace(context, "SettingsUnitsGUI::readProfile");
    // Every '\n' is dropped wherever it stands, while other bytes such as '\r' stay, so "US\n"
    // reads as "US".
    std::ifstream in(systemPath(profileFile), std::ios::binary);
    // A missing or unreadable file counts as the first profile.
    if (!in)
        return VTCONF::unitNames[0];
    std::string word;
    for (auto c = std::istreambuf_iterator<char>(in); c != std::istreambuf_iterator<char>(); ++c) {
        if (*c != '\n')
            word += *c;
    }
    // Older terminals wrote the profile's number.
    for (int code = 0; code < 3; ++code) {
        // Example: a file holding "2" maps to unitNames[2]. Any other word is returned as read,
        // even one that setProfile would not accept.
        if (word == std::to_string(code))
            return VTCONF::unitNames[code];
    }
    return word;
}

void SettingsUnitsGUI::writeProfile(const char* word)
{
    MethodTrace trace(context, "SettingsUnitsGUI::writeProfile(const char* profile)");
    // Mode "w" truncates, so the file holds only the new word, with no newline. A file that cannot
    // be opened is skipped without a message.
    std::FILE* out = std::fopen(systemPath(profileFile).c_str(), "w");
    if (out == nullptr)
        return;
    std::fputs(word, out);
    std::fclose(out);
}

void SettingsUnitsGUI::on_list_selected(int list)
{
    MethodTrace trace(context, "SettingsUnitsGUI::on_list_selected(int list)");
    if (store == nullptr)
        return;
    const int key = layouts[list].key;
    // The index is the list's current choice, read after its selection signal has fired.
    const int index = lists[list]->getSelectedIndex();
    store->setGeneral(key, valueText(key, index));
    // A failed save has already reverted the lists, so no format signal announces a value the file
    // lacks.
    if (!saveStore())
        return;
    if (key == VTCONF::TimeFormat)
        timeFormatSignal.emit(index);
    else if (key == VTCONF::DateFormat)
        dateFormatSignal.emit(index);
}

void SettingsUnitsGUI::on_profile_selected()
{
    MethodTrace trace(context, "SettingsUnitsGUI::on_profile_selected");
    const int index = lists[ProfileList]->getSelectedIndex();
    // An index outside 0-2 falls back to the first profile name.
    const char* word = VTCONF::unitNames[index >= 0 && index < 3 ? index : 0];
    // The file is written before setProfile refreshes the lists, since selectFromStore reads the
    // profile back from it.
    writeProfile(word);
    setProfile(word);
}

void SettingsUnitsGUI::on_config_changed(
    const Glib::RefPtr<Gio::File>&, const Glib::RefPtr<Gio::File>&, Gio::FileMonitorEvent event)
{
    MethodTrace trace(context, "SettingsUnitsGUI::on_config_changed");
    // Only the end-of-changes hint triggers a reload, so a write that arrives in several chunks
    // causes one refresh rather than one per event.
    if (event != Gio::FILE_MONITOR_EVENT_CHANGES_DONE_HINT || store == nullptr)
        return;
    store->readFile(store->configPath);
    store->readFile(store->configPath);
    selectFromStore();
}

bool SettingsUnitsGUI::saveStore()
{
    // Callers call this only when store is non-null, since on_list_selected and setProfile both
    // check it first.
    const int result = store->save();
    if (result == VTCONF::VtConfig::SaveOk)
        return true;

    // The store has said what went wrong; this says what it means.
    std::fprintf(stderr, "WARNING: Units page: the settings were not saved (%s)\n",
        result == VTCONF::VtConfig::SaveWriteFailed ? "write failed" : "rename failed");
    // The box is made once, on the first failure, over whatever parentWindow is at that moment,
    // and is reused after that.
    if (!saveFailedBox) {
        saveFailedBox = std::make_unique<QelK::QelMessageBoxMM>(
            context, parentWindow, QelK::QelMessageBoxMM::MODE_INFORMATION, 400, 220);
        saveFailedBox->set_label("The settings could not be saved.\nPlease try again.");
        saveFailedBox->signal_clicked().connect(
            sigc::mem_fun(*this, &SettingsUnitsGUI::on_save_failure_answered));
    }
    saveFailedBox->show();
    // What the VT application will read is what the file holds, so that is
    // what the lists show; the unsaved change is dropped with the re-read.
    updateLists();
    return false;
}

// Any button only closes the box; the lists were already reverted when it was shown.
void SettingsUnitsGUI::on_save_failure_answered(int) { saveFailedBox->hide(); }

} // namespace dorovozez
