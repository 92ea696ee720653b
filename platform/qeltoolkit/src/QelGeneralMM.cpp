/*
 * Shared toolkit context. It keeps a per-path cache of loaded XPM pixmaps, released on
 * destruction, and provides double buffering: a filled backing pixmap, images drawn onto it, and a
 * copy to the widget's window on expose. It also offers an indented debug printer and the key
 * click. The gtkmm overloads only unwrap through native, which passes null through. The
 * buffer-drawing overloads without a mask pass null for it.
 */
#include "qeltoolkit/QelGeneralMM.h"

#include "PixmapDrawing.h"
#include "XpmImage.h"

#include <gtkmm/button.h>
#include <gtkmm/widget.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace QelK {
namespace {

GtkWidget* native(Gtk::Widget* widget) { return widget != nullptr ? widget->gobj() : nullptr; }

} // namespace

QelGeneralMM::QelGeneralMM(bool debug, bool)
    : debug_(debug)
{
}

QelGeneralMM::~QelGeneralMM()
{
    // Each cache entry owns one reference to its pixmap and, when present, one to its mask.
    for (auto& entry : pixmaps_) {
        g_object_unref(entry.second.pixmap);
        if (entry.second.mask != nullptr)
            g_object_unref(entry.second.mask);
    }
}

GdkPixmap* QelGeneralMM::create_pixmap(const std::string& path, GdkBitmap** mask)
{
    // The mask out-parameter is cleared first, so every failure path leaves it null.
    if (mask != nullptr)
        *mask = nullptr;
    if (path.empty())
        return nullptr;

    // A repeated path returns the same cached pixmap and mask without adding a reference, so the
    // caller must not unref them. Failed loads are not cached and are retried on the next call.
    auto found = pixmaps_.find(path);
    if (found == pixmaps_.end()) {
        // GDK tells nothing on stdout or stderr for a missing or broken file;
        // the caller decides what the operator's log shows.
        if (!g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR))
            return nullptr;
        GdkBitmap* loadedMask = nullptr;
        GdkPixmap* pixmap = loadXpmPixmap(path, gdk_colormap_get_system(), &loadedMask);
        if (pixmap == nullptr)
            return nullptr;
        found = pixmaps_.emplace(path, CachedPixmap { pixmap, loadedMask }).first;
    }
    if (mask != nullptr)
        *mask = found->second.mask;
    return found->second.pixmap;
}

bool QelGeneralMM::createBuffer(
    Gtk::Widget* widget, GdkEventConfigure* event, GdkPixmap** buffer, int fillColor)
{
    return createBuffer(native(widget), event, buffer, fillColor);
}

bool QelGeneralMM::createBuffer(
    GtkWidget* widget, GdkEventConfigure* event, GdkPixmap** buffer, int fillColor)
{
    if (widget == nullptr || buffer == nullptr)
        return false;

    int width = 0, height = 0;
    // A configure event's size is preferred; without an event, the widget's current allocation is
    // used.
    if (event != nullptr) {
        width = event->width;
        height = event->height;
    } else {
        width = widget->allocation.width;
        height = widget->allocation.height;
    }
    // A zero-sized pixmap cannot exist; an area not yet laid out still gets
    // a buffer that later configure events replace.
    width = std::max(width, 1);
    height = std::max(height, 1);

    // The new pixmap takes its depth from a drawable. Before the widget has a window, the default
    // root window serves.
    GdkDrawable* templateDrawable = gtk_widget_get_window(widget);
    if (templateDrawable == nullptr)
        templateDrawable = gdk_get_default_root_window();
    GdkPixmap* fresh = gdk_pixmap_new(templateDrawable, width, height, -1);
    if (fresh == nullptr)
        return false;
    fillRectangle(fresh, fillColor, 0, 0, width, height);

    // The old buffer is released only once the new one exists. A failed allocation therefore
    // returns false and leaves the old buffer in place.
    if (*buffer != nullptr)
        g_object_unref(*buffer);
    *buffer = fresh;
    return true;
}

bool QelGeneralMM::draw_pixmap_on_buffer(
    Gtk::Widget* widget, GdkPixmap* buffer, GdkPixmap* pixmap, int x, int y, int width, int height)
{
    return draw_pixmap_on_buffer(native(widget), buffer, pixmap, nullptr, x, y, width, height);
}

bool QelGeneralMM::draw_pixmap_on_buffer(Gtk::Widget* widget, GdkPixmap* buffer, GdkPixmap* pixmap,
    GdkBitmap* mask, int x, int y, int width, int height)
{
    return draw_pixmap_on_buffer(native(widget), buffer, pixmap, mask, x, y, width, height);
}

bool QelGeneralMM::draw_pixmap_on_buffer(
    GtkWidget* widget, GdkPixmap* buffer, GdkPixmap* pixmap, int x, int y, int width, int height)
{
    return draw_pixmap_on_buffer(widget, buffer, pixmap, nullptr, x, y, width, height);
}

bool QelGeneralMM::draw_pixmap_on_buffer(GtkWidget*, GdkPixmap* buffer, GdkPixmap* pixmap,
    GdkBitmap* mask, int x, int y, int width, int height)
{
    if (buffer == nullptr || pixmap == nullptr)
        return false;
    int imageWidth = 0, imageHeight = 0;
    drawableSize(pixmap, imageWidth, imageHeight);
    // A negative width or height means the whole image extent, e.g. width -1 on a 64-wide image
    // copies all 64 columns.
    if (width < 0)
        width = imageWidth;
    if (height < 0)
        height = imageHeight;
    // The clip is the destination rectangle itself, so a width or height smaller than the image
    // crops it at the right or bottom.
    const GdkRectangle clip { x, y, width, height };
    drawPixmapClipped(buffer, pixmap, mask, x, y, clip);
    return true;
}

bool QelGeneralMM::expose(GdkEventExpose* event, Gtk::Widget* widget, GdkPixmap* buffer)
{
    return expose(event, native(widget), buffer);
}

bool QelGeneralMM::expose(GdkEventExpose* event, GtkWidget* widget, GdkPixmap* buffer)
{
    if (event == nullptr || widget == nullptr || buffer == nullptr)
        return false;
    GdkWindow* window = gtk_widget_get_window(widget);
    if (window == nullptr)
        return false;
    // The buffer lies at the widget's origin, which for a widget without a
    // window of its own is its allocation within the parent's window.
    int originX = 0, originY = 0;
    if (!gtk_widget_get_has_window(widget)) {
        originX = widget->allocation.x;
        originY = widget->allocation.y;
    }
    // Only event->area is copied, so each expose repaints just the damaged part from the buffer.
    drawPixmapClipped(window, buffer, nullptr, originX, originY, event->area);
    return true;
}

void QelGeneralMM::printDebugDummy(int level, const char* format, ...)
{
    if (!debug_ || format == nullptr)
        return;
    // Depth drops before printing for level -1 and rises after printing for level 1. An opening
    // line and its closing line therefore share one indentation.
    if (level == -1 && depth_ > 0)
        --depth_;

    va_list args;
    va_start(args, format);
    gchar* text = g_strdup_vprintf(format, args);
    va_end(args);

    // Two spaces per level, e.g. depth 3 gives six spaces.
    const std::string indent(static_cast<size_t>(depth_) * 2, ' ');
    const size_t length = std::char_traits<char>::length(text);
    // A newline is added only when the message lacks one, so each call ends its output with
    // exactly one line break.
    const bool hasNewline = length > 0 && text[length - 1] == '\n';
    std::printf("%s%s%s", indent.c_str(), text, hasNewline ? "" : "\n");
    std::fflush(stdout);
    g_free(text);

    if (level == 1)
        ++depth_;
}

void QelGeneralMM::keyClick()
{
    // The click is produced by clicking a registered button; with none registered, nothing
    // happens.
    if (soundButton_ != nullptr)
        soundButton_->clicked();
}

} // namespace QelK
