// One row of the VT settings page for a whole number: a caption on the left
// and, on the right, a numeric entry that opens the toolkit's numpad when
// tapped. 485 x 48 pixels: caption 385 wide, entry 100.
//
// The row passes on what its entry reports: the value the operator entered
// on the numpad, and the question whether a typed candidate is acceptable,
// so that the owner's verdict (refusing a number another setting already
// uses, say) reaches the numpad while the operator types.
#pragma once

#include "widgets/QelNumEntryMM.h"

#include <gtkmm/fixed.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>
#include <sigc++/signal.h>

#include <memory>
#include <string>

namespace QelK {
class QelGeneralMM;
}

namespace dorovozez {

class NumericWidget : public Gtk::Fixed {
public:
    static constexpr int Width = 485;
    static constexpr int Height = 48;
    static constexpr int CaptionWidth = 385;

    // Without a context (null) the row makes one of its own. The value is
    // shown as given until setValue.
    NumericWidget(
        QelK::QelGeneralMM* context, int value, int min, int max, const std::string& caption);
    ~NumericWidget() override;
    NumericWidget(const NumericWidget&) = delete;
    NumericWidget& operator=(const NumericWidget&) = delete;

    // The window the numpad opens over.
    void setParentWindow(Gtk::Window* window);
    Gtk::Window* getParentWindow() const { return parentWindow; }

    int getValue() const { return entry.get_value(); }
    // The value clamped into the range.
    void setValue(int value);

    sigc::signal<void, int>& signal_value_entered() { return valueEnteredSignal; }
    sigc::signal<void, int, bool&>& signal_check_value() { return checkValueSignal; }

    QelK::QelNumEntryMM<int>& getEntry() { return entry; }
    const Gtk::Label& getCaption() const { return caption; }

private:
    void on_value_entered(int value);
    void on_check_value(int value, bool& accept);

    // Declared first: the entry is built with the context.
    std::unique_ptr<QelK::QelGeneralMM> ownContext;
    QelK::QelGeneralMM* context;
    Gtk::Label caption;
    QelK::QelNumEntryMM<int> entry;
    sigc::signal<void, int> valueEnteredSignal;
    sigc::signal<void, int, bool&> checkValueSignal;
    Gtk::Window* parentWindow = nullptr;
};

} // namespace dorovozez
