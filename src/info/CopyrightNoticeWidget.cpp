#include "info/CopyrightNoticeWidget.h"

#include "info/CopyrightSources.h"
#include "info/InfoEventPass.h"
#include "system/SystemPath.h"
#include "widgets/MethodTrace.h"

#include <pangomm/fontdescription.h>

namespace dorovozez {
namespace {

// The main loop gets a pass after at most this much loading time or this
// much new text, so that no tap or redraw waits noticeably: the view lays
// out what came in during the pass, and that work grows with the text.
constexpr gint64 passIntervalUs = 10 * 1000;
constexpr std::size_t passBytes = 16 * 1024;
// A pass handles what is pending but never keeps the load from going on
// for longer than this.
constexpr int passBudgetMs = 100;

} // namespace

CopyrightNoticeWidget::CopyrightNoticeWidget(
    QelK::QelGeneralMM* general, int copyrightEnabled, int textSize)
    : QelK::QelWindowMM(general, 400, 400)
    , okButton(general, 48)
    , textBuffer(textView.get_buffer())
    , general(general)
{
    MethodTrace trace(general, "CopyrightNoticeWidget::CopyrightNoticeWidget");
    if (copyrightEnabled == 0)
        return;

    set_title("dorovozez_numpad");
    set_modal(true);

    add(fixed);
    okButton.set_image(systemPath("/usr/share/dorovozez/pixmaps/ok.xpm"));
    fixed.put(okButton, 328, 328);
    scrolledWindow.set_size_request(376, 328);
    scrolledWindow.add(textView);
    fixed.put(scrolledWindow, 0, 0);

    okButton.signal_clicked().connect(sigc::mem_fun(*this, &CopyrightNoticeWidget::btn_clicked));

    gchar* font = g_strdup_printf("VQel Mono 3x4 %d", textSize);
    textView.modify_font(Pango::FontDescription(font));
    g_free(font);
    // A viewer: the notices are read, not edited.
    textView.set_editable(false);
    textView.set_cursor_visible(false);

    setPosition();
}

CopyrightNoticeWidget::~CopyrightNoticeWidget()
{
    MethodTrace trace(general, "CopyrightNoticeWidget::~CopyrightNoticeWidget");
}

void CopyrightNoticeWidget::setParentWindow(Gtk::Window* parent)
{
    MethodTrace trace(general, "CopyrightNoticeWidget::setParentWindow(Gtk::Window* parent)");
    parentWindow = parent;
    if (parentWindow != nullptr)
        set_transient_for(*parentWindow);
    set_keep_above(true);
    setPosition();
}

void CopyrightNoticeWidget::setPosition()
{
    MethodTrace trace(general, "CopyrightNoticeWidget::setPosition");
    if (parentWindow == nullptr)
        return;
    int parentX = 0, parentY = 0, parentWidth = 0, parentHeight = 0;
    parentWindow->get_position(parentX, parentY);
    parentWindow->get_size(parentWidth, parentHeight);
    int width = 0, height = 0;
    get_size(width, height);
    move(parentX + (parentWidth - width) / 2, parentY + (parentHeight - height) / 2 + 200);
}

void CopyrightNoticeWidget::btn_clicked(QelK::QelButtonMM2* btn)
{
    MethodTrace trace(general, "CopyrightNoticeWidget::btn_clicked(QelK::QelButtonMM2* btn)");
    if (btn == &okButton)
        hide();
}

void CopyrightNoticeWidget::insertText(const char* buffer)
{
    if (buffer != nullptr)
        insertLocaleText(buffer, -1);
}

void CopyrightNoticeWidget::insertLocaleText(const char* text, gssize length)
{
    gsize written = 0;
    gchar* utf8 = g_locale_to_utf8(text, length, nullptr, &written, nullptr);
    if (utf8 == nullptr)
        return;
    appendUtf8(utf8, written);
    g_free(utf8);
}

void CopyrightNoticeWidget::appendUtf8(const char* text, std::size_t length)
{
    // At the end, not at the cursor: a tap into the text moves the cursor.
    textBuffer->insert(textBuffer->end(), text, text + length);
    bytesSincePass += length;
    passEventsWhenDue();
}

void CopyrightNoticeWidget::passEventsWhenDue()
{
    if (bytesSincePass < passBytes && g_get_monotonic_time() - lastPass < passIntervalUs)
        return;
    passPendingEvents(passBudgetMs);
    lastPass = g_get_monotonic_time();
    bytesSincePass = 0;
}

void CopyrightNoticeWidget::copyFileToTextBuf(const char* file, const char* _additional)
{
    if (_additional != nullptr) {
        gchar* heading = g_strdup_printf("\nCopyright file for: %s\n\n", _additional);
        insertText(heading);
        g_free(heading);
    }
    if (file == nullptr)
        return;
    // Whole lines, however long: converting a line cut in two pieces could
    // split a character and lose both halves. Converted lines go in by the
    // batch, as each insertion costs the view far more than its bytes do.
    std::string batch;
    forEachLine(file, [this, &batch](const char* line, std::size_t length) {
        gsize written = 0;
        gchar* utf8
            = g_locale_to_utf8(line, static_cast<gssize>(length), nullptr, &written, nullptr);
        if (utf8 == nullptr)
            return;
        batch.append(utf8, written);
        g_free(utf8);
        if (batch.size() >= passBytes) {
            appendUtf8(batch.data(), batch.size());
            batch.clear();
        }
    });
    if (!batch.empty())
        appendUtf8(batch.data(), batch.size());
}

void CopyrightNoticeWidget::insertConfigurableText(const char* file)
{
    MethodTrace trace(general, "CopyrightNoticeWidget::insertConfigurableText(char* file)");
    if (file != nullptr)
        copyFileToTextBuf(file, nullptr);
}

void CopyrightNoticeWidget::insertCommonText(const char* commonDir)
{
    MethodTrace trace(general, "CopyrightNoticeWidget::insertCommonText(char* commonDir)");
    if (commonDir == nullptr)
        return;
    GDir* dir = g_dir_open(commonDir, 0, nullptr);
    if (dir == nullptr)
        return;
    // In the order the directory gives its entries; "." and ".." never come.
    while (const gchar* name = g_dir_read_name(dir)) {
        const std::string package = std::string(commonDir) + "/" + name;
        if (!g_file_test(package.c_str(), G_FILE_TEST_IS_DIR))
            continue;
        copyFileToTextBuf(licenceFileIn(package).c_str(), name);
    }
    g_dir_close(dir);
}

void CopyrightNoticeWidget::loadNotices()
{
    MethodTrace trace(general, "CopyrightNoticeWidget::loadNotices");
    // The passes of the main loop could bring a second request in.
    if (loading)
        return;
    loading = true;
    insertConfigurableText(systemPath(copyrightNoticePart1).c_str());
    insertCommonText(systemPath(copyrightDocDirectory).c_str());
    insertConfigurableText(systemPath(copyrightNoticePart2).c_str());
    insertCommonText(systemPath(commonLicencesDirectory).c_str());
    insertConfigurableText(systemPath(copyrightNoticePart3).c_str());
    loading = false;
    // Whatever came last is shown before the caller goes on.
    passPendingEvents(passBudgetMs);
    lastPass = g_get_monotonic_time();
    bytesSincePass = 0;
}

} // namespace dorovozez
