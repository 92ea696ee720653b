// The language block at the bottom of the time, date and language page.
//
// Lists the installed languages by English name, the one in force ticked;
// the operator moves the selection with the up and down buttons and
// confirms it with OK. Confirming writes the system locale file and
// switches this program's locale, stores the language code under the VT
// configuration's "Language" (so the VT application follows), sets the X
// keyboard layout, and has the manual tab pick the manual of the new
// language. OK then rests for three seconds, so a double tap cannot apply a
// language twice. Built, the widget also applies the keyboard layout of the
// language in force, so that keyboard and locale agree after every start.
//
// The toolkit context, the manual page and the store are borrowed (the
// manual page and the store may be null); the language lists are the
// widget's own.
#pragma once

#include <gdk/gdk.h>
#include <gtk/gtk.h>
#include <gtkmm/cellrenderertoggle.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/fixed.h>
#include <gtkmm/treemodel.h>
#include <gtkmm/treeview.h>
#include <qeltoolkit/QelButtonMM.h>
#include <sigc++/connection.h>

#include <memory>
#include <string>

namespace QelK {
class QelGeneralMM;
}

namespace VTCONF {
class VtConfig;
}

namespace dorovozez {

class PdfGUI;
struct T_LandEdit;

class LangWidget : public Gtk::Fixed {
public:
    static constexpr int Width = 500;
    static constexpr int Height = 216;
    static constexpr unsigned OkLockoutMs = 3000;

    // general: when null the widget makes a context of its own.
    // lockoutMs: how long OK rests after a press; the product rests
    // OkLockoutMs, only tests shorten it.
    LangWidget(QelK::QelGeneralMM* general, PdfGUI* pdf, VTCONF::VtConfig* config,
        unsigned lockoutMs = OkLockoutMs);
    ~LangWidget() override;
    LangWidget(const LangWidget&) = delete;
    LangWidget& operator=(const LangWidget&) = delete;

    // Refills the list from the language list; row `index` is ticked,
    // selected and scrolled into view.
    void refreshList(int index);
    // The list takes touches exactly when it has rows.
    void setSensitive(GtkListStore* store);
    // Up is enabled unless the selected row is the first, down unless it is
    // the last; both are disabled without rows or without a selection.
    void setBtns(GtkListStore* store);
    void on_item_selected();
    void btn_clicked(QelK::QelButtonMM* btn);

    // The language icon, through the icon area's backing buffer. The two
    // event handlers serve the icon area (whose events are connected to
    // them); events of the widget itself go on to Gtk::Fixed.
    void draw();
    bool on_expose_event(GdkEventExpose* event) override;
    bool on_configure_event(GdkEventConfigure* event) override;

    // What the operator sees and touches.
    Gtk::TreeView& getListView() { return listView; }
    QelK::QelButtonMM& getUpButton() { return upButton; }
    QelK::QelButtonMM& getDownButton() { return downButton; }
    QelK::QelButtonMM& getOkButton() { return okButton; }
    int getRowCount() const;
    // -1 when no row is selected or ticked.
    int getSelectedRow() const;
    int getCheckedRow() const;
    std::string getRowText(int row) const;
    unsigned getOkLockoutMs() const { return okLockoutMs; }

private:
    enum Column { UnusedColumn, CheckColumn, TextColumn };

    void on_check_toggled(const Glib::ustring& path);
    void selectRow(int row);
    bool on_ok_lockout_over();

    std::unique_ptr<QelK::QelGeneralMM> ownContext;
    QelK::QelGeneralMM* general;
    PdfGUI* pdf;
    Gtk::TreeView listView;
    QelK::QelButtonMM upButton;
    QelK::QelButtonMM downButton;
    QelK::QelButtonMM okButton;
    Gtk::DrawingArea iconArea;
    GdkPixmap* iconPixmap = nullptr; // the context's
    GdkBitmap* iconMask = nullptr; // the context's
    GdkPixmap* iconBuffer = nullptr; // ours
    Gtk::CellRendererToggle checkRenderer;
    GtkListStore* store = nullptr;
    GtkTreeModel* model = nullptr;
    T_LandEdit* edit = nullptr;
    VTCONF::VtConfig* config;
    unsigned okLockoutMs;
    sigc::connection okLockout;
    sigc::connection selectionChanged;
};

} // namespace dorovozez
