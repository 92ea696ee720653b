/*
 * Shows the language list in a tree view with a tick column and a name column, backed by a
 * three-column store whose first column is unused. The rows are filled from the T_LandEdit that
 * the constructor builds with langNew. Row positions equal positions in the sorted language list,
 * so OK passes the selected row straight to langConfirm, and refreshList then ticks that row. The
 * up and down buttons only move the selection, and the selection's changed signal keeps them
 * enabled or disabled to match. The icon is drawn through an off-screen buffer made on the icon
 * area's configure event.
 */
#include "regional/LangWidget.h"

#include "info/PdfGUI.h"
#include "regional/LangApply.h"
#include "regional/LangList.h"
#include "system/SystemPath.h"
#include "widgets/MethodTrace.h"

#include <gdkmm/color.h>
#include <glibmm/main.h>
#include <gtkmm/cellrenderertext.h>
#include <gtkmm/treeviewcolumn.h>
#include <qeltoolkit/QelGeneralMM.h>

#include <cstdio>

namespace dorovozez {
namespace {

const char* const langIcon = "/usr/share/dorovozez/pixmaps/lang.xpm";
const char* const upImage = "/usr/share/dorovozez/pixmaps/arrow_up.xpm";
const char* const okImage = "/usr/share/dorovozez/pixmaps/ok.xpm";
const char* const downImage = "/usr/share/dorovozez/pixmaps/arrow_down.xpm";

constexpr int ButtonSize = 48;
constexpr int IconSize = 48;

} // namespace

// ownContext is declared before general, so it is built first and general can fall back on it; the
// buttons take this->general, never the parameter, which may be null.
LangWidget::LangWidget(
    QelK::QelGeneralMM* general, PdfGUI* pdf, VTCONF::VtConfig* config, unsigned lockoutMs)
    : ownContext(general != nullptr ? nullptr : std::make_unique<QelK::QelGeneralMM>(false, false))
    , general(general != nullptr ? general : ownContext.get())
    , pdf(pdf)
    , upButton(this->general, ButtonSize)
    , downButton(this->general, ButtonSize)
    , okButton(this->general, ButtonSize)
    , config(config)
    , okLockoutMs(lockoutMs)
{
    MethodTrace trace(
        this->general, "LangWidget::LangWidget(QelGeneralMM*, PdfGUI*, VtConfig*, unsigned)");
    // Set before langNew so that its trace output follows the toolkit's debug option.
    langSetTrace(this->general->isDebugEnabled());
    edit = langNew();
    LangPrintListStats(edit);

    iconPixmap = this->general->create_pixmap(systemPath(langIcon), &iconMask);
    if (iconPixmap == nullptr)
        std::printf("pixmap not found: %s\n", systemPath(langIcon).c_str());

    // Connected before refreshList, so the selectRow inside it already updates the buttons.
    selectionChanged = listView.get_selection()->signal_changed().connect(
        sigc::mem_fun(*this, &LangWidget::on_item_selected));
    listView.set_headers_visible(false);

    set_size_request(Width, Height);
    iconArea.set_size_request(IconSize, IconSize);
    put(iconArea, 24, 89);
    listView.set_size_request(313, 216);
    put(listView, 77, 5);
    put(upButton, 395, 5);
    put(okButton, 395, 89);
    put(downButton, 395, 173);
    upButton.set_image(systemPath(upImage));
    okButton.set_image(systemPath(okImage));
    downButton.set_image(systemPath(downImage));

    iconArea.signal_expose_event().connect(sigc::mem_fun(*this, &LangWidget::on_expose_event));
    iconArea.signal_configure_event().connect(
        sigc::mem_fun(*this, &LangWidget::on_configure_event));
    for (QelK::QelButtonMM* button : { &upButton, &okButton, &downButton })
        button->signal_clicked().connect(sigc::mem_fun(*this, &LangWidget::btn_clicked));
    checkRenderer.signal_toggled().connect(sigc::mem_fun(*this, &LangWidget::on_check_toggled));
    checkRenderer.set_active(true);

    auto* checkColumn = Gtk::manage(new Gtk::TreeViewColumn());
    checkColumn->pack_start(checkRenderer, false);
    checkColumn->add_attribute(checkRenderer, "active", CheckColumn);
    listView.append_column(*checkColumn);
    auto* textRenderer = Gtk::manage(new Gtk::CellRendererText());
    // Rows a finger can hit: six fit the list.
    textRenderer->property_font() = "DejaVu Sans,Sans 14";
    textRenderer->property_ypad() = 5;
    auto* textColumn = Gtk::manage(new Gtk::TreeViewColumn());
    textColumn->pack_start(*textRenderer, true);
    textColumn->add_attribute(*textRenderer, "text", TextColumn);
    listView.append_column(*textColumn);
    listView.modify_fg(Gtk::STATE_NORMAL, Gdk::Color("red"));
    listView.set_rules_hint(true);

    // Column 0 (UnusedColumn) is an int that is never set; CheckColumn and TextColumn are 1 and 2,
    // matching the enum order.
    store = gtk_list_store_new(3, G_TYPE_INT, G_TYPE_BOOLEAN, G_TYPE_STRING);
    model = GTK_TREE_MODEL(store);
    // The view takes its own reference; the destructor drops the one from gtk_list_store_new.
    gtk_tree_view_set_model(listView.gobj(), model);

    int index = 0;
    if (edit != nullptr)
        langGetCurrentIndex(edit->languages, edit->locales, &index);
    // index stays 0 when the current language is not listed, so the first row is ticked.
    refreshList(index);

    show_all_children();
    initKeyboardFromLocale();
}

LangWidget::~LangWidget()
{
    // The lockout timer is cut first so that its callback cannot reach okButton after the widget
    // is gone; the model is detached before the store's reference is released.
    okLockout.disconnect();
    selectionChanged.disconnect();
    gtk_tree_view_set_model(listView.gobj(), nullptr);
    if (store != nullptr)
        g_object_unref(store);
    if (iconBuffer != nullptr)
        g_object_unref(iconBuffer);
    langFree(edit);
}

void LangWidget::refreshList(int index)
{
    MethodTrace trace(general, "void LangWidget::refreshList(int)");
    std::printf("refreshList:: _index=%d\n", index);
    gtk_list_store_clear(store);
    // With no locales at all, the store stays empty and the list is made insensitive, even if
    // languages exist.
    if (edit != nullptr && edit->locales != nullptr) {
        int row = 0;
        for (GList* item = edit->languages; item != nullptr; item = item->next) {
            const auto* entry = static_cast<const LangEntry*>(item->data);
            // Null entries are skipped without advancing row, so row numbers stay equal to
            // positions among the shown languages.
            if (entry == nullptr)
                continue;
            GtkTreeIter iter;
            gtk_list_store_append(store, &iter);
            gtk_list_store_set(
                store, &iter, CheckColumn, row == index, TextColumn, langEntryName(entry), -1);
            if (row == index)
                selectRow(row);
            ++row;
        }
    }
    // Called again after the fill, because the selection signal from selectRow fired while the
    // store was still only partly filled.
    setSensitive(store);
    setBtns(store);
    if (pdf != nullptr)
        pdf->reloadManual();
}

void LangWidget::setSensitive(GtkListStore* rows)
{
    listView.set_sensitive(gtk_tree_model_iter_n_children(GTK_TREE_MODEL(rows), nullptr) > 0);
}

void LangWidget::setBtns(GtkListStore* rows)
{
    const int count = gtk_tree_model_iter_n_children(GTK_TREE_MODEL(rows), nullptr);
    const int selected = getSelectedRow();
    // Without a selection the arrows would do nothing; they say so.
    upButton.set_enabled(count > 0 && selected > 0);
    // Example: with 6 rows and row 5 selected, up is enabled and down is not, since 5 < 5 is
    // false.
    downButton.set_enabled(count > 0 && selected >= 0 && selected < count - 1);
}

void LangWidget::on_item_selected()
{
    setSensitive(store);
    setBtns(store);
}

void LangWidget::btn_clicked(QelK::QelButtonMM* btn)
{
    MethodTrace trace(general, "void LangWidget::btn_clicked(QelButtonMM*)");
    const int position = getSelectedRow();
    const bool selected = position >= 0;
    const int count = getRowCount();

    if (btn == &upButton) {
        if (selected && position >= 1)
            selectRow(position - 1);
    } else if (btn == &downButton) {
        if (selected && count >= 1 && position != count - 1) {
            std::printf("btnDown\n");
            selectRow(position + 1);
        }
    } else if (btn == &okButton) {
        // Disabled first and the old timer dropped, so only one timeout is pending and OK comes
        // back okLockoutMs after the latest press.
        okButton.set_enabled(false);
        okLockout.disconnect();
        okLockout = Glib::signal_timeout().connect(
            sigc::mem_fun(*this, &LangWidget::on_ok_lockout_over), okLockoutMs);
        if (count > 0 && selected) {
            langConfirm(position, edit, config);
            // Refilling ticks the confirmed row and selects it again, since gtk_list_store_clear
            // removed the selected row.
            refreshList(position);
        }
        if (pdf != nullptr)
            pdf->reloadManual();
    }
}

bool LangWidget::on_ok_lockout_over()
{
    okButton.set_enabled(true);
    // Returning false removes the timeout source, so it runs once per press.
    return false;
}

void LangWidget::on_check_toggled(const Glib::ustring&)
{
    // The tick shows the language in force; only OK moves it.
}

void LangWidget::selectRow(int row)
{
    GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
    gtk_tree_selection_select_path(gtk_tree_view_get_selection(listView.gobj()), path);
    gtk_tree_view_scroll_to_cell(listView.gobj(), path, nullptr, FALSE, 0, 0);
    gtk_tree_path_free(path);
}

void LangWidget::draw()
{
    // iconBuffer exists only after on_configure_event, so nothing is drawn before that.
    if (general == nullptr || iconPixmap == nullptr || iconMask == nullptr || iconBuffer == nullptr)
        return;
    general->draw_pixmap_on_buffer(
        &iconArea, iconBuffer, iconPixmap, iconMask, 0, 0, IconSize, IconSize);
    iconArea.queue_draw();
}

bool LangWidget::on_expose_event(GdkEventExpose* event)
{
    const Glib::RefPtr<Gdk::Window> icon = iconArea.get_window();
    // Events of any other window belong to the Fixed itself and go to its default handler.
    if (!icon || event->window != icon->gobj())
        return Gtk::Fixed::on_expose_event(event);
    if (general == nullptr || iconBuffer == nullptr)
        return false;
    return general->expose(event, &iconArea, iconBuffer);
}

bool LangWidget::on_configure_event(GdkEventConfigure* event)
{
    const Glib::RefPtr<Gdk::Window> icon = iconArea.get_window();
    if (!icon || event->window != icon->gobj())
        return Gtk::Fixed::on_configure_event(event);
    // The buffer is made for the new size and the icon is drawn into it at once, so the next
    // expose has something to copy.
    general->createBuffer(&iconArea, event, &iconBuffer, 0);
    draw();
    return true;
}

int LangWidget::getRowCount() const { return gtk_tree_model_iter_n_children(model, nullptr); }

int LangWidget::getSelectedRow() const
{
    GtkTreeModel* selectedModel = nullptr;
    GtkTreeIter iter;
    GtkTreeSelection* selection
        = gtk_tree_view_get_selection(const_cast<GtkTreeView*>(listView.gobj()));
    // gtk_tree_selection_get_selected works in single or browse selection mode, and single is the
    // tree view's default.
    if (!gtk_tree_selection_get_selected(selection, &selectedModel, &iter))
        return -1;
    GtkTreePath* path = gtk_tree_model_get_path(selectedModel, &iter);
    const int row = gtk_tree_path_get_indices(path)[0];
    gtk_tree_path_free(path);
    return row;
}

int LangWidget::getCheckedRow() const
{
    GtkTreeIter iter;
    int row = 0;
    // Rows are walked in order and the first ticked one is returned; refreshList ticks at most
    // one.
    for (gboolean more = gtk_tree_model_get_iter_first(model, &iter); more;
         more = gtk_tree_model_iter_next(model, &iter), ++row) {
        gboolean checked = FALSE;
        gtk_tree_model_get(model, &iter, CheckColumn, &checked, -1);
        if (checked)
            return row;
    }
    return -1;
}

std::string LangWidget::getRowText(int row) const
{
    GtkTreeIter iter;
    if (row < 0 || !gtk_tree_model_iter_nth_child(model, &iter, nullptr, row))
        return std::string();
    gchar* text = nullptr;
    gtk_tree_model_get(model, &iter, TextColumn, &text, -1);
    std::string result = text != nullptr ? text : "";
    // gtk_tree_model_get hands back a copy of the string, which is freed here after being copied
    // into result.
    g_free(text);
    return result;
}

} // namespace dorovozez
