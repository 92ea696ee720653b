// The pages of one PDF, one below the other, each as wide as the view.
//
// Made for a touch screen without a keyboard: a finger dragged up or down
// moves the pages with it; a mouse wheel scrolls too. A thin bar at the
// right edge shows where in the document the view is. Pages are rendered
// with poppler when they come into view and a few are kept, so dragging
// stays smooth on a slow terminal. Without a document the view is empty.
#pragma once

#include <cairo.h>
#include <gtkmm/drawingarea.h>

#include <ctime>
#include <map>
#include <string>
#include <vector>

typedef struct _PopplerDocument PopplerDocument;

namespace qopdf {

class PdfView : public Gtk::DrawingArea {
public:
    PdfView();
    ~PdfView() override;
    PdfView(const PdfView&) = delete;
    PdfView& operator=(const PdfView&) = delete;

    // Shows the PDF at path from its first page. The same unchanged file
    // again keeps the position. On failure the view is empty and error
    // says why.
    bool open(const std::string& path, std::string& error);
    void close();

    int pageCount() const { return static_cast<int>(pages_.size()); }
    // Distance in pixels from the top of the first page to the top of the
    // view.
    double scrollOffset() const { return offset_; }

protected:
    bool on_expose_event(GdkEventExpose* event) override;
    bool on_button_press_event(GdkEventButton* event) override;
    bool on_button_release_event(GdkEventButton* event) override;
    bool on_motion_notify_event(GdkEventMotion* event) override;
    bool on_scroll_event(GdkEventScroll* event) override;
    void on_size_allocate(Gtk::Allocation& allocation) override;

private:
    struct Page {
        double width = 0; // points
        double height = 0; // points
        double top = 0; // pixels, at the current width
        int pixelHeight = 0;
    };

    void layoutPages();
    void scrollTo(double offset);
    double documentHeight() const;
    cairo_surface_t* renderedPage(int index, int firstVisible);
    void dropRendered();

    PopplerDocument* document_ = nullptr;
    std::string path_;
    time_t modified_ = 0;
    std::vector<Page> pages_;
    std::map<int, cairo_surface_t*> rendered_;
    int layoutWidth_ = 0;
    double offset_ = 0;

    bool dragging_ = false;
    double dragStartY_ = 0;
    double dragStartOffset_ = 0;
};

} // namespace qopdf
