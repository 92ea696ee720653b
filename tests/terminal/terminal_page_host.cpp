// The VT settings page alone in a window titled "terminal-page", over the
// store of the sandbox terminal that DOROVOZEZ_ROOT and HOME name, with the
// numpad set up as start-up does. The page tests drive it with real clicks
// from their own process, so that the restart, which ends the program,
// happens here and not in the test. Refuses to run outside a sandbox root:
// there the restart would be a real one.
#include "system/SystemPath.h"
#include "terminal/SettingsGUI.h"
#include "vtconfig/VtConfig.h"
#include "vtconfig/VtConfigError.h"

#include <gdkmm/color.h>
#include <gtkmm/main.h>
#include <gtkmm/window.h>
#include <qeltoolkit/QelGeneralMM.h>
#include <qeltoolkit/QelNumpadMM.h>

#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    if (dorovozez::sandboxRoot().empty()) {
        std::fprintf(stderr, "terminal_page_host: DOROVOZEZ_ROOT is not set; not starting\n");
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    Gtk::Main kit(argc, argv);
    std::unique_ptr<VTCONF::VtConfig> store;
    try {
        store = std::make_unique<VTCONF::VtConfig>();
    } catch (const VTCONF::VtConfigError& error) {
        std::printf("%s\n", error.what());
        return 1;
    }
    auto context = std::make_unique<QelK::QelGeneralMM>(false, false);
    QelK::QelNumpadMM::set_numpad_title("dorovozez_numpad");
    QelK::QelNumpadMM::set_numpad_above(true);
    {
        Gtk::Window window;
        window.set_title("terminal-page");
        window.move(0, 0);
        window.set_default_size(520, 740);
        window.modify_bg(Gtk::STATE_NORMAL, Gdk::Color("black"));
        dorovozez::SettingsGUI page(context.get(), nullptr, nullptr, nullptr, nullptr, nullptr,
            nullptr, nullptr, nullptr, store.get(), 1, 0);
        window.add(page);
        page.setParentWindow(&window);
        window.show_all();
        Gtk::Main::run();
    }
    QelK::QelNumpadMM::destroy_instance();
    return 0;
}
