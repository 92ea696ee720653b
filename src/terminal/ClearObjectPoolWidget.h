// "Delete Stored ISOBUS Objectpool's": an OK button that asks "Delete?" in
// a message box over the page's window and, on consent, empties the VT
// application's object-pool cache (see ObjectPoolCache) and flushes the
// file systems. The box goes away with either answer.
#pragma once

#include <gtkmm/fixed.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>
#include <qeltoolkit/QelButtonMM2.h>
#include <qeltoolkit/QelMessageBoxMM.h>

namespace QelK {
class QelGeneralMM;
}

namespace dorovozez {

class ClearObjectPoolWidget : public Gtk::Fixed {
public:
    explicit ClearObjectPoolWidget(QelK::QelGeneralMM* general);
    ~ClearObjectPoolWidget() override;
    ClearObjectPoolWidget(const ClearObjectPoolWidget&) = delete;
    ClearObjectPoolWidget& operator=(const ClearObjectPoolWidget&) = delete;

    // The window the question opens over.
    void setParentWindow(Gtk::Window* window);
    // Hides the question unanswered.
    void hideDialog();

    QelK::QelButtonMM2& getOkButton() { return okButton; }
    QelK::QelMessageBoxMM& getConfirmBox() { return confirmBox; }
    const Gtk::Label& getLabel() const { return label; }

protected:
    void on_ok_clicked(QelK::QelButtonMM2* button);
    void on_confirm_clicked(int button);

private:
    QelK::QelMessageBoxMM confirmBox;
    QelK::QelGeneralMM* general;
    QelK::QelButtonMM2 okButton;
    Gtk::Label label;
    Gtk::Window* parentWindow = nullptr;
};

} // namespace dorovozez
