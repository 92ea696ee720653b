// The form parts the add-network and connect pages have in common: the
// secret entry (a WEP/PSK key or a passphrase) and the OK/Cancel row.
#pragma once

#include <gtkmm/fixed.h>
#include <qeltoolkit/QelButtonMM.h>
#include <qeltoolkit/QelKbEntryMM.h>

#include <string>

namespace dorovozez {

// Typed in the pages' monospace font, shown as '*'.
void setSecretEntryLook(QelK::QelKbEntryMM& entry);

// OK at the left, Cancel at the right of the row at y; OK starts disabled
// until the page's own rule allows it.
void putOkCancel(Gtk::Fixed& page, QelK::QelButtonMM& ok, const std::string& okImage,
    QelK::QelButtonMM& cancel, const std::string& cancelImage, int y);

} // namespace dorovozez
