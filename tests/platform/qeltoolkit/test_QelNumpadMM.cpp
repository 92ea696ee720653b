/*
 * Exercises the process-wide numeric keypad QelNumpadMM on screen with real clicks. The Numpad
 * fixture destroys any existing instance and creates a new one from a context. It records the text
 * of every entry-changed and OK signal, each cancel, and the value seen at each change-sign
 * signal. TearDown destroys the instance again, so no test sees another's keypad. Tests preset a
 * value and press keys by enum through the key widgets. They then compare the recorded texts,
 * labels, enabled keys, the display's colour and whether the window is still visible, and a
 * parameterized suite runs one check per verdict look.
 */
#include "qeltoolkit/QelGeneralMM.h"
#include "qeltoolkit/QelNumpadMM.h"

#include "harness/MainLoop.h"
#include "harness/ScreenPixels.h"
#include "harness/XInput.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using QelK::QelNumpadMM;
using testing_harness::clickWidget;
using testing_harness::colourName;

namespace {

// Colour counted in the display to tell whether the preset value is drawn as selected.
constexpr unsigned Amber = 0xFFB000;

} // namespace

// The numpad of the process, shown on the test's screen; every test starts
// with a new one and ends it.
class Numpad : public testing::Test {
protected:
    void SetUp() override
    {
        // Clears any instance left by an earlier test, so this one starts with defaults.
        QelNumpadMM::destroy_instance();
        numpad = QelNumpadMM::instance(&context);
        ASSERT_NE(numpad, nullptr);
        numpad->signal_entry_changed().connect(
            [this](const std::string& text) { changes.push_back(text); });
        numpad->signal_ok_clicked().connect(
            [this](const std::string& text) { oks.push_back(text); });
        numpad->signal_cancel_clicked().connect([this] { ++cancels; });
        // Reads the value inside the handler, so the recorded text is the one already set when
        // change-sign fires.
        numpad->signal_change_sign().connect(
            [this] { signChanges.push_back(numpad->get_value()); });
    }

    void TearDown() override { QelNumpadMM::destroy_instance(); }

    void show()
    {
        numpad->move(50, 50);
        numpad->show_all();
        // Clicks and pixel reads need the window mapped.
        ASSERT_TRUE(testing_harness::waitUntilMapped(*numpad));
    }

    void press(QelNumpadMM::Key key) { clickWidget(numpad->get_key(key)); }

    void type(const std::string& digits)
    {
        // Relies on Key0 to Key9 being consecutive: '7' becomes Key0 + 7.
        for (char digit : digits)
            press(static_cast<QelNumpadMM::Key>(QelNumpadMM::Key0 + (digit - '0')));
    }

    // The colour of the display's background, beside the centred text.
    unsigned displayColour() { return testing_harness::screenPixel(*numpad, 16, 16); }

    QelK::QelGeneralMM context { false, false };
    QelNumpadMM* numpad = nullptr;
    std::vector<std::string> changes;
    std::vector<std::string> oks;
    std::vector<std::string> signChanges;
    int cancels = 0;
};

TEST_F(Numpad, InstanceIsOneWindowMadeOnlyWithAContext)
{
    // Asking without a context returns the existing instance.
    EXPECT_EQ(QelNumpadMM::instance(nullptr), numpad);
    EXPECT_EQ(QelNumpadMM::instance(&context), numpad);
    QelNumpadMM::destroy_instance();
    // After destroy_instance, no context means no new instance.
    EXPECT_EQ(QelNumpadMM::instance(nullptr), nullptr);

    // Title and above settings given before creation apply to the new window.
    QelNumpadMM::set_numpad_title("dorovozez_numpad");
    QelNumpadMM::set_numpad_above(true);
    numpad = QelNumpadMM::instance(&context);
    ASSERT_NE(numpad, nullptr);
    EXPECT_EQ(numpad->get_title(), "dorovozez_numpad");
    // A title set while the instance lives renames it at once.
    QelNumpadMM::set_numpad_title("renamed");
    EXPECT_EQ(numpad->get_title(), "renamed");
    // Set back, since these settings outlive the instance and would reach later tests.
    QelNumpadMM::set_numpad_title("qelnumpad");
    QelNumpadMM::set_numpad_above(false);
}

TEST_F(Numpad, EveryKeyReportsTheFullText)
{
    numpad->set_value("120");
    show();
    // Trace: the preset 120 is dropped on the first digit, giving 3, then 38. Delete gives 3, 0
    // gives 30, and three deletes give 3, empty, empty.
    type("3");
    type("8");
    press(QelNumpadMM::KeyDelete);
    type("0");
    press(QelNumpadMM::KeyDelete);
    press(QelNumpadMM::KeyDelete);
    press(QelNumpadMM::KeyDelete);
    EXPECT_EQ(changes, (std::vector<std::string> { "3", "38", "3", "30", "3", "", "" }))
        << "the first digit replaces the preset value; delete on nothing reports the empty text";
    EXPECT_EQ(numpad->get_value_label().get_text(), "");
}

TEST_F(Numpad, PresetValueLooksSelectedUntilTheFirstKey)
{
    numpad->set_value("120");
    show();
    EXPECT_EQ(numpad->get_value_label().get_text(), "120");
    // Amber in the display marks the preset as selected. The first digit replaces the preset and
    // the highlight goes.
    EXPECT_GT(testing_harness::countPixels(*numpad, 12, 12, 232, 56, Amber), 20);
    type("5");
    EXPECT_EQ(numpad->get_value_label().get_text(), "5");
    EXPECT_EQ(testing_harness::countPixels(*numpad, 12, 12, 232, 56, Amber), 0);
}

TEST_F(Numpad, LoneZeroGivesWayToTheNextDigit)
{
    numpad->set_value("");
    show();
    // A second 0 on a lone 0 stays 0, and 7 replaces it rather than giving 07.
    type("0");
    type("0");
    type("7");
    EXPECT_EQ(changes, (std::vector<std::string> { "0", "0", "7" }));
}

TEST_F(Numpad, MaximumLengthStopsFurtherDigits)
{
    numpad->set_max_length(3);
    numpad->set_value("");
    show();
    // The fourth digit is refused, but the unchanged text is still reported.
    type("1234");
    EXPECT_EQ(changes, (std::vector<std::string> { "1", "12", "123", "123" }));
}

TEST_F(Numpad, PlusMinusKeyChangesTheSignOfTheTextWhenEnabled)
{
    numpad->set_value("5");
    show();
    // The sign key starts disabled.
    EXPECT_FALSE(numpad->get_key(QelNumpadMM::KeySign).get_enabled());
    press(QelNumpadMM::KeySign);
    EXPECT_TRUE(changes.empty()) << "a disabled key does nothing";

    numpad->set_enable_pm(true);
    // With the key enabled, the sign goes on the preset 5. Typing 2 then appends, and a second
    // sign removes the minus: -5, -52, 52.
    press(QelNumpadMM::KeySign);
    type("2");
    press(QelNumpadMM::KeySign);
    EXPECT_EQ(changes, (std::vector<std::string> { "-5", "-52", "52" }))
        << "the sign keeps the preset value instead of replacing it";
    EXPECT_EQ(signChanges, (std::vector<std::string> { "-5", "52" }))
        << "change-sign comes first, with the new text already set";

    numpad->set_value("");
    changes.clear();
    // On empty text, the sign alone becomes the text.
    press(QelNumpadMM::KeySign);
    EXPECT_EQ(changes, std::vector<std::string> { "-" });
}

TEST_F(Numpad, DecimalKeyTypesTheChosenSeparatorOnce)
{
    numpad->set_value("");
    show();
    // The decimal key also starts disabled.
    EXPECT_FALSE(numpad->get_key(QelNumpadMM::KeyDecimal).get_enabled());
    numpad->set_enable_dec(true);
    numpad->set_use_comma(true);
    // On empty text the separator gets a leading 0. A second separator is refused but still
    // reported.
    press(QelNumpadMM::KeyDecimal);
    type("5");
    press(QelNumpadMM::KeyDecimal);
    EXPECT_EQ(changes, (std::vector<std::string> { "0,", "0,5", "0,5" }));
    // Switching the separator rewrites the text already typed.
    numpad->set_use_comma(false);
    EXPECT_EQ(numpad->get_value(), "0.5");
}

// One verdict case: the call that sets it, and the look, state text, display colour and OK state
// it should give.
struct LookCase {
    const char* name;
    void (*verdict)(QelNumpadMM&);
    QelNumpadMM::Look look;
    const char* stateText;
    unsigned background;
    bool okWorks;
};

// Lets gtest print a case by its name.
void PrintTo(const LookCase& look, std::ostream* out) { *out << look.name; }

class NumpadLook : public Numpad, public testing::WithParamInterface<LookCase> { };

TEST_P(NumpadLook, DisplayShowsTheStateAndOkWorksOnlyWhenOk)
{
    const LookCase& look = GetParam();
    numpad->set_value("");
    show();
    type("42");
    // The verdict comes after typing, so it applies to the text 42.
    look.verdict(*numpad);
    EXPECT_EQ(numpad->get_look(), look.look);
    EXPECT_EQ(numpad->get_state_label().get_text(), look.stateText);
    EXPECT_EQ(displayColour(), look.background) << colourName(displayColour());
    EXPECT_EQ(numpad->get_key(QelNumpadMM::KeyOk).get_enabled(), look.okWorks);

    // OK is pressed in every case; only the Ok look reports the text and hides the window.
    press(QelNumpadMM::KeyOk);
    if (look.okWorks) {
        EXPECT_EQ(oks, std::vector<std::string> { "42" });
        EXPECT_FALSE(numpad->get_visible()) << "the numpad hides after OK";
    } else {
        EXPECT_TRUE(oks.empty());
        EXPECT_TRUE(numpad->get_visible());
    }
}

// Four cases; only Ok leaves the OK key enabled.
INSTANTIATE_TEST_SUITE_P(Looks, NumpadLook,
    testing::Values(LookCase { "Ok", [](QelNumpadMM& pad) { pad.set_value_ok(); },
                        QelNumpadMM::Look::Ok, "Value OK", 0x0F3D1C, true },
        LookCase { "Low", [](QelNumpadMM& pad) { pad.set_value_low(); }, QelNumpadMM::Look::Low,
            "Below minimum", 0x12305E, false },
        LookCase { "High", [](QelNumpadMM& pad) { pad.set_value_high(); }, QelNumpadMM::Look::High,
            "Above maximum", 0x5C3A00, false },
        LookCase { "Invalid", [](QelNumpadMM& pad) { pad.set_value_invalid(); },
            QelNumpadMM::Look::Invalid, "Not allowed", 0x5E1410, false }),
    [](const testing::TestParamInfo<LookCase>& info) { return std::string(info.param.name); });

TEST_F(Numpad, TextThatIsNoNumberKeepsOkOffUntilTheNextVerdict)
{
    numpad->set_value("");
    show();
    type("4");
    numpad->set_value_ok();
    // Disabling the entry after a verdict turns the look to Incomplete and switches OK off.
    numpad->set_enable_entry(false);
    EXPECT_EQ(numpad->get_look(), QelNumpadMM::Look::Incomplete);
    EXPECT_EQ(displayColour(), 0x242A31u) << colourName(displayColour());
    EXPECT_FALSE(numpad->get_key(QelNumpadMM::KeyOk).get_enabled());
    press(QelNumpadMM::KeyOk);
    EXPECT_TRUE(oks.empty());

    // A new verdict is enough to switch OK on again.
    numpad->set_value_ok();
    EXPECT_TRUE(numpad->get_key(QelNumpadMM::KeyOk).get_enabled());
}

TEST_F(Numpad, LimitsAreShownBesideEachOther)
{
    numpad->set_limits("38", "253");
    show();
    EXPECT_EQ(numpad->get_min_label().get_text(), "Min 38");
    EXPECT_EQ(numpad->get_max_label().get_text(), "Max 253");
    EXPECT_LT(numpad->get_min_label().get_allocation().get_x(),
        numpad->get_max_label().get_allocation().get_x());
}

TEST_F(Numpad, CancelReportsAndHides)
{
    numpad->set_value("7");
    show();
    type("1");
    press(QelNumpadMM::KeyCancel);
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(oks.empty());
    EXPECT_FALSE(numpad->get_visible());
}

TEST_F(Numpad, ClosingTheWindowIsACancelAndKeepsTheNumpad)
{
    show();
    // A close request for the window, built by hand.
    GdkEvent* event = gdk_event_new(GDK_DELETE);
    // Referenced because gdk_event_free drops a reference on the event's window.
    event->any.window = GDK_WINDOW(g_object_ref(numpad->get_window()->gobj()));
    gtk_main_do_event(event);
    gdk_event_free(event);
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(numpad->get_visible());
    // Closing hides the instance but does not destroy it.
    EXPECT_EQ(QelNumpadMM::instance(nullptr), numpad);
    // Still usable.
    show();
    type("9");
    EXPECT_EQ(changes, std::vector<std::string> { "9" });
}

TEST_F(Numpad, KeysAreFingerSizedAndInsideTheWindow)
{
    show();
    // Each key is checked against its table position and size, then against every earlier key, so
    // each pair is checked once.
    for (int index = 0; index < QelNumpadMM::KeyCount; ++index) {
        const auto key = static_cast<QelNumpadMM::Key>(index);
        const Gtk::Allocation allocation = numpad->get_key(key).get_allocation();
        int x = 0, y = 0;
        QelNumpadMM::key_position(key, x, y);
        EXPECT_EQ(allocation.get_x(), x) << "key " << index;
        EXPECT_EQ(allocation.get_y(), y) << "key " << index;
        EXPECT_EQ(allocation.get_width(), QelNumpadMM::KeySize);
        EXPECT_LE(x + QelNumpadMM::KeySize, QelNumpadMM::Width);
        EXPECT_LE(y + QelNumpadMM::KeySize, QelNumpadMM::Height);
        for (int other = 0; other < index; ++other) {
            const Gtk::Allocation second
                = numpad->get_key(static_cast<QelNumpadMM::Key>(other)).get_allocation();
            // Two rectangles are apart when one ends at or before the other starts on the x or the
            // y axis; touching edges count as apart.
            const bool apart = allocation.get_x() >= second.get_x() + second.get_width()
                || second.get_x() >= allocation.get_x() + allocation.get_width()
                || allocation.get_y() >= second.get_y() + second.get_height()
                || second.get_y() >= allocation.get_y() + allocation.get_height();
            EXPECT_TRUE(apart) << "keys " << index << " and " << other << " overlap";
        }
    }
}
