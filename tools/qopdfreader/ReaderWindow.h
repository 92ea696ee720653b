// The reader's window: an XEmbed plug holding the page view.
//
// The plug is never shown on the screen by itself; it appears only inside
// the window that embeds it by its id. When that embedder goes away the
// reader has nobody to show the manual to, and the window reports it
// (signal_unembedded) instead of closing by itself.
#pragma once

#include "PdfView.h"

#include <gtkmm/plug.h>

#include <string>

namespace qopdf {

class ReaderWindow : public Gtk::Plug {
public:
    static constexpr int defaultWidth = 510;
    static constexpr int defaultHeight = 712;

    explicit ReaderWindow(const std::string& name);

    PdfView& view() { return view_; }
    sigc::signal<void>& signal_unembedded() { return unembedded_; }

protected:
    bool on_delete_event(GdkEventAny* event) override;

private:
    PdfView view_;
    sigc::signal<void> unembedded_;
};

} // namespace qopdf
