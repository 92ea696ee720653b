// The main window's notebook as the tests need it: the toolkit notebook
// with the program's tab geometry (7 slots, 624 x 64 arguments) in an
// undecorated black window, pages given by the test, the others blank, and
// real taps on the tabs.
#pragma once

#include <gtkmm/fixed.h>
#include <gtkmm/window.h>
#include <qeltoolkit/QelNoteBookMM.h>

#include <memory>
#include <string>
#include <vector>

namespace tab_test {

class TabHost {
public:
    // pages[i] is tab i's page, or null for a blank one; icons[i] its icon
    // file (may be empty).
    TabHost(QelK::QelGeneralMM* general, const std::vector<Gtk::Widget*>& pages,
        const std::vector<std::string>& icons);

    Gtk::Window& window() { return window_; }
    QelK::QelNoteBookMM& notebook() { return *notebook_; }

    // Taps tab `index` (press and release on its slot).
    void tapTab(int index);

private:
    Gtk::Window window_;
    std::vector<std::unique_ptr<Gtk::Fixed>> blanks_;
    std::unique_ptr<QelK::QelNoteBookMM> notebook_;
};

// The eight tab icons of the program, in tab order, as installed in the
// sandbox.
std::vector<std::string> programTabIcons(const std::string& pixmapDir);

} // namespace tab_test
