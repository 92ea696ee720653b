// The product brand chosen on the command line ("--brand-larmo",
// "--brand-pendra", "--brand-tovi"), which decides the notebook's tabs and
// the texts of the info page. Written by its name, so that a trace or a
// failing test reads "Pendra" rather than a number.
#pragma once

#include <ostream>

namespace dorovozez {

enum class Brand {
    Larmo = 0,
    Pendra = 1, // no WiFi and no system-information tab, no shop address
    Tovi = 2,
};

inline std::ostream& operator<<(std::ostream& out, Brand brand)
{
    switch (brand) {
    case Brand::Larmo:
        return out << "Larmo";
    case Brand::Pendra:
        return out << "Pendra";
    case Brand::Tovi:
        return out << "Tovi";
    }
    return out << "Brand(" << static_cast<int>(brand) << ")";
}

} // namespace dorovozez
