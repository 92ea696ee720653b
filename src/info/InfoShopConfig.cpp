#include "info/InfoShopConfig.h"

#include "system/SystemPath.h"

#include <glib.h>

namespace dorovozez {

const char* const defaultLarmoShop = "www.ardmoor-shop.example";
const char* const defaultToviShop = "www.wex-shop.example";

namespace {

// The address shop.conf gives under key, else the built-in one.
std::string configuredShop(const char* key, const char* builtIn)
{
    std::string address = builtIn;
    GKeyFile* file = g_key_file_new();
    const std::string path = systemPath("/usr/share/dorovozez/files/shop.conf");
    if (g_key_file_load_from_file(file, path.c_str(), G_KEY_FILE_NONE, nullptr)) {
        // Also refuses values that are not UTF-8, which a label cannot show.
        gchar* value = g_key_file_get_string(file, "Shop", key, nullptr);
        if (value != nullptr)
            address = g_strstrip(value);
        g_free(value);
    }
    g_key_file_free(file);
    return address;
}

} // namespace

std::string shopAddress(Brand brand)
{
    switch (brand) {
    case Brand::Larmo:
        return configuredShop("larmo", defaultLarmoShop);
    case Brand::Tovi:
        return configuredShop("tovi", defaultToviShop);
    case Brand::Pendra:
        return std::string();
    }
    return std::string(); // not a brand of the command line
}

} // namespace dorovozez
