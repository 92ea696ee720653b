#include "WindowIdFile.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <cstdlib>

namespace qopdf {

bool writeWindowId(const std::string& path, unsigned long id, std::string& error)
{
    const std::string text = std::to_string(id) + "\n";
    GError* failure = nullptr;
    if (!g_file_set_contents(
            path.c_str(), text.c_str(), static_cast<gssize>(text.size()), &failure)) {
        error = failure->message;
        g_error_free(failure);
        return false;
    }
    return true;
}

void removeWindowId(const std::string& path, unsigned long id)
{
    gchar* text = nullptr;
    if (!g_file_get_contents(path.c_str(), &text, nullptr, nullptr))
        return;
    const bool ours = std::strtoul(text, nullptr, 10) == id;
    g_free(text);
    if (ours)
        g_unlink(path.c_str());
}

} // namespace qopdf
