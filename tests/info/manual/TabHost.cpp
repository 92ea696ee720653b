/*
 * Hosts test pages in a notebook inside an undecorated black window at the screen's top-left
 * corner, and taps tabs by clicking into the notebook's tab column. programTabIcons supplies the
 * program's eight tab icons in order.
 */
#include "TabHost.h"

#include "harness/XInput.h"

#include <gdkmm/color.h>

namespace tab_test {

TabHost::TabHost(QelK::QelGeneralMM* general, const std::vector<Gtk::Widget*>& pages,
    const std::vector<std::string>& icons)
{
    std::vector<GtkWidget*> widgets;
    std::vector<const char*> iconPaths;
    for (size_t i = 0; i < pages.size(); ++i) {
        Gtk::Widget* page = pages[i];
        // A null page is replaced by an empty Fixed kept in blanks_, so the notebook gets a live
        // widget for every slot.
        if (page == nullptr) {
            blanks_.push_back(std::make_unique<Gtk::Fixed>());
            page = blanks_.back().get();
        }
        widgets.push_back(page->gobj());
        // A missing or empty icon name becomes a null path; the pointers borrow the icons vector's
        // strings, which last through the call below.
        iconPaths.push_back(i < icons.size() && !icons[i].empty() ? icons[i].c_str() : nullptr);
    }
    std::vector<GdkDrawable*> drawables(pages.size(), nullptr);
    notebook_ = std::make_unique<QelK::QelNoteBookMM>(general, widgets.data(), iconPaths.data(),
        drawables.data(), static_cast<int>(pages.size()), 7, 624, 64);
    window_.set_decorated(false);
    window_.modify_bg(Gtk::STATE_NORMAL, Gdk::Color("black"));
    window_.add(*notebook_);
    window_.move(0, 0);
}

void TabHost::tapTab(int index)
{
    const int tab = QelK::QelNoteBookMM::TabSize;
    // Tabs are assumed stacked vertically in cells of TabSize pixels, so tab i is clicked at the
    // centre of its cell: x = TabSize/2, y = i*TabSize + TabSize/2.
    testing_harness::clickWidgetAt(notebook_->get_tab_column(), tab / 2, index * tab + tab / 2);
}

std::vector<std::string> programTabIcons(const std::string& pixmapDir)
{
    std::vector<std::string> icons;
    for (const char* name : { "config_icon_soundscreen.xpm", "config_icon_world.xpm",
             "config_icon_manual.xpm", "config_icon_joystick.xpm", "config_icon_settings2.xpm",
             "config_icon_settings.xpm", "config_icon_info.xpm", "config_icon_wifi.xpm" })
        icons.push_back(pixmapDir + name);
    return icons;
}

} // namespace tab_test
