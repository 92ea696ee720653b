// The web addresses of the makers' shops that the info page shows for the
// brands larmo and tovi (Pendra shows none).
//
// A product integrator sets them in /usr/share/dorovozez/files/shop.conf, a
// GLib key file:
//
//     [Shop]
//     larmo=www.ardmoor-shop.example
//     tovi=www.wex-shop.example
//
// A missing file, group or key gives the built-in address of that brand; a
// key with an empty value shows no address. No GUI.
#pragma once

#include "system/Brand.h"

#include <string>

namespace dorovozez {

// The built-in addresses, used when shop.conf does not say otherwise.
extern const char* const defaultLarmoShop;
extern const char* const defaultToviShop;

// The shop address for the brand; empty for Pendra.
std::string shopAddress(Brand brand);

} // namespace dorovozez
