// The pop-up in which the operator sets a date or a time: a row of value
// columns, each with a caption, a large value and finger-sized up and down
// buttons, and a cross (cancel) and a tick (confirm) below.
//
// Values step by one and wrap around at either end of their range. After
// every step the owner's adjuster may correct other columns (a day beyond
// the end of a newly chosen month). The tick emits signal_confirmed and the
// cross hides the window; the tick leaves hiding to the owner, which reads
// the values first.
#pragma once

#include "PopupWindow.h"

#include <gtkmm/fixed.h>
#include <gtkmm/label.h>
#include <sigc++/signal.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace QelK {

class ArrowPixmap;
class GlyphPixmap;
class QelButtonMM;
class QelButtonMM2;

struct ClockColumn {
    std::string caption; // "DD", "hh"
    int minimum = 0;
    int maximum = 0;
    int value = 0;
    int digits = 2; // zero-padded to this width
    // When not empty, value v is shown as names[v - minimum] ("AM", "PM").
    std::vector<std::string> names;
};

class ClockSetWindow : public PopupWindow {
public:
    static constexpr int ButtonSize = 72;
    static constexpr int ColumnWidth = 112;

    ClockSetWindow(QelGeneralMM* general, Gtk::Window* parent, std::vector<ClockColumn> columns);
    ~ClockSetWindow() override;

    int columnCount() const { return static_cast<int>(columns_.size()); }
    const std::string& caption(int column) const;
    int value(int column) const;
    std::string valueText(int column) const;
    // Sets a value within the column's range (clamped) and shows it.
    void setValue(int column, int value);
    // A new upper end for a column; the value is clamped to it.
    void setMaximum(int column, int maximum);

    // Called after every step the operator makes, with this window.
    void setAdjuster(std::function<void(ClockSetWindow&)> adjuster)
    {
        adjuster_ = std::move(adjuster);
    }

    sigc::signal<void> signal_confirmed() { return confirmed_; }

    QelButtonMM& upButton(int column);
    QelButtonMM& downButton(int column);
    QelButtonMM2& okButton();
    QelButtonMM2& cancelButton();

private:
    struct Column {
        ClockColumn data;
        std::unique_ptr<Gtk::Label> caption;
        std::unique_ptr<Gtk::Label> value;
        std::unique_ptr<QelButtonMM> up;
        std::unique_ptr<QelButtonMM> down;
    };

    static int windowWidth(std::size_t columns);
    void step(int column, int delta);
    void showValue(int column);

    std::unique_ptr<ArrowPixmap> upArrow_;
    std::unique_ptr<ArrowPixmap> downArrow_;
    std::unique_ptr<GlyphPixmap> crossGlyph_;
    std::unique_ptr<GlyphPixmap> tickGlyph_;
    Gtk::Fixed layout_;
    std::vector<Column> columns_;
    std::unique_ptr<QelButtonMM2> cancel_;
    std::unique_ptr<QelButtonMM2> ok_;
    std::function<void(ClockSetWindow&)> adjuster_;
    sigc::signal<void> confirmed_;
};

} // namespace QelK
