/*
 * Tests the numeric entry row and the numpad it opens, by clicking real widgets in a window. Each
 * row added by the fixture records entered values, the candidates it is asked to judge and its
 * cancellations. The fixture can refuse one chosen candidate. Helpers open the numpad by tapping a
 * row's entry and type key strings on it. The numpad is one per process and is destroyed in both
 * SetUp and TearDown, so each test starts with a new one. The tests cover the numpad's looks, its
 * keys, its cancel paths, its modal placement, value clamping and the nested loop of `run`.
 */
#include "widgets/NumericWidget.h"
#include "widgets/QelNumEntryMM.h"

#include "harness/MainLoop.h"
#include "harness/ScreenPixels.h"
#include "harness/XInput.h"

#include <gdk/gdkkeysyms.h>
#include <glibmm/main.h>
#include <gtest/gtest.h>
#include <gtkmm/fixed.h>
#include <gtkmm/window.h>
#include <qeltoolkit/QelGeneralMM.h>
#include <qeltoolkit/QelNumpadMM.h>

#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

using dorovozez::NumericWidget;
using QelK::QelNumpadMM;
using testing_harness::clickWidget;
using testing_harness::runMainLoopUntil;

namespace {

using testing_harness::settle;

// Counts the calls of the sign hook, which the plain entry leaves empty.
class SignCountingEntry : public QelK::QelNumEntryMM<int> {
public:
    using QelK::QelNumEntryMM<int>::QelNumEntryMM;
    // Number of times the sign key called the hook.
    int signChanges = 0;

protected:
    void on_sign_change() override { ++signChanges; }
};

} // namespace

// A window with numeric rows, each recording what it reports; the numpad is
// the process's one, made anew for every test.
class NumericEntry : public testing::Test {
protected:
    // Clears any numpad a previous test left, then places the window at the screen origin with
    // room for several rows.
    void SetUp() override
    {
        QelNumpadMM::destroy_instance();
        window.move(0, 0);
        window.set_default_size(600, 700);
        window.add(layout);
    }

    void TearDown() override
    {
        // Rows are destroyed before the numpad.
        rows.clear();
        QelNumpadMM::destroy_instance();
    }

    // Rows are stacked 60 pixels apart from y 10, so the third row sits at y 130. Only the
    // candidate equal to `refused` is rejected; its default, -1000, lies outside every range these
    // tests use.
    NumericWidget& addRow(int value, int min, int max, const std::string& caption = "UT0 SA")
    {
        rows.push_back(std::make_unique<NumericWidget>(&context, value, min, max, caption));
        NumericWidget& row = *rows.back();
        layout.put(row, 10, 10 + 60 * static_cast<int>(rows.size() - 1));
        row.setParentWindow(&window);
        row.signal_value_entered().connect([this](int entered) { values.push_back(entered); });
        row.signal_check_value().connect([this](int candidate, bool& accept) {
            asked.push_back(candidate);
            if (candidate == refused)
                accept = false;
        });
        row.getEntry().signal_cancelled().connect([this] { ++cancels; });
        return row;
    }

    void showWindow()
    {
        window.show_all();
        ASSERT_TRUE(runMainLoopUntil([this] { return window.is_mapped(); }));
        settle(100);
    }

    QelNumpadMM& numpad() { return *QelNumpadMM::instance(nullptr); }

    // Waits for the numpad to be mapped and drawn before any key is pressed.
    void tap(NumericWidget& row)
    {
        clickWidget(row.getEntry());
        ASSERT_TRUE(runMainLoopUntil([this] { return numpad().is_mapped(); }));
        settle();
    }

    void press(QelNumpadMM::Key key) { clickWidget(numpad().get_key(key)); }

    // Only digits, `<` for delete and `-` for sign are understood. Digits are found by offset from
    // `Key0`, so `Key0` to `Key9` must be consecutive.
    void type(const std::string& keys)
    {
        for (char key : keys) {
            if (key == '<')
                press(QelNumpadMM::KeyDelete);
            else if (key == '-')
                press(QelNumpadMM::KeySign);
            else
                press(static_cast<QelNumpadMM::Key>(QelNumpadMM::Key0 + (key - '0')));
        }
    }

    QelK::QelGeneralMM context { false, false };
    Gtk::Window window;
    Gtk::Fixed layout;
    std::vector<std::unique_ptr<NumericWidget>> rows;
    std::vector<int> values;
    std::vector<int> asked;
    int refused = -1000;
    int cancels = 0;
};

TEST_F(NumericEntry, RowIsCaptionBesideAnEntryOfTheValue)
{
    NumericWidget& row = addRow(0, 38, 253, "UT0 SA");
    showWindow();
    EXPECT_EQ(row.get_allocation().get_width(), 485);
    EXPECT_EQ(row.get_allocation().get_height(), 48);
    const Gtk::Allocation caption = row.getCaption().get_allocation();
    const Gtk::Allocation entry = row.getEntry().get_allocation();
    EXPECT_EQ(row.getCaption().get_text(), "UT0 SA");
    EXPECT_EQ(caption.get_width(), 385);
    EXPECT_EQ(entry.get_x() - caption.get_x(), 385);
    EXPECT_EQ(entry.get_width(), 100);
    EXPECT_EQ(entry.get_height(), 48);
    // The constructor's 0 is shown even though the minimum is 38; only `setValue` clamps.
    EXPECT_EQ(row.getEntry().get_text(), "0") << "the constructor shows the value unclamped";
    EXPECT_EQ(row.getParentWindow(), &window);
}

TEST_F(NumericEntry, TypingShowsLowOkAndHighAndOkEntersTheValue)
{
    NumericWidget& row = addRow(0, 38, 253);
    row.setValue(100);
    showWindow();
    tap(row);
    EXPECT_EQ(numpad().get_value(), "100");
    EXPECT_EQ(numpad().get_min_label().get_text(), "Min 38");
    EXPECT_EQ(numpad().get_max_label().get_text(), "Max 253");
    // Opening may already ask about the preset value, so the record starts empty from here.
    asked.clear();

    // The first key replaces the preset 100, giving 3, which is below 38.
    type("3");
    EXPECT_EQ(numpad().get_look(), QelNumpadMM::Look::Low);
    EXPECT_TRUE(asked.empty()) << "out of range needs no verdict";
    type("8");
    EXPECT_EQ(numpad().get_look(), QelNumpadMM::Look::Ok);
    // The owner is asked only once the value is in range, here 38.
    EXPECT_EQ(asked, std::vector<int> { 38 });

    // Two deletes empty the 38, then 254 is one above the maximum.
    type("<<254");
    EXPECT_EQ(numpad().get_look(), QelNumpadMM::Look::High);
    press(QelNumpadMM::KeyOk);
    EXPECT_TRUE(numpad().get_visible()) << "OK does nothing above the maximum";
    EXPECT_TRUE(values.empty());

    type("<<<120");
    EXPECT_EQ(numpad().get_look(), QelNumpadMM::Look::Ok);
    press(QelNumpadMM::KeyOk);
    EXPECT_FALSE(numpad().get_visible());
    EXPECT_EQ(values, std::vector<int> { 120 });
    EXPECT_EQ(row.getValue(), 120);
    EXPECT_EQ(row.getEntry().get_text(), "120");
    EXPECT_EQ(row.getEntry().get_result(), Gtk::RESPONSE_ACCEPT);
    // After OK the entry no longer listens to the numpad, so later keys cannot reach it.
    EXPECT_FALSE(row.getEntry().is_numpad_connected());
}

TEST_F(NumericEntry, OwnersRefusalShowsInvalidAndKeepsOkOff)
{
    NumericWidget& row = addRow(1, 1, 32, "UT0 Number");
    // Candidate 3 is in range 1 to 32 but the owner refuses it.
    refused = 3;
    showWindow();
    tap(row);
    type("3");
    EXPECT_EQ(numpad().get_look(), QelNumpadMM::Look::Invalid);
    press(QelNumpadMM::KeyOk);
    EXPECT_TRUE(values.empty());
    type("<4");
    EXPECT_EQ(numpad().get_look(), QelNumpadMM::Look::Ok);
    press(QelNumpadMM::KeyOk);
    EXPECT_EQ(values, std::vector<int> { 4 });
}

TEST_F(NumericEntry, NumpadShowsFromTheStartWhetherThePresetIsAllowed)
{
    NumericWidget& row = addRow(1, 1, 32, "UT0 Number");
    row.setValue(3);
    refused = 3;
    showWindow();
    tap(row);
    // The preset is judged as soon as the numpad opens, so a refused preset starts as Invalid with
    // OK off.
    EXPECT_EQ(numpad().get_look(), QelNumpadMM::Look::Invalid);
    EXPECT_FALSE(numpad().get_key(QelNumpadMM::KeyOk).get_enabled());
}

TEST_F(NumericEntry, LoneMinusKeepsOkOffAndChangesNothing)
{
    auto entry = std::make_unique<SignCountingEntry>(&context, 4, -10, 10);
    layout.put(*entry, 10, 10);
    entry->set_size_request(100, 48);
    showWindow();
    clickWidget(*entry);
    ASSERT_TRUE(runMainLoopUntil([this] { return numpad().is_mapped(); }));
    // The delete clears the preset 4, leaving the sign key's lone minus.
    type("<-");
    EXPECT_EQ(numpad().get_value(), "-");
    EXPECT_EQ(numpad().get_look(), QelNumpadMM::Look::Incomplete);
    EXPECT_FALSE(numpad().get_key(QelNumpadMM::KeyOk).get_enabled());
    // The sign key changes only what the numpad shows and the entry's hook count, not its value or
    // text.
    EXPECT_EQ(entry->signChanges, 1) << "the sign key only calls the hook";
    EXPECT_EQ(entry->get_value(), 4);
    EXPECT_EQ(entry->get_text(), "4");

    type("7");
    EXPECT_EQ(numpad().get_look(), QelNumpadMM::Look::Ok);
    press(QelNumpadMM::KeyOk);
    EXPECT_EQ(entry->get_value(), -7);
    EXPECT_EQ(entry->get_text(), "-7");
    // The entry is destroyed here, before the fixture tears down the numpad.
    entry.reset();
}

struct SignKeyCase {
    int min;
    bool enabled;
};

void PrintTo(const SignKeyCase& sign, std::ostream* out) { *out << "min " << sign.min; }

class NumericEntrySignKey : public NumericEntry,
                            public testing::WithParamInterface<SignKeyCase> { };

TEST_P(NumericEntrySignKey, PlusMinusKeyWorksOnlyWhenTheRangeReachesBelowZero)
{
    // The row's value starts at the minimum, so it is in range whatever the case.
    NumericWidget& row = addRow(GetParam().min, GetParam().min, 32);
    showWindow();
    tap(row);
    EXPECT_EQ(numpad().get_key(QelNumpadMM::KeySign).get_enabled(), GetParam().enabled);
    EXPECT_FALSE(numpad().get_key(QelNumpadMM::KeyDecimal).get_enabled()) << "whole numbers only";
    type("5");
    EXPECT_FALSE(numpad().get_key(QelNumpadMM::KeyDecimal).get_enabled());
}

// The sign key is enabled only when the minimum is below zero; a minimum of zero does not enable
// it.
INSTANTIATE_TEST_SUITE_P(Ranges, NumericEntrySignKey,
    testing::Values(SignKeyCase { -5, true }, SignKeyCase { 0, false }, SignKeyCase { 1, false }),
    [](const testing::TestParamInfo<SignKeyCase>& info) {
        return info.param.min < 0 ? "MinBelowZero" : info.param.min == 0 ? "MinZero" : "MinOne";
    });

TEST_F(NumericEntry, CancelLeavesValueAndTextAndReportsIt)
{
    NumericWidget& row = addRow(0, 38, 253);
    row.setValue(77);
    showWindow();
    tap(row);
    type("120");
    // Cancel keeps the value and text from before the numpad opened, 77, not the typed 120.
    press(QelNumpadMM::KeyCancel);
    EXPECT_FALSE(numpad().get_visible());
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(values.empty());
    EXPECT_EQ(row.getValue(), 77);
    EXPECT_EQ(row.getEntry().get_text(), "77");
    EXPECT_EQ(row.getEntry().get_result(), Gtk::RESPONSE_CANCEL);
}

struct Clamp {
    const char* name;
    int min, max, set, stored;
};

void PrintTo(const Clamp& clamp, std::ostream* out) { *out << clamp.name; }

class NumericEntryClamp : public NumericEntry, public testing::WithParamInterface<Clamp> { };

TEST_P(NumericEntryClamp, SetValueKeepsTheValueInRange)
{
    const Clamp& clamp = GetParam();
    NumericWidget& row = addRow(0, clamp.min, clamp.max);
    std::vector<std::string> texts;
    row.getEntry().signal_text_changed().connect(
        [&texts](const std::string& text) { texts.push_back(text); });
    // Set before the window is shown; the text changes exactly once, straight to the clamped text:
    // 300 in 38 to 253 stores 253, and -1 in 1 to 32 stores 1.
    row.setValue(clamp.set);
    EXPECT_EQ(row.getValue(), clamp.stored);
    EXPECT_EQ(row.getEntry().get_text(), std::to_string(clamp.stored));
    EXPECT_EQ(texts, std::vector<std::string> { std::to_string(clamp.stored) });
}

INSTANTIATE_TEST_SUITE_P(Values, NumericEntryClamp,
    testing::Values(Clamp { "AboveMaximum", 38, 253, 300, 253 },
        Clamp { "BelowMinimum", 1, 32, -1, 1 }, Clamp { "InRange", 1, 32, 17, 17 },
        Clamp { "NegativeInRange", -10, 10, -3, -3 }),
    [](const testing::TestParamInfo<Clamp>& info) { return std::string(info.param.name); });

TEST_F(NumericEntry, NumpadHiddenFromOutsideCountsAsCancelForItsOwnerOnly)
{
    NumericWidget& first = addRow(0, 38, 253, "UT0 SA");
    NumericWidget& second = addRow(0, 38, 253, "UT1 SA");
    first.setValue(40);
    second.setValue(50);
    showWindow();
    tap(first);
    type("99");
    // What the close request of other programs does.
    numpad().hide();
    EXPECT_EQ(cancels, 1);
    // The first row lets go of the numpad, so the second row's entry cannot reach it.
    EXPECT_FALSE(first.getEntry().is_numpad_connected());

    tap(second);
    type("120");
    press(QelNumpadMM::KeyOk);
    EXPECT_EQ(values, std::vector<int> { 120 });
    // The first row keeps its 40 though the numpad later reports 120 for the second row.
    EXPECT_EQ(first.getValue(), 40) << "the value the numpad left must not take another's entry";
    EXPECT_EQ(second.getValue(), 120);
    EXPECT_EQ(cancels, 1);
}

TEST_F(NumericEntry, ClosingTheNumpadWindowCancels)
{
    NumericWidget& row = addRow(0, 38, 253);
    row.setValue(60);
    showWindow();
    tap(row);
    type("70");
    GdkEvent* event = gdk_event_new(GDK_DELETE);
    // The reference is taken because `gdk_event_free` drops one on the event's window.
    event->any.window = GDK_WINDOW(g_object_ref(numpad().get_window()->gobj()));
    // Sends the close request through GTK's main dispatch, as a real window close would arrive.
    gtk_main_do_event(event);
    gdk_event_free(event);
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(numpad().get_visible());
    EXPECT_EQ(row.getValue(), 60);
    // A second tap works as the first.
    tap(row);
    type("70");
    press(QelNumpadMM::KeyOk);
    EXPECT_EQ(values, std::vector<int> { 70 });
    // The second tap enters 70 normally and adds no cancel.
    EXPECT_EQ(cancels, 1);
}

TEST_F(NumericEntry, NumpadOpensModalOverTheRowsWindow)
{
    NumericWidget& row = addRow(0, 38, 253);
    showWindow();
    tap(row);
    EXPECT_TRUE(numpad().get_modal());
    EXPECT_EQ(numpad().get_transient_for(), &window);
    int windowX = 0, windowY = 0, padX = 0, padY = 0;
    window.get_window()->get_origin(windowX, windowY);
    numpad().get_window()->get_origin(padX, padY);
    int width = 0, height = 0;
    window.get_size(width, height);
    // The numpad is centred over the row's window within 2 pixels.
    EXPECT_NEAR(padX - windowX, (width - QelNumpadMM::Width) / 2, 2);
    EXPECT_NEAR(padY - windowY, (height - QelNumpadMM::Height) / 2, 2);
    press(QelNumpadMM::KeyCancel);
    // Modality lasts only while the numpad is open.
    EXPECT_FALSE(numpad().get_modal());
}

TEST_F(NumericEntry, KeyboardCannotChangeTheField)
{
    NumericWidget& row = addRow(0, 38, 253);
    row.setValue(50);
    showWindow();
    EXPECT_FALSE(row.getEntry().get_can_focus());
    GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
    event->key.window = GDK_WINDOW(g_object_ref(window.get_window()->gobj()));
    event->key.keyval = GDK_KEY_7;
    // `gdk_event_free` frees the key string, so it gets its own copy.
    event->key.string = g_strdup("7");
    event->key.length = 1;
    // The key goes straight to the entry, bypassing focus, which it cannot take anyway.
    gtk_widget_event(GTK_WIDGET(row.getEntry().gobj()), event);
    gdk_event_free(event);
    EXPECT_EQ(row.getEntry().get_text(), "50");
}

TEST_F(NumericEntry, RunWaitsForTheNumpadInANestedLoop)
{
    NumericWidget& row = addRow(0, 38, 253);
    row.setValue(40);
    showWindow();
    // The operator's keys arrive while run() waits.
    Glib::signal_timeout().connect_once(
        [this] {
            type("200");
            press(QelNumpadMM::KeyOk);
        },
        100);
    // Returns only after OK ends the nested loop, with the value already stored.
    EXPECT_EQ(row.getEntry().run(), Gtk::RESPONSE_ACCEPT);
    EXPECT_EQ(row.getValue(), 200);

    // Hidden from outside, the loop ends as on cancel.
    Glib::signal_timeout().connect_once([this] { numpad().hide(); }, 100);
    EXPECT_EQ(row.getEntry().run(), Gtk::RESPONSE_CANCEL);
    EXPECT_EQ(row.getValue(), 200);
}
