/*
 * Displays a PopplerDocument as a vertical strip of pages scaled to the widget width. open reads
 * the page sizes in points, and layoutPages turns them into pixel tops and heights at the current
 * width. The expose handler paints only the visible pages, drawing them from a small cache of
 * rendered surfaces that renderedPage fills and trims, and then adds a position bar. Drag, wheel
 * and resize all move the view through scrollTo, which keeps offset_ within the document. A width
 * change rebuilds the layout and throws away the cache, because every cached surface is exactly
 * layoutWidth_ wide.
 */
#include "PdfView.h"

#include <gdk/gdk.h>
#include <poppler.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace qopdf {
namespace {

constexpr int pageGap = 8;
// Enough rendered pages for the view and its neighbours on both sides.
constexpr size_t keptPages = 6;
constexpr double wheelStep = 60;
constexpr int barWidth = 4;
constexpr int barMargin = 2;
constexpr double minBarLength = 24;

} // namespace

PdfView::PdfView()
{
    // Without these masks the widget receives no presses, drags or wheel events.
    add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::BUTTON1_MOTION_MASK
        | Gdk::SCROLL_MASK);
}

PdfView::~PdfView()
{
    // Cached surfaces are freed before the document they were rendered from.
    dropRendered();
    if (document_ != nullptr)
        g_object_unref(document_);
}

bool PdfView::open(const std::string& path, std::string& error)
{
    struct stat status { };
    // A file that cannot be stat'ed also empties the view, so a stale manual does not stay on
    // screen.
    if (stat(path.c_str(), &status) != 0) {
        error = path + ": " + std::strerror(errno);
        close();
        return false;
    }
    // The tab asks again every time it is opened: keep the operator's place.
    if (document_ != nullptr && path == path_ && status.st_mtime == modified_)
        return true;

    GError* failure = nullptr;
    // g_filename_to_uri needs an absolute path; a relative one fails here and takes the error
    // branch.
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, &failure);
    PopplerDocument* document
        = uri != nullptr ? poppler_document_new_from_file(uri, nullptr, &failure) : nullptr;
    g_free(uri);
    if (document == nullptr) {
        error = path + ": " + (failure != nullptr ? failure->message : "cannot be read");
        if (failure != nullptr)
            g_error_free(failure);
        close();
        return false;
    }

    // Closing resets offset_ to 0, which is why a newly loaded document starts at its first page.
    close();
    document_ = document;
    path_ = path;
    modified_ = status.st_mtime;
    const int count = poppler_document_get_n_pages(document_);
    pages_.resize(static_cast<size_t>(std::max(0, count)));
    for (int i = 0; i < count; ++i) {
        PopplerPage* page = poppler_document_get_page(document_, i);
        // A page that cannot be fetched keeps size 0×0; layoutPages then gives it a scale of 1 and
        // a pixelHeight of 1.
        if (page != nullptr) {
            poppler_page_get_size(page, &pages_[static_cast<size_t>(i)].width,
                &pages_[static_cast<size_t>(i)].height);
            g_object_unref(page);
        }
    }
    // Before the widget has a real width, layoutPages does nothing, and on_size_allocate lays the
    // pages out later.
    layoutPages();
    queue_draw();
    return true;
}

void PdfView::close()
{
    dropRendered();
    if (document_ != nullptr)
        g_object_unref(document_);
    document_ = nullptr;
    pages_.clear();
    path_.clear();
    modified_ = 0;
    offset_ = 0;
    queue_draw();
}

void PdfView::layoutPages()
{
    const int width = get_allocation().get_width();
    // A width of 1 or less means there is no allocation yet.
    if (width <= 1)
        return;
    if (width != layoutWidth_)
        dropRendered();
    layoutWidth_ = width;
    double top = 0;
    for (Page& page : pages_) {
        // For a 595×842-point page at width 480, scale is about 0.807, pixelHeight is ceil(679.3)
        // = 680, and the next page's top is 680 + 8 = 688.
        const double scale = page.width > 0 ? width / page.width : 1.0;
        page.top = top;
        page.pixelHeight = std::max(1, static_cast<int>(std::ceil(page.height * scale)));
        top += page.pixelHeight + pageGap;
    }
}

double PdfView::documentHeight() const
{
    if (pages_.empty())
        return 0;
    // The height ends at the last page's bottom edge, with no trailing gap.
    return pages_.back().top + pages_.back().pixelHeight;
}

void PdfView::scrollTo(double offset)
{
    // With a document 2000 px tall in a 672 px view, the offset is limited to 0..1328. A shorter
    // document pins it to 0.
    const double limit = std::max(0.0, documentHeight() - get_allocation().get_height());
    offset = std::clamp(offset, 0.0, limit);
    if (offset != offset_) {
        offset_ = offset;
        queue_draw();
    }
}

void PdfView::dropRendered()
{
    for (auto& entry : rendered_)
        cairo_surface_destroy(entry.second);
    rendered_.clear();
}

cairo_surface_t* PdfView::renderedPage(int index, int firstVisible)
{
    auto found = rendered_.find(index);
    if (found != rendered_.end())
        return found->second;

    const Page& page = pages_[static_cast<size_t>(index)];
    cairo_surface_t* surface
        = cairo_image_surface_create(CAIRO_FORMAT_RGB24, layoutWidth_, page.pixelHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    if (page.width > 0)
        cairo_scale(cr, layoutWidth_ / page.width, layoutWidth_ / page.width);
    if (PopplerPage* poppler = poppler_document_get_page(document_, index)) {
        poppler_page_render(poppler, cr);
        g_object_unref(poppler);
    }
    cairo_destroy(cr);
    rendered_[index] = surface;

    // Forget the pages farthest from the view.
    while (rendered_.size() > keptPages) {
        // Ties keep the lowest index, because only a strictly greater distance replaces it.
        auto farthest = rendered_.begin();
        for (auto it = rendered_.begin(); it != rendered_.end(); ++it) {
            if (std::abs(it->first - firstVisible) > std::abs(farthest->first - firstVisible))
                farthest = it;
        }
        // If the page just rendered is itself the farthest, eviction stops so the returned surface
        // stays valid; the cache may then hold more than keptPages.
        if (farthest->first == index)
            break;
        cairo_surface_destroy(farthest->second);
        rendered_.erase(farthest);
    }
    return surface;
}

bool PdfView::on_expose_event(GdkEventExpose* event)
{
    Glib::RefPtr<Gdk::Window> window = get_window();
    if (!window)
        return false;
    const int width = get_allocation().get_width();
    const int height = get_allocation().get_height();
    if (width != layoutWidth_)
        layoutPages();

    cairo_t* cr = gdk_cairo_create(window->gobj());
    gdk_cairo_region(cr, event->region);
    cairo_clip(cr);
    cairo_set_source_rgb(cr, 0.23, 0.23, 0.23);
    cairo_paint(cr);

    int firstVisible = -1;
    for (size_t i = 0; i < pages_.size(); ++i) {
        const Page& page = pages_[i];
        // Pages lying fully above or below the visible band [offset_, offset_ + height) are
        // neither rendered nor painted.
        if (page.top + page.pixelHeight <= offset_ || page.top >= offset_ + height)
            continue;
        if (firstVisible < 0)
            firstVisible = static_cast<int>(i);
        cairo_surface_t* surface = renderedPage(static_cast<int>(i), firstVisible);
        // Rounding keeps page edges on whole pixels.
        cairo_set_source_surface(cr, surface, 0, std::round(page.top - offset_));
        cairo_paint(cr);
    }

    const double total = documentHeight();
    if (total > height) {
        // With height 672 and total 2000, length is about 225.8. At the maximum offset of 1328,
        // position is 446.2, so the bar ends at 672.
        const double length = std::max(minBarLength, height * height / total);
        const double position = offset_ / (total - height) * (height - length);
        cairo_set_source_rgba(cr, 0.91, 0.64, 0.09, 0.85);
        cairo_rectangle(cr, width - barWidth - barMargin, position, barWidth, length);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    return true;
}

bool PdfView::on_button_press_event(GdkEventButton* event)
{
    if (event->button != 1)
        return false;
    dragging_ = true;
    // Root coordinates are used, so the drag is measured in screen pixels from the press.
    dragStartY_ = event->y_root;
    dragStartOffset_ = offset_;
    return true;
}

bool PdfView::on_button_release_event(GdkEventButton* event)
{
    if (event->button != 1)
        return false;
    dragging_ = false;
    return true;
}

bool PdfView::on_motion_notify_event(GdkEventMotion* event)
{
    if (!dragging_)
        return false;
    // The pages follow the finger.
    scrollTo(dragStartOffset_ - (event->y_root - dragStartY_));
    return true;
}

bool PdfView::on_scroll_event(GdkEventScroll* event)
{
    if (event->direction == GDK_SCROLL_UP)
        scrollTo(offset_ - wheelStep);
    else if (event->direction == GDK_SCROLL_DOWN)
        scrollTo(offset_ + wheelStep);
    // Other scroll directions are consumed without moving.
    return true;
}

void PdfView::on_size_allocate(Gtk::Allocation& allocation)
{
    // The base class runs first so that get_allocation already reports the new size.
    Gtk::DrawingArea::on_size_allocate(allocation);
    if (allocation.get_width() != layoutWidth_)
        layoutPages();
    // Re-clamping keeps the offset valid when the view grows or the layout becomes shorter.
    scrollTo(offset_);
}

} // namespace qopdf
