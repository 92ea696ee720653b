// The outlines of the program's two shaped windows, as one run of visible
// columns per row, and their one-bit mask data.
//
// The main window's outline follows the tab column on the right (a notch
// between two tabs), the exit tab on the left and the narrower strip below
// the tabs; the configuration button is a rounded square. Other programs'
// windows show through everywhere else, so these spans are part of the
// terminal's look and are kept exactly.
#pragma once

#include <vector>

namespace dorovozez {

struct MaskSpan {
    int first; // first visible column
    int last; // last visible column, inclusive
};

class ShapeMask {
public:
    ShapeMask(int width, std::vector<MaskSpan> rows);

    int width() const { return width_; }
    int height() const { return static_cast<int>(rows_.size()); }
    const MaskSpan& row(int y) const { return rows_[y]; }
    bool isVisible(int x, int y) const;

    // XBM-ordered bits (least significant bit first, rows padded to bytes),
    // the layout gdk_bitmap_create_from_data expects.
    std::vector<unsigned char> bits() const;

    static ShapeMask mainWindow(); // 720 x 736
    static ShapeMask configButton(); // 96 x 96

private:
    int width_;
    std::vector<MaskSpan> rows_;
};

} // namespace dorovozez
