// The on-screen keyboard and the entry that opens it, with real clicks.
#include "qeltoolkit/QelGeneralMM.h"
#include "qeltoolkit/QelKbEntryMM.h"
#include "qeltoolkit/QelKeyboardMM.h"

#include "harness/MainLoop.h"
#include "harness/ScreenPixels.h"
#include "harness/XInput.h"

#include <gtest/gtest.h>
#include <gtkmm/fixed.h>
#include <gtkmm/window.h>

#include <string>
#include <vector>

using QelK::QelKeyboardMM;
using testing_harness::clickWidget;
using testing_harness::runMainLoopUntil;

namespace {

// The keyboard is a single shared window, so it is destroyed before and after each test to give
// each test a fresh one without signal handlers left from earlier tests.
class Keyboard : public testing::Test {
protected:
    void SetUp() override
    {
        QelKeyboardMM::destroy_instance();
        keyboard = QelKeyboardMM::instance(&context);
        ASSERT_NE(keyboard, nullptr);
        // Every text change, OK and cancel is recorded so tests can check what was emitted and in
        // what order.
        keyboard->signal_text_changed().connect(
            [this](const std::string& text) { changes.push_back(text); });
        keyboard->signal_ok_clicked().connect(
            [this](const std::string& text) { oks.push_back(text); });
        keyboard->signal_cancel_clicked().connect([this] { ++cancels; });
    }

    void TearDown() override { QelKeyboardMM::destroy_instance(); }

    // With the defaults as used by these tests there is no length limit and no character
    // restriction.
    void open(const std::string& text, int maxChars = 0, const std::string& valid = "",
        bool secret = false)
    {
        keyboard->open(text, maxChars, valid, secret, nullptr);
        ASSERT_TRUE(testing_harness::waitUntilMapped(*keyboard));
    }

    // Presses the keys of the text, with shift where a character needs it.
    void type(const std::string& text)
    {
        for (char c : text) {
            bool needsShift = false;
            // get_key_for returns the key that produces the character and reports whether shift is
            // needed for it.
            QelK::QelButtonMM2* key = keyboard->get_key_for(c, &needsShift);
            ASSERT_NE(key, nullptr) << c;
            // Shift is pressed only when its state differs from what the character needs; for
            // "Fa", shift is pressed before F and, lasting one character, is already off again for
            // a.
            if (needsShift != keyboard->get_shift())
                press(QelKeyboardMM::KeyShift);
            clickWidget(*key);
        }
    }

    void press(QelKeyboardMM::Special key) { clickWidget(keyboard->get_special_key(key)); }

    QelK::QelGeneralMM context { false, false };
    QelKeyboardMM* keyboard = nullptr;
    std::vector<std::string> changes;
    std::vector<std::string> oks;
    int cancels = 0;
};

} // namespace

// Passing false, false looks the window up without creating one, which gives null after
// destroy_instance.
TEST_F(Keyboard, InstanceIsOneWindowThatCanBeLookedUpWithoutMakingOne)
{
    EXPECT_EQ(QelKeyboardMM::instance(&context, false, false), keyboard);
    EXPECT_EQ(QelKeyboardMM::instance(&context), keyboard);
    QelKeyboardMM::destroy_instance();
    EXPECT_EQ(QelKeyboardMM::instance(&context, false, false), nullptr);
    // The title is set before the next instance is made so the new window picks it up, and reset
    // afterwards so later tests get the usual title.
    QelKeyboardMM::set_keyboard_title("zozevi_popup");
    keyboard = QelKeyboardMM::instance(&context);
    ASSERT_NE(keyboard, nullptr);
    EXPECT_EQ(keyboard->get_title(), "zozevi_popup");
    QelKeyboardMM::set_keyboard_title("qelkeyboard");
}

TEST_F(Keyboard, LettersDigitsAndSymbolsWithAOneShotShift)
{
    open("");
    type("Farm-7!");
    EXPECT_EQ(keyboard->get_text(), "Farm-7!");
    EXPECT_EQ(keyboard->get_display().get_text(), "Farm-7!");
    EXPECT_EQ(changes.back(), "Farm-7!");

    press(QelKeyboardMM::KeyShift);
    clickWidget(*keyboard->get_key_for('a'));
    clickWidget(*keyboard->get_key_for('a'));
    EXPECT_EQ(keyboard->get_text(), "Farm-7!Aa") << "shift lasts one character";
    press(QelKeyboardMM::KeySpace);
    // The first delete removes the space just typed and the second removes the unshifted a,
    // leaving "Farm-7!A".
    press(QelKeyboardMM::KeyDelete);
    press(QelKeyboardMM::KeyDelete);
    EXPECT_EQ(keyboard->get_text(), "Farm-7!A");
    press(QelKeyboardMM::KeyOk);
    EXPECT_EQ(oks, (std::vector<std::string> { "Farm-7!A" }));
    // The keyboard hides after OK asynchronously, so the main loop runs until it is unmapped or
    // the 2000 limit passes.
    EXPECT_TRUE(runMainLoopUntil([this] { return !keyboard->is_mapped(); }, 2000));
    EXPECT_EQ(cancels, 0);
}

TEST_F(Keyboard, MaximumLengthStopsFurtherCharacters)
{
    // With "abc" and a limit of 5, d and e are taken and f and g are dropped.
    open("abc", 5);
    type("defg");
    EXPECT_EQ(keyboard->get_text(), "abcde");
    open("abcdefgh", 4);
    EXPECT_EQ(keyboard->get_text(), "abcd") << "a preset text is cut to the limit";
}

TEST_F(Keyboard, ValidationStringRefusesOtherCharacters)
{
    open("", 0, "0123456789abcdefABCDEF");
    // Keys whose characters are outside the validation string are disabled, space included.
    EXPECT_FALSE(keyboard->get_key_for('g')->get_enabled());
    EXPECT_FALSE(keyboard->get_special_key(QelKeyboardMM::KeySpace).get_enabled());
    // Clicking the disabled g key must add nothing, which the text check below confirms.
    clickWidget(*keyboard->get_key_for('g'));
    type("0aF9");
    EXPECT_EQ(keyboard->get_text(), "0aF9") << "the refused key typed nothing";
    press(QelKeyboardMM::KeyShift);
    // Enabled states follow the shift state, because shift changes which character each key
    // produces.
    EXPECT_FALSE(keyboard->get_key_for('1')->get_enabled()) << "shift makes it '!', refused";
    EXPECT_TRUE(keyboard->get_key_for('b')->get_enabled()) << "'B' is a hex digit";
}

TEST_F(Keyboard, SecretTextShowsAsStars)
{
    open("ab", 0, "", true);
    type("c");
    EXPECT_EQ(keyboard->get_display().get_text(), "***");
    EXPECT_EQ(keyboard->get_text(), "abc");
}

TEST_F(Keyboard, CancelAndHidingFromOutsideBothCancel)
{
    open("x");
    type("y");
    press(QelKeyboardMM::KeyCancel);
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(oks.empty());
    EXPECT_TRUE(runMainLoopUntil([this] { return !keyboard->is_mapped(); }, 2000));

    open("x");
    // Hiding the window directly counts as a cancel and closes the session.
    QelKeyboardMM::instance(&context, false, false)->hide();
    EXPECT_EQ(cancels, 2);
    EXPECT_FALSE(keyboard->is_open());
}

namespace {

// Two entries share the single keyboard; only the first entry's value_set signal is counted.
class KbEntry : public testing::Test {
protected:
    void SetUp() override
    {
        QelKeyboardMM::destroy_instance();
        first.set_size_request(200, 30);
        second.set_size_request(200, 30);
        layout.put(first, 10, 10);
        layout.put(second, 10, 60);
        window.add(layout);
        window.move(20, 20);
        window.show_all();
        ASSERT_TRUE(testing_harness::waitUntilMapped(window));
        first.signal_value_set().connect([this] { ++valueSets; });
    }

    void TearDown() override { QelKeyboardMM::destroy_instance(); }

    // Finds the keyboard an entry has already opened without making one, and waits for it to be
    // mapped; EXPECT is used because ASSERT cannot be used in a function returning a reference.
    QelKeyboardMM& keyboard()
    {
        QelKeyboardMM* shown = QelKeyboardMM::instance(nullptr, false);
        EXPECT_NE(shown, nullptr);
        EXPECT_TRUE(runMainLoopUntil([shown] { return shown->is_mapped(); }, 2000));
        return *shown;
    }

    QelK::QelGeneralMM context { false, false };
    Gtk::Window window;
    Gtk::Fixed layout;
    QelK::QelKbEntryMM first { &context };
    QelK::QelKbEntryMM second { &context };
    int valueSets = 0;
};

} // namespace

TEST_F(KbEntry, TapOpensTheKeyboardWithTheEntrysTextAndRulesAndOkSetsTheValue)
{
    first.set_text("12");
    first.set_max_chars(4);
    first.set_validation_string("0123456789");
    first.set_visibility(false);
    clickWidget(first);
    QelKeyboardMM& shown = keyboard();
    EXPECT_EQ(shown.get_text(), "12");
    EXPECT_EQ(shown.get_max_chars(), 4);
    EXPECT_EQ(shown.get_valid_chars(), "0123456789");
    EXPECT_TRUE(shown.get_secret());
    clickWidget(*shown.get_key_for('3'));
    clickWidget(*shown.get_key_for('4'));
    // The 5 is refused because the limit of 4 is already reached with "1234".
    clickWidget(*shown.get_key_for('5'));
    EXPECT_EQ(valueSets, 0) << "nothing is set before OK";
    clickWidget(shown.get_special_key(QelKeyboardMM::KeyOk));
    EXPECT_EQ(first.get_text(), "1234");
    EXPECT_EQ(valueSets, 1);

    // After this, reopening hands the keyboard an empty validation string, so no character is
    // refused.
    first.disable_validation_string();
    clickWidget(first);
    EXPECT_EQ(keyboard().get_valid_chars(), "");
}

TEST_F(KbEntry, CancelLeavesTheTextAndAnotherEntryTakesTheKeyboardOver)
{
    first.set_text("keep");
    clickWidget(first);
    clickWidget(*keyboard().get_key_for('x'));
    clickWidget(keyboard().get_special_key(QelKeyboardMM::KeyCancel));
    EXPECT_EQ(first.get_text(), "keep");
    EXPECT_EQ(valueSets, 0);

    clickWidget(first);
    EXPECT_TRUE(first.is_keyboard_open());
    // Opening the keyboard for the second entry cancels the first entry's session, so the first
    // keeps its text and sets no value.
    second.open_keyboard();
    EXPECT_FALSE(first.is_keyboard_open()) << "the first entry's session was cancelled";
    clickWidget(*keyboard().get_key_for('z'));
    clickWidget(keyboard().get_special_key(QelKeyboardMM::KeyOk));
    EXPECT_EQ(second.get_text(), "z");
    EXPECT_EQ(first.get_text(), "keep");
    EXPECT_EQ(valueSets, 0);
}
