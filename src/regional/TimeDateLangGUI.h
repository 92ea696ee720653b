// The time, date and language page (tab 2): the time zone, the clock and
// calendar, and the language, top to bottom.
//
// A thin container. The zone and the clock are the toolkit's own widgets,
// which read and set the system zone and time themselves; the language
// block is LangWidget. The page lays them out, hands the parent window down
// for their pop-ups, and passes the date and time formats chosen on the
// units page to the clock, which shows them at once. The clock ticks for
// the page's whole life. The toolkit context, the manual page and the
// store are borrowed and must outlive the page.
#pragma once

#include "regional/LangWidget.h"

#include <gtkmm/box.h>
#include <gtkmm/fixed.h>
#include <qeltoolkit/QelDateTimeFormats.h>
#include <qeltoolkit/QelDateTimeWidget.h>
#include <qeltoolkit/QelWorldWidget.h>

namespace Gtk {
class Window;
}

namespace QelK {
class QelGeneralMM;
}

namespace VTCONF {
class VtConfig;
}

namespace dorovozez {

class PdfGUI;

class TimeDateLangGUI : public Gtk::Fixed {
public:
    static constexpr int Width = 500;
    static constexpr int Height = 696;

    // pdf, config and langOkLockoutMs go to the language widget unchanged
    // (pdf and config may be null).
    TimeDateLangGUI(QelK::QelGeneralMM* general, PdfGUI* pdf, VTCONF::VtConfig* config,
        unsigned langOkLockoutMs = LangWidget::OkLockoutMs);
    ~TimeDateLangGUI() override;
    TimeDateLangGUI(const TimeDateLangGUI&) = delete;
    TimeDateLangGUI& operator=(const TimeDateLangGUI&) = delete;

    // The window the zone list and the clock's setting pop-ups open over.
    void setParentWindow(Gtk::Window* parent);
    // The units page's formats, shown by the clock at once.
    void setDateFormat(QelK::QelDateFormat format);
    void setTimeFormat(QelK::QelTimeFormat format);
    // Closes the zone list and the clock's setting pop-ups without a change.
    void hidePopups();

    QelK::QelDateTimeWidget& getDateTimeWidget() { return dateTime; }
    QelK::QelWorldWidget& getWorldWidget() { return world; }
    LangWidget& getLangWidget() { return lang; }

private:
    Gtk::VBox box;
    QelK::QelGeneralMM* general;
    QelK::QelDateTimeWidget dateTime;
    QelK::QelWorldWidget world;
    LangWidget lang;
    Gtk::Window* parentWindow = nullptr;
};

} // namespace dorovozez
