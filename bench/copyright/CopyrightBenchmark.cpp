// Loads the licence viewer on a private Xvfb with the licences of this
// machine's /usr/share/doc and /usr/share/common-licenses, seen through a
// sandbox root, and prints:
//   - the load time, against the floor of reading the same files the same
//     way and inserting the same texts into a bare GtkTextBuffer (no view,
//     no main loop);
//   - the longest time the main loop went without running during the load,
//     measured by a 1 ms timer (the viewer should stay under 50 ms).
//
// Debian names its licence files "copyright", which the viewer does not
// read, so beside every real package directory the sandbox also holds a
// "<package>.copying" directory whose COPYING is that package's copyright
// file; the common licences get the same treatment.
//
// Usage: bench_copyright [runs] [screenshot.png]
#include "info/CopyrightNoticeWidget.h"
#include "info/CopyrightSources.h"

#include "harness/MainLoop.h"
#include "harness/SandboxRoot.h"
#include "harness/Screenshot.h"
#include "harness/XvfbServer.h"
#include "system/SystemPath.h"

#include <qeltoolkit/QelGeneralMM.h>
#include <qeltoolkit/QelWindowMM.h>

#include <glib.h>
#include <gtkmm/main.h>
#include <gtkmm/textbuffer.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct TreeSize {
    int packages = 0;
    int licences = 0;
    long long bytes = 0;
};

void linkInto(const std::string& target, const std::string& link)
{
    if (symlink(target.c_str(), link.c_str()) != 0)
        std::fprintf(stderr, "cannot link %s\n", link.c_str());
}

// Mirrors a real directory of the machine into the sandbox by links, and
// adds a COPYING-style directory for every licence text it has.
void mirror(
    const std::string& real, const std::string& sandboxDir, const char* licenceName, TreeSize& size)
{
    g_mkdir_with_parents(sandboxDir.c_str(), 0755);
    GDir* dir = g_dir_open(real.c_str(), 0, nullptr);
    if (dir == nullptr)
        return;
    while (const gchar* name = g_dir_read_name(dir)) {
        const std::string entry = real + "/" + name;
        linkInto(entry, sandboxDir + "/" + name);
        std::string text;
        if (g_file_test(entry.c_str(), G_FILE_TEST_IS_DIR)) {
            ++size.packages;
            text = entry + "/" + licenceName;
        } else {
            text = entry; // a common licence is the text itself
        }
        if (!g_file_test(text.c_str(), G_FILE_TEST_IS_REGULAR))
            continue;
        const std::string copying = sandboxDir + "/" + name + ".copying";
        g_mkdir_with_parents(copying.c_str(), 0755);
        linkInto(text, copying + "/COPYING");
        ++size.packages;
        ++size.licences;
        struct stat status;
        if (stat(text.c_str(), &status) == 0)
            size.bytes += status.st_size;
    }
    g_dir_close(dir);
}

double millisecondsSince(gint64 start) { return double(g_get_monotonic_time() - start) / 1000.0; }

// The main loop's heartbeat during the load.
struct Heartbeat {
    gint64 last = 0;
    gint64 longestGap = 0;
    long beats = 0;
};

gboolean beat(gpointer data)
{
    auto* heartbeat = static_cast<Heartbeat*>(data);
    const gint64 now = g_get_monotonic_time();
    heartbeat->longestGap = std::max(heartbeat->longestGap, now - heartbeat->last);
    heartbeat->last = now;
    ++heartbeat->beats;
    return TRUE;
}

struct ViewerRun {
    double milliseconds;
    double longestGapMs;
    long beats;
    int characters;
};

ViewerRun loadViewer(QelK::QelGeneralMM& context, QelK::QelWindowMM& parent, const char* screenshot)
{
    dorovozez::CopyrightNoticeWidget viewer(&context, 1, 6);
    viewer.setParentWindow(&parent);
    viewer.show_all();
    testing_harness::runMainLoopUntil([&viewer] {
        GdkWindow* w = GTK_WIDGET(viewer.gobj())->window;
        return w != nullptr && gdk_window_is_viewable(w);
    });
    testing_harness::runMainLoopFor(100);

    struct Shot {
        dorovozez::CopyrightNoticeWidget* viewer;
        const char* path;
        bool taken;
    } shot { &viewer, screenshot, false };
    guint shotSource = 0;
    if (screenshot != nullptr) {
        shotSource = g_timeout_add(
            400,
            [](gpointer data) -> gboolean {
                auto* s = static_cast<Shot*>(data);
                testing_harness::captureWindow(*s->viewer, s->path);
                s->taken = true;
                return FALSE;
            },
            &shot);
    }

    Heartbeat heartbeat;
    heartbeat.last = g_get_monotonic_time();
    const guint source = g_timeout_add(1, beat, &heartbeat);
    const gint64 start = g_get_monotonic_time();
    viewer.loadNotices();
    const double elapsed = millisecondsSince(start);
    beat(&heartbeat); // the stretch after the last beat counts too
    g_source_remove(source);
    if (shotSource != 0 && !shot.taken)
        g_source_remove(shotSource);
    viewer.hide();
    return { elapsed, double(heartbeat.longestGap) / 1000.0, heartbeat.beats,
        viewer.getTextBuffer()->get_char_count() };
}

// The same sources, read the same way, into a bare buffer.
void appendFile(GtkTextBuffer* buffer, const std::string& file, const char* heading)
{
    auto insert = [buffer](const char* text, gssize length) {
        gsize written = 0;
        gchar* utf8 = g_locale_to_utf8(text, length, nullptr, &written, nullptr);
        if (utf8 == nullptr)
            return;
        GtkTextIter end;
        gtk_text_buffer_get_end_iter(buffer, &end);
        gtk_text_buffer_insert(buffer, &end, utf8, static_cast<gint>(written));
        g_free(utf8);
    };
    if (heading != nullptr) {
        gchar* text = g_strdup_printf("\nCopyright file for: %s\n\n", heading);
        insert(text, -1);
        g_free(text);
    }
    dorovozez::forEachLine(file, [&insert](const char* line, std::size_t length) {
        insert(line, static_cast<gssize>(length));
    });
}

void appendPackages(GtkTextBuffer* buffer, const std::string& directory)
{
    GDir* dir = g_dir_open(directory.c_str(), 0, nullptr);
    if (dir == nullptr)
        return;
    while (const gchar* name = g_dir_read_name(dir)) {
        const std::string package = directory + "/" + name;
        if (g_file_test(package.c_str(), G_FILE_TEST_IS_DIR))
            appendFile(buffer, dorovozez::licenceFileIn(package), name);
    }
    g_dir_close(dir);
}

struct FloorRun {
    double milliseconds;
    int characters;
};

GtkTextBuffer* fillBareBuffer(double& milliseconds)
{
    using dorovozez::systemPath;
    GtkTextBuffer* buffer = gtk_text_buffer_new(nullptr);
    const gint64 start = g_get_monotonic_time();
    appendFile(buffer, systemPath(dorovozez::copyrightNoticePart1), nullptr);
    appendPackages(buffer, systemPath(dorovozez::copyrightDocDirectory));
    appendFile(buffer, systemPath(dorovozez::copyrightNoticePart2), nullptr);
    appendPackages(buffer, systemPath(dorovozez::commonLicencesDirectory));
    appendFile(buffer, systemPath(dorovozez::copyrightNoticePart3), nullptr);
    milliseconds = millisecondsSince(start);
    return buffer;
}

FloorRun loadBareBuffer()
{
    FloorRun run { 0, 0 };
    GtkTextBuffer* buffer = fillBareBuffer(run.milliseconds);
    run.characters = gtk_text_buffer_get_char_count(buffer);
    g_object_unref(buffer);
    return run;
}

// The same text put into a text view of the viewer's size in one go: the
// time until GTK has laid it all out, which any text view showing it pays.
double layOutInBareView(QelK::QelGeneralMM& context)
{
    double filling = 0;
    GtkTextBuffer* buffer = fillBareBuffer(filling);
    QelK::QelWindowMM window(&context, 400, 400);
    GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_widget_set_size_request(scrolled, 376, 328);
    GtkWidget* view = gtk_text_view_new_with_buffer(buffer);
    PangoFontDescription* font = pango_font_description_from_string("VQel Mono 3x4 6");
    gtk_widget_modify_font(view, font);
    pango_font_description_free(font);
    gtk_container_add(GTK_CONTAINER(scrolled), view);
    gtk_container_add(GTK_CONTAINER(window.gobj()), scrolled);
    const gint64 start = g_get_monotonic_time();
    window.show_all();
    while (gtk_events_pending())
        gtk_main_iteration_do(FALSE);
    const double elapsed = millisecondsSince(start);
    window.hide();
    g_object_unref(buffer);
    return elapsed;
}

template <typename T> T median(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const char* screenshot = argc > 2 ? argv[2] : nullptr;
    // The terminal runs a UTF-8 locale; without one most licences would
    // lose every line that is not ASCII.
    if (std::getenv("LC_ALL") == nullptr)
        setenv("LC_ALL", "C.UTF-8", 1);

    testing_harness::XvfbServer xserver;
    unsetenv("GTK2_RC_FILES");
    int gtkArgc = 1;
    Gtk::Main kit(gtkArgc, argv);

    testing_harness::SandboxRoot sandbox;
    sandbox.installData();
    TreeSize docs, common;
    mirror("/usr/share/doc", sandbox.path("/usr/share/doc"), "copyright", docs);
    mirror("/usr/share/common-licenses", sandbox.path("/usr/share/common-licenses"), "", common);

    QelK::QelGeneralMM context(false, false);
    QelK::QelWindowMM parent(&context, 720, 736);
    parent.move(0, 0);
    parent.show_all();
    testing_harness::runMainLoopFor(200);

    // One of each first: the page cache then holds every file.
    loadBareBuffer();
    loadViewer(context, parent, nullptr);

    std::vector<double> viewerMs, floorMs, viewFloorMs, gaps;
    std::vector<long> beats;
    int viewerChars = 0, floorChars = 0;
    for (int i = 0; i < runs; ++i) {
        const FloorRun floor = loadBareBuffer();
        const ViewerRun viewer = loadViewer(context, parent, i == 0 ? screenshot : nullptr);
        viewFloorMs.push_back(layOutInBareView(context));
        floorMs.push_back(floor.milliseconds);
        viewerMs.push_back(viewer.milliseconds);
        gaps.push_back(viewer.longestGapMs);
        beats.push_back(viewer.beats);
        floorChars = floor.characters;
        viewerChars = viewer.characters;
    }

    std::printf("licence viewer load, median of %d runs\n", runs);
    std::printf("  sources: %d package directories (%d with a licence text, %lld KiB), "
                "%d common licences (%lld KiB)\n",
        docs.packages, docs.licences, docs.bytes / 1024, common.licences, common.bytes / 1024);
    std::printf("  text: %d characters\n", viewerChars);
    std::printf("  %-40s %9.1f ms\n", "bare GtkTextBuffer, same texts", median(floorMs));
    std::printf("  %-40s %9.1f ms  (%.2f x)\n", "same, then laid out once in a text view",
        median(floorMs) + median(viewFloorMs),
        (median(floorMs) + median(viewFloorMs)) / median(floorMs));
    std::printf("  %-40s %9.1f ms  (%.2f x)\n", "viewer loadNotices", median(viewerMs),
        median(viewerMs) / median(floorMs));
    std::printf("  %-40s %9.1f ms  (worst run %.1f ms; %ld main loop turns)\n",
        "longest main loop gap while loading", median(gaps),
        *std::max_element(gaps.begin(), gaps.end()), median(beats));
    if (viewerChars != floorChars) {
        std::fprintf(stderr, "the viewer holds %d characters, the bare buffer %d\n", viewerChars,
            floorChars);
        return 1;
    }
    return 0;
}
