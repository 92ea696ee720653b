#include "ReaderWindow.h"

namespace qopdf {

ReaderWindow::ReaderWindow(const std::string& name)
{
    set_title(name);
    set_default_size(defaultWidth, defaultHeight);
    add(view_);
}

bool ReaderWindow::on_delete_event(GdkEventAny*)
{
    // A plug gets a delete event when its embedder's window is destroyed.
    unembedded_.emit();
    return true;
}

} // namespace qopdf
