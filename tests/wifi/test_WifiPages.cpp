// The WiFi pages on their own under a private X server: the rules of the
// add page and the connect page with real presses on the on-screen
// keyboard, the message box's layouts, the WiFi log's size limit and the
// controller's waits on the terminal.
#include "harness/MainLoop.h"
#include "harness/SandboxRoot.h"
#include "harness/XInput.h"
#include "wifi/CM_ConnMan.h"
#include "wifi/CMessageBox.h"
#include "wifi/CNetworkAddPage.h"
#include "wifi/CNetworkConnectPage.h"
#include "wifi/WifiLog.h"

#include <easylogging++.h>
#include <gtest/gtest.h>
#include <gtkmm/accellabel.h>
#include <gtkmm/window.h>
#include <qeltoolkit/QelGeneralMM.h>
#include <qeltoolkit/QelKbEntryMM.h>
#include <qeltoolkit/QelKeyboardMM.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>

using QelK::QelKeyboardMM;
using testing_harness::clickWidget;
using testing_harness::runMainLoopFor;
using testing_harness::runMainLoopUntil;

namespace {

// One page of the WiFi tab in a window of its own.
template <typename Page> class PageInWindow : public testing::Test {
protected:
    // Data is installed before the page is built, and any keyboard left from an earlier test is
    // destroyed, so keyboard() finds the one this test opens.
    void SetUp() override
    {
        sandbox.installData();
        QelKeyboardMM::destroy_instance();
        page = std::make_unique<Page>(&context);
        window.set_size_request(640, 700);
        window.modify_bg(Gtk::STATE_NORMAL, Gdk::Color("black"));
        window.add(*page);
        window.move(0, 0);
        window.show_all();
        // Runs the loop until the window is mapped, then 100 ms more, so clicks land on widgets
        // that are already laid out.
        ASSERT_TRUE(runMainLoopUntil([this] { return window.is_mapped(); }, 5000));
        runMainLoopFor(100);
    }

    void TearDown() override
    {
        // The page is taken out of the window before it is destroyed, and the keyboard instance
        // goes last so none carries into the next test.
        window.remove();
        page.reset();
        QelKeyboardMM::destroy_instance();
    }

    QelKeyboardMM& keyboard()
    {
        // Fetches the keyboard that a tap on an entry opened, then waits up to 3 s for it to be
        // mapped so that presses reach a visible keyboard.
        QelKeyboardMM* shown = QelKeyboardMM::instance(nullptr, false);
        EXPECT_NE(shown, nullptr);
        EXPECT_TRUE(
            runMainLoopUntil([shown] { return shown != nullptr && shown->is_mapped(); }, 3000));
        return *shown;
    }

    // Presses the text's keys on the open keyboard; a key that is off is
    // pressed all the same, as a finger would.
    void press(const std::string& text)
    {
        QelKeyboardMM& shown = keyboard();
        // Shift is pressed only when the character's shift need differs from the keyboard's
        // current state.
        for (char c : text) {
            bool needsShift = false;
            QelK::QelButtonMM2* key = shown.get_key_for(c, &needsShift);
            ASSERT_NE(key, nullptr) << c;
            if (needsShift != shown.get_shift())
                clickWidget(shown.get_special_key(QelKeyboardMM::KeyShift));
            clickWidget(*key);
        }
    }

    // Tests read entry values only after this OK press.
    void confirm() { clickWidget(keyboard().get_special_key(QelKeyboardMM::KeyOk)); }

    // With empty text no key is pressed; the entry is only opened and confirmed.
    void typeInto(QelK::QelKbEntryMM& entry, const std::string& text)
    {
        clickWidget(entry);
        press(text);
        confirm();
    }

    testing_harness::SandboxRoot sandbox;
    QelK::QelGeneralMM context { false, false };
    Gtk::Window window;
    std::unique_ptr<Page> page;
};

class AddPage : public PageInWindow<dorovozez::CNetworkAddPage> {
protected:
    // Opens the security list with a tap and taps the entry.
    void chooseSecurity(const std::string& choice)
    {
        Gtk::ComboBoxText& combo = page->securityChoice();
        clickWidget(combo);
        // The list pops up as a menu in a pop-up window of its own.
        GtkWidget* menu = nullptr;
        runMainLoopUntil(
            [&menu] {
                // The window list is fetched afresh and freed on each poll; the last mapped menu
                // found is the one kept.
                GList* windows = gtk_window_list_toplevels();
                for (GList* w = windows; w != nullptr; w = w->next) {
                    GtkWidget* child = gtk_bin_get_child(GTK_BIN(w->data));
                    if (gtk_widget_get_mapped(GTK_WIDGET(w->data)) && child != nullptr
                        && GTK_IS_MENU(child))
                        menu = child;
                }
                g_list_free(windows);
                return menu != nullptr;
            },
            3000);
        ASSERT_NE(menu, nullptr) << "the security list did not open";
        GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
        GtkWidget* chosen = nullptr;
        for (GList* item = items; item != nullptr; item = item->next) {
            GtkWidget* label = gtk_bin_get_child(GTK_BIN(item->data));
            if (label != nullptr && GTK_IS_CELL_VIEW(label)) {
                // The combo's cell view shows the row; read it from the model.
                GtkTreePath* path = gtk_cell_view_get_displayed_row(GTK_CELL_VIEW(label));
                if (path != nullptr) {
                    const int index = gtk_tree_path_get_indices(path)[0];
                    gtk_tree_path_free(path);
                    const char* names[] = { "none", "wep", "psk" };
                    // An index outside 0..2 matches no name.
                    if (index >= 0 && index < 3 && choice == names[index])
                        chosen = GTK_WIDGET(item->data);
                }
            }
        }
        g_list_free(items);
        ASSERT_NE(chosen, nullptr) << "no item " << choice;
        clickWidget(*Glib::wrap(chosen));
        ASSERT_TRUE(runMainLoopUntil([&] { return page->getSecurity() == choice; }, 3000));
    }
};

} // namespace

// A 'g' is dropped and a 27th hex digit is ignored, yet seven digits also enable OK, so 26 is only
// an upper bound.
TEST_F(AddPage, WepKeyTakesOnlyHexDigitsAndAtMost26)
{
    typeInto(page->ssid(), "Neighbour-Guest");
    chooseSecurity("wep");
    EXPECT_TRUE(page->keyImage().get_visible());
    EXPECT_FALSE(page->okButton().get_enabled()) << "wep needs a key";

    clickWidget(page->key());
    press("g");
    EXPECT_EQ(keyboard().get_text(), "") << "'g' is no hex digit";
    press("0123456789abcdefABCDEF0123");
    press("4");
    EXPECT_EQ(keyboard().get_text(), "0123456789abcdefABCDEF0123") << "a 27th digit is refused";
    confirm();
    EXPECT_EQ(page->getKey(), "0123456789abcdefABCDEF0123");
    EXPECT_TRUE(page->okButton().get_enabled());

    // No other length rule: seven digits are a key too.
    typeInto(page->key(), "");
    clickWidget(page->key());
    // The 26 Delete presses remove the earlier 26 digits one at a time before the seven are typed.
    for (int i = 0; i < 26; ++i)
        clickWidget(keyboard().get_special_key(QelKeyboardMM::KeyDelete));
    press("1234567");
    confirm();
    EXPECT_EQ(page->getKey(), "1234567");
    EXPECT_TRUE(page->okButton().get_enabled());
}

// OK depends on the SSID as well as the key; a three-character psk is not refused for its length.
TEST_F(AddPage, PskWithoutANameKeepsOkOffWhateverTheKey)
{
    chooseSecurity("psk");
    typeInto(page->key(), "abc");
    EXPECT_EQ(page->getKey(), "abc");
    EXPECT_FALSE(page->okButton().get_enabled()) << "no SSID yet";
    typeInto(page->ssid(), "Barn");
    EXPECT_TRUE(page->okButton().get_enabled()) << "a three-character psk is accepted";
}

TEST_F(AddPage, PskKeyTakesAtMost64Characters)
{
    typeInto(page->ssid(), "Barn");
    chooseSecurity("psk");
    // The assertion below guards the literal, so the 65th character, X, is the one refused.
    const std::string sixtyFour
        = "Loft-Key-1!Loft-Key-2@Loft-Key-3#Loft-Key-4$Loft-Key-5%Loft-Key9";
    ASSERT_EQ(sixtyFour.size(), 64u);
    clickWidget(page->key());
    press(sixtyFour + "X");
    EXPECT_EQ(keyboard().get_text(), sixtyFour) << "a 65th character is refused";
    confirm();
    EXPECT_EQ(page->getKey(), sixtyFour);
    EXPECT_TRUE(page->okButton().get_enabled());
}

// Each change of security empties the key, and OK follows the new rule: wep with an empty key
// leaves it off, while none with a name turns it on. reset returns to an empty SSID and none.
TEST_F(AddPage, SwitchingTheSecurityEmptiesTheKey)
{
    typeInto(page->ssid(), "Barn");
    chooseSecurity("psk");
    typeInto(page->key(), "secret-1");
    chooseSecurity("wep");
    EXPECT_EQ(page->getKey(), "");
    EXPECT_FALSE(page->okButton().get_enabled());
    typeInto(page->key(), "abcd");
    chooseSecurity("none");
    EXPECT_EQ(page->getKey(), "");
    EXPECT_FALSE(page->keyImage().get_visible());
    EXPECT_TRUE(page->okButton().get_enabled()) << "an open network needs only its name";

    page->reset();
    EXPECT_EQ(page->getSsid(), "");
    EXPECT_EQ(page->getSecurity(), "none");
    EXPECT_FALSE(page->okButton().get_enabled());
}

TEST_F(AddPage, EmptyNameKeepsOkOff)
{
    typeInto(page->ssid(), "");
    EXPECT_FALSE(page->okButton().get_enabled());
    typeInto(page->ssid(), "x");
    EXPECT_TRUE(page->okButton().get_enabled());
    clickWidget(page->ssid());
    // One Delete removes the one-character name, which turns OK off again.
    clickWidget(keyboard().get_special_key(QelKeyboardMM::KeyDelete));
    confirm();
    EXPECT_FALSE(page->okButton().get_enabled());
}

namespace {
using ConnectPage = PageInWindow<dorovozez::CNetworkConnectPage>;
} // namespace

TEST_F(ConnectPage, OkStaysOffUntilACharacterIsTypedAndCarriesThePassphrase)
{
    // The passphrase keyboard is secret with a 64-character limit, and one typed character is
    // enough for OK. One tap fires ok once, and getNetwork carries both the typed passphrase and
    // the path given here.
    page->setNetwork("/net/connman/service/x", "", "Dairy-Parlour");
    EXPECT_EQ(page->ssidLabel().get_text(), "Dairy-Parlour");
    EXPECT_FALSE(page->okButton().get_enabled());
    typeInto(page->passphrase(), "");
    EXPECT_FALSE(page->okButton().get_enabled());
    clickWidget(page->passphrase());
    EXPECT_TRUE(keyboard().get_secret());
    EXPECT_EQ(keyboard().get_max_chars(), 64);
    press("M");
    confirm();
    EXPECT_TRUE(page->okButton().get_enabled());

    int oks = 0;
    page->signal_ok().connect([&oks] { ++oks; });
    clickWidget(page->okButton());
    EXPECT_EQ(oks, 1);
    EXPECT_EQ(page->getNetwork().passphrase, "M");
    EXPECT_EQ(page->getNetwork().path, "/net/connman/service/x");
}

namespace {

// layout is passed to CMessageBox and also indexes layoutName's names; ok and cancel say which
// buttons should be mapped.
struct Layout {
    int layout;
    bool ok;
    bool cancel;
};

std::string layoutName(const testing::TestParamInfo<Layout>& info)
{
    // The order matches the instantiation: 0 has both buttons, 1 has OK only, 2 has Cancel only.
    static const char* const names[] = { "OkAndCancel", "OkOnly", "CancelOnly" };
    return names[info.param.layout];
}

class MessageBoxLayout : public testing::TestWithParam<Layout> {
protected:
    testing_harness::SandboxRoot sandbox;
    QelK::QelGeneralMM context { false, false };
};

} // namespace

// For each layout only the expected buttons are mapped, and each tapped button fires its signal
// once. The title is fixed, the box is modal, and an empty image path leaves the image empty.
TEST_P(MessageBoxLayout, ShowsItsButtonsAndReportsThem)
{
    sandbox.installData();
    dorovozez::CMessageBox box(&context, GetParam().layout);
    box.setColourScheme(dorovozez::CMessageBox::Alert);
    box.setTitle("Title");
    box.setText("Body");
    box.setImage(sandbox.path("/usr/share/zozevi/pixmaps/trashcan_54x54.xpm"));
    box.move(30, 30);
    box.show();
    ASSERT_TRUE(runMainLoopUntil([&box] { return box.is_mapped(); }, 3000));
    runMainLoopFor(100);
    EXPECT_EQ(box.get_title(), "zozevi_mbox");
    EXPECT_TRUE(box.get_modal());
    EXPECT_EQ(box.okButton().is_mapped(), GetParam().ok);
    EXPECT_EQ(box.cancelButton().is_mapped(), GetParam().cancel);
    EXPECT_EQ(box.image().get_storage_type(), Gtk::IMAGE_PIXMAP);

    int oks = 0, cancels = 0;
    box.signal_ok().connect([&oks] { ++oks; });
    box.signal_cancel().connect([&cancels] { ++cancels; });
    if (GetParam().ok)
        clickWidget(box.okButton());
    if (GetParam().cancel)
        clickWidget(box.cancelButton());
    EXPECT_EQ(oks, GetParam().ok ? 1 : 0);
    EXPECT_EQ(cancels, GetParam().cancel ? 1 : 0);
    box.setImage("");
    EXPECT_EQ(box.image().get_storage_type(), Gtk::IMAGE_EMPTY);
}

INSTANTIATE_TEST_SUITE_P(Layouts, MessageBoxLayout,
    testing::Values(Layout { 0, true, true }, Layout { 1, true, false }, Layout { 2, false, true }),
    layoutName);

TEST(WifiLog, FileStaysWithinTwoMebibytesAndKeepsTheNewestLines)
{
    testing_harness::SandboxRoot sandbox;
    // /tmp is created first because the log file is expected under the sandbox's /tmp.
    sandbox.makeDirectory("/tmp");
    dorovozez::configureWifiLog();
    const std::string line(1000, 'x');
    // 2600 lines of just over 1000 bytes come to about 2.6 MB, past the 2097152-byte limit, so the
    // log must start again at least once. The 2000 bytes of slack allow for a line or so past the
    // limit, and the last line must survive.
    for (int i = 0; i < 2600; ++i)
        LOG(INFO) << "line " << i << " " << line;
    LOG(INFO) << "the last line";
    dorovozez::flushWifiLog();
    struct stat info { };
    ASSERT_EQ(stat(sandbox.path("/tmp/zozevi.log").c_str(), &info), 0);
    EXPECT_LE(info.st_size, 2097152 + 2000);
    EXPECT_NE(sandbox.readFile("/tmp/zozevi.log").find("the last line"), std::string::npos);
}

// /tmp is everyone's: a link planted under the log's name must not lead the
// log, or its start-again at the size limit, into another file.
TEST(WifiLog, SymbolicLinkInPlaceOfTheFileIsRefusedAndNothingIsWritten)
{
    // The same 2.6 MB is written as in the size test, so the start-again point is reached here
    // too.
    testing_harness::SandboxRoot sandbox;
    sandbox.makeDirectory("/tmp");
    sandbox.writeFile("/etc/precious", "keep me\n");
    ASSERT_EQ(
        symlink(sandbox.path("/etc/precious").c_str(), sandbox.path("/tmp/zozevi.log").c_str()), 0);
    // stderr is captured across both configuration and logging, so the single refusal line is
    // counted over the whole run.
    testing::internal::CaptureStderr();
    dorovozez::configureWifiLog();
    const std::string line(1000, 'x');
    for (int i = 0; i < 2600; ++i)
        LOG(INFO) << "line " << i << " " << line;
    dorovozez::flushWifiLog();
    const std::string refusal = testing::internal::GetCapturedStderr();

    EXPECT_EQ(sandbox.readFile("/etc/precious"), "keep me\n");
    struct stat info { };
    // lstat looks at the link itself rather than its target, which the unchanged /etc/precious
    // already covers.
    ASSERT_EQ(lstat(sandbox.path("/tmp/zozevi.log").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link is left as it was";
    EXPECT_EQ(std::count(refusal.begin(), refusal.end(), '\n'), 1) << refusal;
    EXPECT_NE(refusal.find(sandbox.path("/tmp/zozevi.log")), std::string::npos) << refusal;
}

// Tests shorten the controller's waits; the terminal keeps these.
TEST(WifiIntervals, DefaultsAreTheTerminals)
{
    // Defaults in milliseconds: a 60 s connect watchdog, 300 ms for return-home and for adapter
    // scans, and 500 ms when no dongle is found.
    const dorovozez::WifiIntervals intervals;
    EXPECT_EQ(intervals.connectWatchdogMs, 60u * 1000u);
    EXPECT_EQ(intervals.returnHomeMs, 300u);
    EXPECT_EQ(intervals.adapterScanMs, 300u);
    EXPECT_EQ(intervals.noDongleMs, 500u);
}
