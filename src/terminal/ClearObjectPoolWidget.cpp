/*
 * Builds the clear-cache row and drives its confirmation. The OK button opens the question box
 * over the parent window. The box's answer either leaves everything alone, or clears the
 * object-pool cache and runs sync. The parent window can be set at any time before a click, since
 * it is handed to the box on each click.
 */
#include "terminal/ClearObjectPoolWidget.h"

#include "system/ShellCommand.h"
#include "system/SystemPath.h"
#include "terminal/ObjectPoolCache.h"
#include "widgets/MethodTrace.h"

#include <gdkmm/color.h>

#include <cstdio>

namespace dorovozez {

// confirmBox is declared before general, so it is built first and takes the parameter general_,
// not the member.
ClearObjectPoolWidget::ClearObjectPoolWidget(QelK::QelGeneralMM* general_)
    : confirmBox(general_, nullptr, QelK::QelMessageBoxMM::MODE_QUESTION)
    , general(general_)
    , okButton(general_, 48)
{
    MethodTrace trace(general, "ClearObjectPoolWidget::ClearObjectPoolWidget(QelK::QelGeneralMM*)");
    label.set_text("Delete Stored ISOBUS Objectpool's");
    label.set_size_request(400, 48);
    label.set_alignment(0.0, 0.5);
    for (Gtk::StateType state : { Gtk::STATE_NORMAL, Gtk::STATE_ACTIVE, Gtk::STATE_PRELIGHT,
             Gtk::STATE_SELECTED, Gtk::STATE_INSENSITIVE })
        label.modify_fg(state, Gdk::Color("white"));
    put(label, 0, 0);
    // Image paths go through systemPath, so a sandbox supplies its own pixmaps.
    okButton.set_image(systemPath("/usr/share/dorovozez/pixmaps/ok.xpm"));
    put(okButton, 410, 0);

    confirmBox.set_title("dorovozez_numpad");
    confirmBox.set_label_and_image(
        "Delete?", systemPath("/usr/share/dorovozez/pixmaps/trashcan.xpm"), 72, 72);

    okButton.signal_clicked().connect(sigc::mem_fun(*this, &ClearObjectPoolWidget::on_ok_clicked));
    confirmBox.signal_clicked().connect(
        sigc::mem_fun(*this, &ClearObjectPoolWidget::on_confirm_clicked));
}

ClearObjectPoolWidget::~ClearObjectPoolWidget() = default;

void ClearObjectPoolWidget::setParentWindow(Gtk::Window* window)
{
    MethodTrace trace(general, "void ClearObjectPoolWidget::setParentWindow(Gtk::Window*)");
    parentWindow = window;
}

void ClearObjectPoolWidget::hideDialog() { confirmBox.hide(); }

void ClearObjectPoolWidget::on_ok_clicked(QelK::QelButtonMM2*)
{
    MethodTrace trace(general, "void ClearObjectPoolWidget::on_ok_clicked(QelK::QelButtonMM2*)");
    confirmBox.setParentWindow(parentWindow);
    confirmBox.setPositionWithinParent(-1, -1);
    confirmBox.show();
}

void ClearObjectPoolWidget::on_confirm_clicked(int button)
{
    MethodTrace trace(general, "void ClearObjectPoolWidget::on_confirm_clicked(int)");
    std::printf("message clicked: %d\n", button);
    // The box is modal: left up, it would hold the whole terminal behind it.
    confirmBox.hide();
    // An answer of 0 leaves the cache untouched; any other answer clears it.
    if (button == 0)
        return;
    clearObjectPoolCache();
    // sync makes the removals durable, since the terminal may lose power.
    runCommand({ "sync" });
}

} // namespace dorovozez
