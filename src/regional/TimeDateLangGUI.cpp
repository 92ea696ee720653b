/*
 * Stacks the zone, clock and language widgets in a vertical box on a fixed page of Width by
 * Height. It forwards the parent window to the clock and the zone widget, and the units page's
 * formats to the clock's date and time widgets.
 */
#include "regional/TimeDateLangGUI.h"

#include "widgets/MethodTrace.h"

namespace dorovozez {
namespace {

constexpr int Spacing = 48;

} // namespace

TimeDateLangGUI::TimeDateLangGUI(
    QelK::QelGeneralMM* general, PdfGUI* pdf, VTCONF::VtConfig* config, unsigned langOkLockoutMs)
    : box(false, 0)
    , general(general)
    , dateTime(general)
    , world(general)
    , lang(general, pdf, config, langOkLockoutMs)
{
    MethodTrace trace(
        general, "TimeDateLangGUI::TimeDateLangGUI(QelGeneralMM*, PdfGUI*, VtConfig*, unsigned)");
    // The same gap separates the three blocks in the box and the parts inside the clock widget.
    box.set_spacing(Spacing);
    dateTime.set_spacing(Spacing);
    // Ticking starts here and stops only in the destructor.
    dateTime.start_ticking();
    dateTime.editable = true;

    // The packing order gives the order on screen: zone first, then clock, then language.
    box.pack_start(world, Gtk::PACK_EXPAND_WIDGET, 0);
    box.pack_start(dateTime, Gtk::PACK_EXPAND_WIDGET, 0);
    box.pack_start(lang, Gtk::PACK_EXPAND_WIDGET, 0);

    // The box sits 3 pixels in and 6 down inside the fixed page.
    put(box, 3, 6);
    set_size_request(Width, Height);
    show_all();
}

TimeDateLangGUI::~TimeDateLangGUI()
{
    // The clock's timers must not outlive the page.
    dateTime.stop_ticking();
}

void TimeDateLangGUI::setParentWindow(Gtk::Window* parent)
{
    MethodTrace trace(general, "void TimeDateLangGUI::setParentWindow(Gtk::Window*)");
    parentWindow = parent;
    // Only the clock and the zone widget receive the window; the language widget is not given it
    // here.
    dateTime.setParentWindow(parent);
    world.setParentWindow(parent);
}

void TimeDateLangGUI::setDateFormat(QelK::QelDateFormat format)
{
    MethodTrace trace(general, "void TimeDateLangGUI::setDateFormat(QelDateFormat)");
    dateTime.get_date_widget().set_format(format);
}

void TimeDateLangGUI::setTimeFormat(QelK::QelTimeFormat format)
{
    MethodTrace trace(general, "void TimeDateLangGUI::setTimeFormat(QelTimeFormat)");
    dateTime.get_time_widget().set_format(format);
}

void TimeDateLangGUI::hidePopups()
{
    dateTime.hide_setters();
    world.hide_picker();
}

} // namespace dorovozez
