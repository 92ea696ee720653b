/*
 * Loads every list image for the units pages into the public arrays at construction and counts the
 * ones that fail to load. Only the unit-system group depends on newUnitScreen; the decimal, time
 * and date groups always use their "list_" files. Each name is joined to the pixmap directory and
 * passed through systemPath before the toolkit context loads it.
 */
#include "regional/UnitListPixmaps.h"

#include "system/SystemPath.h"
#include "widgets/MethodTrace.h"

#include <qeltoolkit/QelGeneralMM.h>

#include <cstdio>
#include <string>

namespace dorovozez {
namespace {

const char* const pixmapDirectory = "/usr/share/dorovozez/pixmaps/";

const char* const newSystemNames[3] = { "units_metric_not_selected.xpm",
    "units_imperial_not_selected.xpm", "units_us_not_selected.xpm" };
const char* const newSystemSelectedNames[3]
    = { "units_metric_selected.xpm", "units_imperial_selected.xpm", "units_us_selected.xpm" };
const char* const classicSystemNames[3] = { "list_metric.xpm", "list_imperial.xpm", "list_us.xpm" };
const char* const classicSystemSelectedNames[3]
    = { "list_metric_selected.xpm", "list_imperial_selected.xpm", "list_us_selected.xpm" };
const char* const decimalNames[2] = { "list_comma.xpm", "list_point.xpm" };
const char* const decimalSelectedNames[2]
    = { "list_comma_selected.xpm", "list_point_selected.xpm" };
const char* const timeNames[2] = { "list_24.xpm", "list_12.xpm" };
const char* const timeSelectedNames[2] = { "list_24_selected.xpm", "list_12_selected.xpm" };
const char* const dateNames[6] = { "list_DDMMYYYY.xpm", "list_DDYYYYMM.xpm", "list_MMYYYYDD.xpm",
    "list_MMDDYYYY.xpm", "list_YYYYMMDD.xpm", "list_YYYYDDMM.xpm" };
const char* const dateSelectedNames[6] = { "list_DDMMYYYY_selected.xpm",
    "list_DDYYYYMM_selected.xpm", "list_MMYYYYDD_selected.xpm", "list_MMDDYYYY_selected.xpm",
    "list_YYYYMMDD_selected.xpm", "list_YYYYDDMM_selected.xpm" };

} // namespace

UnitListPixmaps::UnitListPixmaps(QelK::QelGeneralMM* context, bool newUnitScreen)
{
    MethodTrace trace(context, "UnitListPixmaps::UnitListPixmaps");
    // Both name tables have three entries, the same as systemImages, so the loop below stays in
    // range whichever table is chosen.
    const char* const* systemNames = newUnitScreen ? newSystemNames : classicSystemNames;
    const char* const* systemSelectedNames
        = newUnitScreen ? newSystemSelectedNames : classicSystemSelectedNames;
    // Each loop is bounded by its array's size, and each name table has the same length as its
    // arrays: 3, 2, 2 and 6.
    for (size_t i = 0; i < systemImages.size(); ++i) {
        systemImages[i] = load(context, systemNames[i]);
        systemSelectedImages[i] = load(context, systemSelectedNames[i]);
    }
    for (size_t i = 0; i < decimalImages.size(); ++i) {
        decimalImages[i] = load(context, decimalNames[i]);
        decimalSelectedImages[i] = load(context, decimalSelectedNames[i]);
    }
    for (size_t i = 0; i < timeImages.size(); ++i) {
        timeImages[i] = load(context, timeNames[i]);
        timeSelectedImages[i] = load(context, timeSelectedNames[i]);
    }
    for (size_t i = 0; i < dateImages.size(); ++i) {
        dateImages[i] = load(context, dateNames[i]);
        dateSelectedImages[i] = load(context, dateSelectedNames[i]);
    }
}

GdkPixmap* UnitListPixmaps::load(QelK::QelGeneralMM* context, const char* name)
{
    const std::string path = systemPath(std::string(pixmapDirectory) + name);
    // With a null context nothing is loaded, every slot stays null, and missing ends at 26, twice
    // the 13 images of one look.
    GdkPixmap* pixmap = context != nullptr ? context->create_pixmap(path) : nullptr;
    if (pixmap == nullptr) {
        std::printf("pixmap not found: %s\n", path.c_str());
        // Flushing puts the message out at once even when stdout is a pipe or a file and so fully
        // buffered.
        std::fflush(stdout);
        ++missing;
    }
    return pixmap;
}

} // namespace dorovozez
