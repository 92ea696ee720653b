/*
 * Gives the shared secret entry and OK/Cancel row their look and place; both functions only set
 * properties on widgets the caller owns and positions them on its page.
 */
#include "wifi/WifiPageForm.h"

#include <pangomm/fontdescription.h>

namespace dorovozez {

void setSecretEntryLook(QelK::QelKbEntryMM& entry)
{
    entry.set_width_chars(7);
    entry.set_visibility(false);
    entry.set_invisible_char('*');
    entry.modify_font(Pango::FontDescription("monospace 14"));
}

void putOkCancel(Gtk::Fixed& page, QelK::QelButtonMM& ok, const std::string& okImage,
    QelK::QelButtonMM& cancel, const std::string& cancelImage, int y)
{
    ok.set_image(okImage);
    ok.set_enabled(false);
    // OK sits at x 70 and Cancel at x 414, both on the same y.
    page.put(ok, 70, y);
    cancel.set_image(cancelImage);
    page.put(cancel, 414, y);
}

} // namespace dorovozez
