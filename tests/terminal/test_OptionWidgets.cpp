/*
 * Exercises the option rows of the terminal's settings page against a sandboxed file tree. Each
 * widget is built in an OptionWidget fixture that captures what construction prints, puts the
 * widget in a small window and waits until it is mapped. Parametrised tables give the files
 * present before construction and the files, box state and label colours expected afterwards.
 * Other tests tap the check button through the X input harness and read the files back, telling
 * absent files from empty ones through std::optional. ObjectPools extends the fixture with a
 * stubbed sync command and a cache to empty.
 */
#include "terminal/CanTermWidget.h"
#include "terminal/CheckBoxWidget.h"
#include "terminal/ClearObjectPoolWidget.h"
#include "terminal/EnableQelecuWidget.h"
#include "terminal/ResetWexWizardWidget.h"
#include "terminal/SystemInfo.h"

#include "harness/MainLoop.h"
#include "harness/SandboxRoot.h"
#include "harness/ScreenPixels.h"
#include "harness/XInput.h"

#include <gtest/gtest.h>
#include <gtkmm/fixed.h>
#include <gtkmm/window.h>
#include <qeltoolkit/QelGeneralMM.h>

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

using dorovozez::CanTermWidget;
using dorovozez::CheckBoxWidget;
using testing_harness::clickWidget;
using testing_harness::runMainLoopUntil;

namespace {

// Each path is written as the code under test sees it; the sandbox places it under its own root,
// as sandbox.path() in the expected error messages shows.
const char* const gpioPath = "/sysdev/gpio/CAN1_TERM/value";
const char* const savedPath = "/mnt/data/dorovozez/can0_termination";
const char* const tecuPath = "/mnt/data/qeltecu/enabled";
const char* const wizardPath = "/mnt/data/qostartupwizard/startup_done";

using testing_harness::settle;

// Gdk::Color holds 16-bit channels, and shifting right by 8 keeps the high byte, so 0xffff,
// 0x0000, 0x0000 becomes "#ff0000". The result needs only eight bytes of the buffer: seven
// characters and the terminator.
std::string colourOf(const Gdk::Color& colour)
{
    char text[16];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.get_red() >> 8,
        colour.get_green() >> 8, colour.get_blue() >> 8);
    return text;
}

// The colour a label shows its text in, in each of the five states.
std::vector<std::string> labelColours(Gtk::Label& label)
{
    std::vector<std::string> colours;
    // Reads the foreground of the label's style for every state, so a colour set for the normal
    // state alone shows up as a mismatch in the other four.
    for (Gtk::StateType state : { Gtk::STATE_NORMAL, Gtk::STATE_ACTIVE, Gtk::STATE_PRELIGHT,
             Gtk::STATE_SELECTED, Gtk::STATE_INSENSITIVE })
        colours.push_back(colourOf(label.get_style()->get_fg(state)));
    return colours;
}

// Builds the expected result for a label that uses one colour in all five states.
std::vector<std::string> fiveTimes(const std::string& colour)
{
    return std::vector<std::string>(5, colour);
}

} // namespace

// A sandbox terminal and a window for one option widget; what the widget
// prints is collected.
class OptionWidget : public testing::Test {
protected:
    void SetUp() override
    {
        sandbox.installData();
        // The window sits at the screen's origin with a fixed default size, so allocations and
        // screen positions are the same in every test.
        window.move(0, 0);
        window.set_default_size(520, 100);
        window.add(layout);
    }

    template <typename Widget> Widget& build()
    {
        // Flushing stdout before capturing keeps earlier buffered output out of printed. Flushing
        // both streams afterwards pushes whatever the constructor buffered into the capture, so
        // printed and warned hold only what construction wrote.
        fflush(stdout);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        auto widget = std::make_unique<Widget>(&context);
        fflush(stdout);
        fflush(stderr);
        printed = testing::internal::GetCapturedStdout();
        warned = testing::internal::GetCapturedStderr();
        // The reference is taken before the unique_ptr is moved into owned. The object itself does
        // not move, so shown stays valid while owned keeps the widget alive for the rest of the
        // test.
        Widget& shown = *widget;
        layout.put(shown, 10, 10);
        owned = std::move(widget);
        window.show_all();
        // This is EXPECT rather than ASSERT because an ASSERT needs a void function, and this one
        // returns the widget.
        EXPECT_TRUE(runMainLoopUntil([this] { return window.is_mapped(); }));
        settle(100);
        return shown;
    }

    // Taps the check button and returns what the tap printed.
    std::string tap(CheckBoxWidget& box)
    {
        // Uses the same flush-and-capture pattern as build. Stdout and stderr are joined, so an
        // expected "" means the tap wrote to neither stream.
        fflush(stdout);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        clickWidget(box.getCheckButton());
        fflush(stdout);
        fflush(stderr);
        const std::string out = testing::internal::GetCapturedStdout();
        return out + testing::internal::GetCapturedStderr();
    }

    // nullopt means the file does not exist, as distinct from an existing empty file, which yields
    // an empty string.
    std::optional<std::string> file(const char* path) const
    {
        if (!sandbox.exists(path))
            return std::nullopt;
        return sandbox.readFile(path);
    }

    testing_harness::SandboxRoot sandbox;
    QelK::QelGeneralMM context { false, false };
    Gtk::Window window;
    Gtk::Fixed layout;
    // Declared after window and layout, so it is destroyed first and the widget goes before the
    // containers that hold it.
    std::unique_ptr<Gtk::Widget> owned;
    std::string printed;
    std::string warned;
};

// One starting state for the CAN termination row: the files before construction, the files
// expected after it, and how the box and label must look.
struct CanStart {
    const char* name;
    std::optional<std::string> gpio; // nullopt: the GPIO cannot be read
    std::optional<std::string> saved; // nullopt: no saved file
    // What the files hold once the widget is built; a nullopt gpioAfter means the GPIO file must
    // still not exist.
    std::optional<std::string> gpioAfter;
    std::optional<std::string> savedAfter;
    bool checked;
    bool sensitive;
    const char* labelColour;
    const char* printed;
};

// Lets gtest print a failing case by its name instead of as raw bytes.
void PrintTo(const CanStart& start, std::ostream* out) { *out << start.name; }

class CanTermStart : public OptionWidget, public testing::WithParamInterface<CanStart> { };

TEST_P(CanTermStart, SavedChoiceWinsAndTheBoxShowsTermination)
{
    const CanStart& start = GetParam();
    // Only this suite makes the saved directory, so writing the saved choice during construction
    // can succeed; the test further down leaves it out on purpose.
    sandbox.makeDirectory("/mnt/data/dorovozez");
    if (start.gpio)
        sandbox.writeFile(gpioPath, *start.gpio);
    if (start.saved)
        sandbox.writeFile(savedPath, *start.saved);

    CanTermWidget& widget = build<CanTermWidget>();
    // The table shows the GPIO ending at the inverse of the saved choice: saved "1" leads to GPIO
    // "0", and saved "0" leads to "1". Where the GPIO already holds that value its file keeps its
    // bytes, as GpioZeroSavedOne keeps "0\n".
    EXPECT_EQ(file(gpioPath), start.gpioAfter);
    EXPECT_EQ(file(savedPath), start.savedAfter);
    EXPECT_EQ(widget.getBox().isChecked(), start.checked);
    EXPECT_EQ(widget.getBox().getCheckButton().is_sensitive(), start.sensitive);
    EXPECT_EQ(widget.isGpioAvailable(), start.sensitive);
    // The label is red (#ff0000) in every state only when the GPIO cannot be read, and white
    // otherwise.
    EXPECT_EQ(labelColours(widget.getBox().getLabel()), fiveTimes(start.labelColour));
    EXPECT_EQ(widget.getBox().getLabel().get_text(), "CAN0 Termination");
    EXPECT_EQ(printed, start.printed);
}

// With no saved file, the widget prints the defaulting line, writes "1" and drives the GPIO to "0"
// whatever it held. With an unreadable GPIO it prints only the first line and leaves the saved
// file as it was. The last lambda names each case after its name field.
INSTANTIATE_TEST_SUITE_P(Files, CanTermStart,
    testing::Values(CanStart { "GpioOneSavedOne", "1", "1", "0", "1", true, true, "#ffffff",
                        "CAN termination Rize value: 1\nCAN termination local value: 1\n" },
        CanStart { "GpioZeroSavedZero", "0", "0", "1", "0", false, true, "#ffffff",
            "CAN termination Rize value: 0\nCAN termination local value: 0\n" },
        CanStart { "GpioZeroSavedOne", "0\n", "1\n", "0\n", "1\n", true, true, "#ffffff",
            "CAN termination Rize value: 0\nCAN termination local value: 1\n" },
        CanStart { "GpioOneSavedZero", "1", "0", "1", "0", false, true, "#ffffff",
            "CAN termination Rize value: 1\nCAN termination local value: 0\n" },
        CanStart { "GpioZeroSavedMissing", "0", std::nullopt, "0", "1", true, true, "#ffffff",
            "CAN termination Rize value: 0\n"
            "CAN termination local value: UNAVAILABLE - defaulting!\n" },
        CanStart { "GpioOneSavedMissing", "1", std::nullopt, "0", "1", true, true, "#ffffff",
            "CAN termination Rize value: 1\n"
            "CAN termination local value: UNAVAILABLE - defaulting!\n" },
        CanStart { "GpioUnreadable", std::nullopt, "1", std::nullopt, "1", false, false, "#ff0000",
            "CAN termination Rize value: UNAVAILABLE\n" }),
    [](const testing::TestParamInfo<CanStart>& info) { return std::string(info.param.name); });

// Starts from GPIO "0" and saved "1", which is the checked state. Each tap must flip the box,
// write the new choice to the saved file and drive the GPIO to its inverse, with both streams
// silent.
TEST_F(OptionWidget, CanTerminationToggleWritesBothFilesAndReadsBack)
{
    sandbox.writeFile(gpioPath, "0");
    sandbox.writeFile(savedPath, "1");
    CanTermWidget& widget = build<CanTermWidget>();
    ASSERT_TRUE(widget.getBox().isChecked());

    EXPECT_EQ(tap(widget.getBox()), "") << "the GPIO read back agrees: nothing to report";
    EXPECT_FALSE(widget.getBox().isChecked());
    EXPECT_EQ(file(savedPath), "0");
    EXPECT_EQ(file(gpioPath), "1");
    // After unchecking, the saved file holds "0" and the GPIO file holds "1", which is the value
    // the widget reports.
    EXPECT_EQ(widget.getGpioValue(), 1);

    EXPECT_EQ(tap(widget.getBox()), "");
    EXPECT_EQ(file(savedPath), "1");
    EXPECT_EQ(file(gpioPath), "0");
}

// No saved directory is made, so persisting the default fails; the widget must report this and
// leave the GPIO at "1".
TEST_F(OptionWidget, CanTerminationWithoutItsSavedDirectoryLeavesTheGpioAlone)
{
    sandbox.writeFile(gpioPath, "1");
    CanTermWidget& widget = build<CanTermWidget>();
    EXPECT_NE(printed.find("rizeWriteCanTerm FAILED\n"), std::string::npos) << printed;
    EXPECT_EQ(file(gpioPath), "1");
    EXPECT_FALSE(sandbox.exists(savedPath));
    EXPECT_FALSE(widget.getBox().isChecked()) << "the GPIO still says: no termination";
    EXPECT_TRUE(widget.getBox().getCheckButton().is_sensitive()) << "still usable";
}

// With no GPIO file at all, the tap must not change the box, create the GPIO file or touch the
// saved "0".
TEST_F(OptionWidget, UnreadableGpioCannotBeToggled)
{
    sandbox.writeFile(savedPath, "0");
    CanTermWidget& widget = build<CanTermWidget>();
    EXPECT_EQ(tap(widget.getBox()), "");
    EXPECT_FALSE(widget.getBox().isChecked());
    EXPECT_EQ(file(savedPath), "0");
    EXPECT_FALSE(sandbox.exists(gpioPath));
}

// content nullopt means no file; checked is the box state expected for that content.
struct TecuStart {
    const char* name;
    std::optional<std::string> content;
    bool checked;
};

void PrintTo(const TecuStart& start, std::ostream* out) { *out << start.name; }

class TecuFlag : public OptionWidget, public testing::WithParamInterface<TecuStart> { };

TEST_P(TecuFlag, BoxShowsWhetherTheTecuStarts)
{
    const TecuStart& start = GetParam();
    // The directory exists in every case, so only the file's presence and content vary.
    sandbox.makeDirectory("/mnt/data/qeltecu");
    if (start.content)
        sandbox.writeFile(tecuPath, *start.content);
    auto& widget = build<dorovozez::EnableQelecuWidget>();
    EXPECT_EQ(widget.getBox().isChecked(), start.checked);
    EXPECT_EQ(widget.isEnabled(), start.checked);
    EXPECT_EQ(widget.getBox().getLabel().get_text(), "Enable TECU next boot");
    // A missing file is the only case that warns, and the warning names the sandboxed path.
    if (start.content)
        EXPECT_EQ(warned, "");
    else
        EXPECT_EQ(warned, "Unable to open file: " + sandbox.path(tecuPath) + "\n");
    EXPECT_EQ(file(tecuPath), start.content) << "reading writes nothing";

    // Two taps bring the file back to the start: the first writes the opposite of the starting
    // state as "0" or "1", and the second writes the state back.
    tap(widget.getBox());
    EXPECT_EQ(file(tecuPath), start.checked ? "0" : "1");
    EXPECT_EQ(widget.isEnabled(), !start.checked);
    tap(widget.getBox());
    EXPECT_EQ(file(tecuPath), start.checked ? "1" : "0");
}

// Only "0" and "0\n" read as off; "00", "1\n", an empty file and a missing file all read as on.
INSTANTIATE_TEST_SUITE_P(Files, TecuFlag,
    testing::Values(TecuStart { "Missing", std::nullopt, true }, TecuStart { "Zero", "0", false },
        TecuStart { "ZeroLine", "0\n", false }, TecuStart { "DoubleZero", "00", true },
        TecuStart { "One", "1\n", true }, TecuStart { "Empty", "", true }),
    [](const testing::TestParamInfo<TecuStart>& info) { return std::string(info.param.name); });

// Without the qeltecu directory the tap's write fails; the message may go to stdout or stderr, and
// tap collects both.
TEST_F(OptionWidget, TecuFlagThatCannotBeWrittenIsReported)
{
    auto& widget = build<dorovozez::EnableQelecuWidget>();
    const std::string reported = tap(widget.getBox());
    EXPECT_EQ(reported, "Unable to open file: " + sandbox.path(tecuPath) + "\n");
    EXPECT_FALSE(sandbox.exists(tecuPath));
}

// The box ignores the file's starting "0". Rewriting the file as "1" before the first tap shows
// that checking writes "0" instead of leaving the file alone, and that unchecking writes "1".
TEST_F(OptionWidget, WizardBoxStartsUncheckedAndWritesTheRequest)
{
    sandbox.writeFile(wizardPath, "0");
    auto& widget = build<dorovozez::ResetWexWizardWidget>();
    EXPECT_FALSE(widget.getBox().isChecked()) << "the file is not read";
    EXPECT_EQ(widget.getBox().getLabel().get_text(), "Show Startup Wizard next boot");
    EXPECT_EQ(labelColours(widget.getBox().getLabel()), fiveTimes("#ffffff"));
    EXPECT_EQ(file(wizardPath), "0");

    sandbox.writeFile(wizardPath, "1");
    EXPECT_EQ(tap(widget.getBox()), "");
    EXPECT_EQ(file(wizardPath), "0") << "checked: the wizard runs at the next start";
    EXPECT_EQ(tap(widget.getBox()), "");
    EXPECT_EQ(file(wizardPath), "1");
}

// With no directory for the flag, the write fails and is reported with the sandboxed path.
TEST_F(OptionWidget, WizardFlagThatCannotBeWrittenIsReported)
{
    auto& widget = build<dorovozez::ResetWexWizardWidget>();
    EXPECT_EQ(tap(widget.getBox()), "Unable to open file: " + sandbox.path(wizardPath) + "\n");
    EXPECT_FALSE(sandbox.exists(wizardPath));
}

// The expected layout is a label of 400 x 48, with the check button 420 pixels right of the
// label's left edge and 5 pixels down. The button is at least 30 pixels tall and ends within the
// label's 48 pixels (5 + height <= 48).
TEST_F(OptionWidget, CheckBoxRowIsLabelBesideAFingerSizedBox)
{
    auto& box = build<CheckBoxWidget>();
    box.setText("UT0 Broadcast Time");
    // Lets the new text be laid out before the allocations are read.
    settle();
    const Gtk::Allocation label = box.getLabel().get_allocation();
    const Gtk::Allocation check = box.getCheckButton().get_allocation();
    EXPECT_EQ(label.get_width(), 400);
    EXPECT_EQ(label.get_height(), 48);
    EXPECT_EQ(check.get_x() - label.get_x(), 420);
    EXPECT_EQ(check.get_y() - label.get_y(), 5);
    EXPECT_GE(check.get_height(), 30);
    EXPECT_LE(check.get_y() - label.get_y() + check.get_height(), 48);
    EXPECT_EQ(labelColours(box.getLabel()), fiveTimes("#ffffff"));

    // A tap on the box toggles it.
    clickWidget(box.getCheckButton());
    EXPECT_TRUE(box.isChecked());
}

// The object-pool question and the cache it clears.
class ObjectPools : public OptionWidget {
protected:
    void SetUp() override
    {
        OptionWidget::SetUp();
        // sync is stubbed so its calls are recorded instead of run. The cache gets a file, a file
        // in a subdirectory and a dot-file, so the consent test can check which of them the
        // deletion reaches.
        sandbox.addStubCommand("sync");
        sandbox.writeFile("/var/cache/vqel/pool_1A2B.iop", "pool");
        sandbox.writeFile("/var/cache/vqel/sprayer/objects.bin", "pool");
        sandbox.writeFile("/var/cache/vqel/.keep", "");
    }

    void ask()
    {
        // The widget gets its parent window before OK is clicked, and the confirm box must be
        // mapped before answer() can click its buttons.
        widget = &build<dorovozez::ClearObjectPoolWidget>();
        widget->setParentWindow(&window);
        clickWidget(widget->getOkButton());
        ASSERT_TRUE(runMainLoopUntil([this] { return widget->getConfirmBox().is_mapped(); }));
        settle();
    }

    // Button index 0 refuses and index 1 consents, as the two tests below show. Only stdout is
    // captured, which is where the widget reports the index clicked.
    std::string answer(int index)
    {
        fflush(stdout);
        testing::internal::CaptureStdout();
        clickWidget(*widget->getConfirmBox().get_button(index));
        fflush(stdout);
        return testing::internal::GetCapturedStdout();
    }

    // Points into the widget owned by the base fixture, and is set only by ask() or a direct
    // build().
    dorovozez::ClearObjectPoolWidget* widget = nullptr;
};

TEST_F(ObjectPools, RefusalDeletesNothingAndClosesTheQuestion)
{
    ask();
    EXPECT_EQ(widget->getConfirmBox().get_title(), "dorovozez_numpad");
    EXPECT_EQ(widget->getConfirmBox().getParentWindow(), &window);
    EXPECT_EQ(answer(0), "message clicked: 0\n");
    EXPECT_FALSE(widget->getConfirmBox().get_visible()) << "a modal box left up locks the terminal";
    EXPECT_TRUE(sandbox.exists("/var/cache/vqel/pool_1A2B.iop"));
    EXPECT_TRUE(sandbox.exists("/var/cache/vqel/sprayer/objects.bin"));
    // No sync call is made when nothing was deleted.
    EXPECT_TRUE(sandbox.stubCalls("sync").empty());
}

TEST_F(ObjectPools, ConsentEmptiesTheCacheFlushesAndClosesTheQuestion)
{
    ask();
    // Consent removes every non-dot entry, including the subdirectory and its contents, and keeps
    // .keep and the cache directory. It calls sync once, and that call is recorded as an empty
    // string, meaning no arguments.
    EXPECT_EQ(answer(1), "message clicked: 1\n");
    EXPECT_FALSE(widget->getConfirmBox().get_visible());
    EXPECT_FALSE(sandbox.exists("/var/cache/vqel/pool_1A2B.iop"));
    EXPECT_FALSE(sandbox.exists("/var/cache/vqel/sprayer"));
    EXPECT_TRUE(sandbox.exists("/var/cache/vqel/.keep")) << "the shell's * leaves dot-files";
    EXPECT_TRUE(sandbox.exists("/var/cache/vqel"));
    EXPECT_EQ(sandbox.stubCalls("sync"), std::vector<std::string> { "" });
}

TEST_F(ObjectPools, CloseRequestHidesTheQuestionUnanswered)
{
    ask();
    // hideDialog hides the question without answering it, so nothing is deleted.
    widget->hideDialog();
    EXPECT_FALSE(widget->getConfirmBox().get_visible());
    EXPECT_TRUE(sandbox.exists("/var/cache/vqel/pool_1A2B.iop"));
}

TEST_F(ObjectPools, RowShowsItsTextAndOkButton)
{
    // Built without asking the question; the row has a label 400 wide and a 48-wide OK button 410
    // pixels right of the label's left edge.
    widget = &build<dorovozez::ClearObjectPoolWidget>();
    EXPECT_EQ(widget->getLabel().get_text(), "Delete Stored ISOBUS Objectpool's");
    const Gtk::Allocation label = widget->getLabel().get_allocation();
    const Gtk::Allocation ok = widget->getOkButton().get_allocation();
    EXPECT_EQ(label.get_width(), 400);
    EXPECT_EQ(ok.get_x() - label.get_x(), 410);
    EXPECT_EQ(ok.get_width(), 48);
}

TEST(SystemInfoPage, KeepsItsFlagAndHasNoChildren)
{
    // Both values of the flag are tried: the flag is only stored, and the page adds no children of
    // its own.
    for (bool enabled : { false, true }) {
        dorovozez::SystemInfo page(enabled);
        EXPECT_EQ(page.isEnabled(), enabled);
        EXPECT_TRUE(page.get_children().empty());
    }
}
