// The manual tab: the operator's manual in the terminal's language.
//
// The page renders nothing itself. A separate reader program
// ("qopdfreader") shows the PDF in a window of its own, which the page
// embeds (XEmbed, Gtk::Socket); the reader publishes that window's id in a
// file and takes its commands, one line each, on a named pipe. Whenever the
// language may have changed (the tab is opened, the main window is shown on
// this tab, a language is confirmed) reloadManual() reads the system
// language again and tells the reader which manual to show.
//
// While no reader window is known the page starts a reader, waits briefly
// for it to open its pipe, then embeds its window and hands it the command
// that is due. Readers that end are reaped. Nothing here waits on the
// reader: a reader that does not read its pipe costs a message, not a
// frozen screen.
#pragma once

#include <glib.h>
#include <gtkmm/fixed.h>
#include <gtkmm/socket.h>
#include <sigc++/connection.h>

#include <map>
#include <string>

namespace QelK {
class QelGeneralMM;
}

namespace dorovozez {

class PdfGUI : public Gtk::Fixed {
public:
    // Manual languages, in the order of their codes in PdfManual.h.
    enum PDF_LANG_ENUM {
        PDF_LANG_PL,
        PDF_LANG_RO,
        PDF_LANG_CS,
        PDF_LANG_HU,
        PDF_LANG_RU,
        PDF_LANG_NO,
        PDF_LANG_SV,
        PDF_LANG_NL,
        PDF_LANG_DE,
        PDF_LANG_FR,
        PDF_LANG_IT,
        PDF_LANG_ES,
        PDF_LANG_DA,
        PDF_LANG_EN,
        PDF_LANG_BG,
        PDF_LANG_ET,
        PDF_LANG_LT,
        PDF_LANG_FI,
        PDF_LANG_LV,
        PDF_LANG_PT,
    };

    static constexpr int embeddedWidth = 510;
    static constexpr int embeddedHeight = 712;
    // How often a freshly started reader is checked for its open pipe.
    static constexpr int readerPollMs = 100;

    // general: the toolkit context (not owned; may be null).
    // readerPollIntervalMs: that check's interval; tests pass a short one.
    explicit PdfGUI(QelK::QelGeneralMM* general, int readerPollIntervalMs = readerPollMs);
    virtual ~PdfGUI();
    PdfGUI(const PdfGUI&) = delete;
    PdfGUI& operator=(const PdfGUI&) = delete;

    // Reads the system language and shows its manual (setLanguage).
    void reloadManual();
    // Chooses the manual for the two-letter code and starts or commands
    // the reader; lang is informational.
    void setLanguage(PDF_LANG_ENUM lang, char* code);

    // Reads the reader's window id file into the window id; 0 when the file
    // could be opened, -1 otherwise.
    int getPdfId();
    // Embeds the reader window; true when the page now holds it.
    bool connectPdf();

    void plug_added();
    bool plug_removed();
    void show_event();
    void hide_event();

    // The reader window id, -1 while none is known.
    int readerWindowId() const { return xid; }
    // A reader this page started has not opened its pipe yet.
    bool waitingForReader() const { return readerPoll.connected(); }
    Gtk::Socket& readerSocket() { return socket; }

private:
    static void onReaderExited(GPid pid, gint status, gpointer self);

    void startReader(const std::string& pipe);
    bool awaitReader();

    int xid;
    Gtk::Socket socket;
    QelK::QelGeneralMM* general;
    int readerPollIntervalMs;

    // Readers this page started, each with the watch that reaps it.
    std::map<GPid, guint> readers;
    // The reader being waited for and the command it gets once it listens.
    GPid startingReader = 0;
    std::string pendingCommand;
    gint64 readerDeadline = 0;
    sigc::connection readerPoll;
    sigc::connection plugAdded;
    sigc::connection plugRemoved;
    sigc::connection shown;
    sigc::connection hidden;
};

} // namespace dorovozez
