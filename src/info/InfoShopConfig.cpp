#include "info/InfoShopConfig.h"

#include "system/SystemPath.h"
#include "info/InfoTexts.h"

#include <glib.h>

namespace dorovozez {

const char* const defaultLarmoShop = "www.ardmoor-shop.example";
const char* const defaultToviShop = "www.wex-shop.example";

std::string shopAddress(int brand)
{
    const char* key = nullptr;
    const char* fallback = nullptr;
    if (brand == brandLarmo) {
        key = "larmo";
        fallback = defaultLarmoShop;
    } else if (brand == brandTovi) {
        key = "tovi";
        fallback = defaultToviShop;
    } else {
        return std::string();
    }

    std::string address = fallback;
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

} // namespace dorovozez
