/*
 * Builds the setting pop-up in a fixed layout: one column of caption, up button, value label and
 * down button for each ClockColumn, centred across the window, with the cancel and confirm buttons
 * in the bottom corners. Each column's data lives in columns_ and is the only source for its
 * label; step, setValue and setMaximum change it, then showValue rewrites the label through
 * valueText. Only step, driven by the arrow buttons, wraps around and calls the adjuster.
 */
#include "ClockSetWindow.h"

#include "ArrowPixmap.h"
#include "GlyphPixmap.h"
#include "qeltoolkit/QelButtonMM.h"
#include "qeltoolkit/QelButtonMM2.h"

#include <gdkmm/color.h>
#include <pangomm/fontdescription.h>

#include <algorithm>
#include <cstdio>

namespace QelK {
namespace {

constexpr int Margin = 12;
constexpr int Gap = 12;
constexpr int CaptionHeight = 28;
constexpr int ValueHeight = 64;
constexpr int GlyphSize = 48;
constexpr int ArrowSize = 48;

// The rows stack downward: caption at 12, up buttons at 40, values at 116, down buttons at 184 and
// answers at 280, giving a height of 364.
constexpr int CaptionY = Margin;
constexpr int UpY = CaptionY + CaptionHeight;
constexpr int ValueY = UpY + ClockSetWindow::ButtonSize + 4;
constexpr int DownY = ValueY + ValueHeight + 4;
constexpr int AnswerY = DownY + ClockSetWindow::ButtonSize + 2 * Gap;
constexpr int WindowHeight = AnswerY + ClockSetWindow::ButtonSize + Margin;

} // namespace

int ClockSetWindow::windowWidth(std::size_t columns)
{
    const int count = static_cast<int>(columns);
    const int columnsWidth = count * ColumnWidth + std::max(count - 1, 0) * Gap;
    // Always room for the two answers with a clear gap between them.
    return std::max(2 * Margin + columnsWidth, 2 * Margin + 3 * ButtonSize);
}

ClockSetWindow::ClockSetWindow(
    QelGeneralMM* general, Gtk::Window* parent, std::vector<ClockColumn> columns)
    : PopupWindow(general, parent, windowWidth(columns.size()), WindowHeight)
    , upArrow_(std::make_unique<ArrowPixmap>(ArrowPixmap::Direction::Up, ArrowSize))
    , downArrow_(std::make_unique<ArrowPixmap>(ArrowPixmap::Direction::Down, ArrowSize))
    , crossGlyph_(std::make_unique<GlyphPixmap>(GlyphPixmap::Shape::Cross, GlyphSize))
    , tickGlyph_(std::make_unique<GlyphPixmap>(GlyphPixmap::Shape::Tick, GlyphSize))
    , cancel_(std::make_unique<QelButtonMM2>(general, ButtonSize))
    , ok_(std::make_unique<QelButtonMM2>(general, ButtonSize))
{
    const int count = static_cast<int>(columns.size());
    const int columnsWidth = count * ColumnWidth + std::max(count - 1, 0) * Gap;
    const int left = (getWidth() - columnsWidth) / 2;

    for (int i = 0; i < count; ++i) {
        Column column;
        column.data = std::move(columns[i]);
        // A maximum below the minimum is raised to it, leaving a one-value column, and the
        // starting value is clamped into range.
        column.data.maximum = std::max(column.data.maximum, column.data.minimum);
        column.data.value = std::clamp(column.data.value, column.data.minimum, column.data.maximum);
        const int x = left + i * (ColumnWidth + Gap);

        column.caption = std::make_unique<Gtk::Label>(column.data.caption);
        column.caption->modify_fg(Gtk::STATE_NORMAL, Gdk::Color("#bfbfbf"));
        column.caption->modify_font(
            Pango::FontDescription("VQel Mono 3x4,DejaVu Sans Mono,Monospace Bold 14"));
        column.caption->set_size_request(ColumnWidth, CaptionHeight);
        layout_.put(*column.caption, x, CaptionY);

        column.up = std::make_unique<QelButtonMM>(general, ButtonSize);
        column.up->set_image(upArrow_->pixmap(), upArrow_->mask());
        layout_.put(*column.up, x + (ColumnWidth - ButtonSize) / 2, UpY);

        column.value = std::make_unique<Gtk::Label>();
        column.value->modify_fg(Gtk::STATE_NORMAL, Gdk::Color("white"));
        column.value->modify_font(
            Pango::FontDescription("VQel Mono 3x4,DejaVu Sans Mono,Monospace Bold 28"));
        column.value->set_size_request(ColumnWidth, ValueHeight);
        layout_.put(*column.value, x, ValueY);

        column.down = std::make_unique<QelButtonMM>(general, ButtonSize);
        column.down->set_image(downArrow_->pixmap(), downArrow_->mask());
        layout_.put(*column.down, x + (ColumnWidth - ButtonSize) / 2, DownY);

        // The handlers capture the index rather than a reference to the column, since columns_ may
        // reallocate as it grows.
        column.up->signal_clicked().connect([this, i](QelButtonMM*) { step(i, +1); });
        column.down->signal_clicked().connect([this, i](QelButtonMM*) { step(i, -1); });
        columns_.push_back(std::move(column));
        // Called only after the push_back, since showValue looks the column up in columns_.
        showValue(i);
    }

    cancel_->set_image(crossGlyph_->pixmap(), crossGlyph_->mask());
    ok_->set_image(tickGlyph_->pixmap(), tickGlyph_->mask());
    layout_.put(*cancel_, Margin, AnswerY);
    layout_.put(*ok_, getWidth() - Margin - ButtonSize, AnswerY);
    cancel_->signal_clicked().connect([this](QelButtonMM2*) { hide(); });
    ok_->signal_clicked().connect([this](QelButtonMM2*) { confirmed_.emit(); });

    add(layout_);
    layout_.show_all();
}

ClockSetWindow::~ClockSetWindow() = default;

const std::string& ClockSetWindow::caption(int column) const
{
    // at() throws std::out_of_range for a column index outside the row, here and in every column
    // accessor below.
    return columns_.at(column).data.caption;
}

int ClockSetWindow::value(int column) const { return columns_.at(column).data.value; }

std::string ClockSetWindow::valueText(int column) const
{
    const ClockColumn& data = columns_.at(column).data;
    const std::size_t index = static_cast<std::size_t>(data.value - data.minimum);
    // With names, the value's offset from the minimum picks the name, and an offset outside the
    // list gives an empty string.
    if (!data.names.empty())
        return index < data.names.size() ? data.names[index] : std::string();
    char text[16];
    // Zero-padded to digits: value 5 with digits 2 gives 05, value 2 with digits 4 gives 0002.
    std::snprintf(text, sizeof text, "%0*d", data.digits, data.value);
    return text;
}

void ClockSetWindow::setValue(int column, int value)
{
    ClockColumn& data = columns_.at(column).data;
    data.value = std::clamp(value, data.minimum, data.maximum);
    showValue(column);
}

void ClockSetWindow::setMaximum(int column, int maximum)
{
    ClockColumn& data = columns_.at(column).data;
    data.maximum = std::max(maximum, data.minimum);
    // Re-clamps the current value: a day column at 31 whose maximum becomes 28 shows 28.
    setValue(column, data.value);
}

QelButtonMM& ClockSetWindow::upButton(int column) { return *columns_.at(column).up; }

QelButtonMM& ClockSetWindow::downButton(int column) { return *columns_.at(column).down; }

QelButtonMM2& ClockSetWindow::okButton() { return *ok_; }

QelButtonMM2& ClockSetWindow::cancelButton() { return *cancel_; }

void ClockSetWindow::step(int column, int delta)
{
    ClockColumn& data = columns_.at(column).data;
    int value = data.value + delta;
    // Wraps instead of stopping: with a range of 1 to 12, up from 12 gives 1 and down from 1 gives
    // 12.
    if (value > data.maximum)
        value = data.minimum;
    else if (value < data.minimum)
        value = data.maximum;
    data.value = value;
    showValue(column);
    // Runs after the new value is shown, so the adjuster sees it and may call setMaximum or
    // setValue on other columns; those do not call the adjuster again.
    if (adjuster_)
        adjuster_(*this);
}

void ClockSetWindow::showValue(int column)
{
    columns_.at(column).value->set_text(valueText(column));
}

} // namespace QelK
