// The images of the drop-down lists on the units and VT settings pages.
//
// Start-up loads them once and lends the arrays to the pages; the lists
// borrow the arrays for their whole life, so this object must outlive every
// page built from it. The pixmaps themselves belong to the toolkit context.
// Each group holds the normal and the selected look of its entries, in the
// order of the values' codes in the VT configuration file. The unit-system
// group comes from the new unit screen's family ("units_…") or the classic
// one ("list_…"). An image that cannot be loaded is reported with
// "pixmap not found: <path>" on standard output and leaves its slot null;
// the lists draw nothing for it.
#pragma once

#include <gdk/gdk.h>

#include <array>

namespace QelK {
class QelGeneralMM;
}

namespace dorovozez {

class UnitListPixmaps {
public:
    UnitListPixmaps(QelK::QelGeneralMM* context, bool newUnitScreen);
    UnitListPixmaps(const UnitListPixmaps&) = delete;
    UnitListPixmaps& operator=(const UnitListPixmaps&) = delete;

    // Metric, Imperial, US.
    std::array<GdkPixmap*, 3> systemImages {};
    std::array<GdkPixmap*, 3> systemSelectedImages {};
    // Comma, point.
    std::array<GdkPixmap*, 2> decimalImages {};
    std::array<GdkPixmap*, 2> decimalSelectedImages {};
    // 24 h, 12 h.
    std::array<GdkPixmap*, 2> timeImages {};
    std::array<GdkPixmap*, 2> timeSelectedImages {};
    // DDMMYYYY, DDYYYYMM, MMYYYYDD, MMDDYYYY, YYYYMMDD, YYYYDDMM.
    std::array<GdkPixmap*, 6> dateImages {};
    std::array<GdkPixmap*, 6> dateSelectedImages {};

    // How many images could not be loaded.
    int missingCount() const { return missing; }

private:
    GdkPixmap* load(QelK::QelGeneralMM* context, const char* name);

    int missing = 0;
};

} // namespace dorovozez
