/*
 * Builds the two fixed window outlines, one run of visible columns per row, and packs them into
 * one-bit mask data. Each named constructor starts every row as a plain rectangle span, then
 * overwrites rows for the rounded corners, notches, exit tab and lower strip, and hands the rows
 * to the constructor. isVisible and bits read only those spans, so changing the outline means
 * editing the span tables.
 */
#include "app/ShapeMask.h"

#include <cstddef>
#include <utility>

namespace dorovozez {

ShapeMask::ShapeMask(int width, std::vector<MaskSpan> rows)
    : width_(width)
    , rows_(std::move(rows))
{
}

bool ShapeMask::isVisible(int x, int y) const
{
    if (y < 0 || y >= height() || x < 0 || x >= width_)
        return false;
    // Both ends are inclusive, so the span {97, 718} shows 622 columns. A row whose first is above
    // its last shows nothing.
    return x >= rows_[y].first && x <= rows_[y].last;
}

std::vector<unsigned char> ShapeMask::bits() const
{
    // Each row is padded to whole bytes: width 720 gives 90 bytes per row, width 96 gives 12.
    const int stride = (width_ + 7) / 8;
    std::vector<unsigned char> data(static_cast<std::size_t>(stride) * rows_.size(), 0);
    for (int y = 0; y < height(); ++y) {
        // Stopping at width_ keeps a span that runs past the width from setting bits in the next
        // row's bytes.
        for (int x = rows_[y].first; x <= rows_[y].last && x < width_; ++x) {
            // Column 13 of a row lands in byte 1 of that row, bit 5 (least significant first).
            if (x >= 0)
                data[static_cast<std::size_t>(y) * stride + x / 8]
                    |= static_cast<unsigned char>(1u << (x % 8));
        }
    }
    return data;
}

ShapeMask ShapeMask::mainWindow()
{
    const int width = 720;
    const int height = 736;
    const int tabRows = 672;
    // Every row starts as the full body from column 97 to 718; columns 0 to 96 stay hidden except
    // where the exit tab below moves first to the left.
    std::vector<MaskSpan> rows(height, MaskSpan { 97, 718 });

    // Rounded top corners.
    const int topInset[] = { 6, 4, 3, 2, 1, 1 };
    for (int y = 0; y < 6; ++y)
        rows[y] = { 97 + topInset[y], 718 - topInset[y] };

    // A notch in the right edge at the foot of every tab.
    const int notchEnds[] = { 717, 716, 715, 714, 712, 714, 715, 716, 717 };
    // Notch centres fall on rows 95, 191, … 671, seven notches, each spanning nine rows from
    // centre-4 to centre+4 and deepest (712) on the centre row.
    for (int notch = 95; notch < tabRows; notch += 96) {
        for (int k = 0; k < 9; ++k) {
            const int y = notch - 4 + k;
            // For the last notch, rows 672 to 675 belong to the narrower strip below the tabs and
            // are set there, so they are skipped here.
            if (y < tabRows)
                rows[y].last = notchEnds[k];
        }
    }

    // The exit tab reaches out to the left, with a small flare above it.
    rows[318].first = 96;
    rows[319].first = 95;
    const int exitTop[] = { 6, 5, 4, 3, 2, 2 }; // rows 320..325
    const int exitBottom[] = { 2, 2, 3, 4, 5, 6, 8, 11 }; // rows 408..415
    for (int k = 0; k < 6; ++k)
        rows[320 + k].first = exitTop[k];
    // Rows 320 to 415 form the exit tab; between its flared top and bottom rows the window starts
    // at column 1.
    for (int y = 326; y <= 407; ++y)
        rows[y].first = 1;
    for (int k = 0; k < 8; ++k)
        rows[408 + k].first = exitBottom[k];

    // Below the tabs the window is only as wide as the pages, with rounded
    // lower corners.
    rows[672] = { 97, 630 };
    // Rows 673 on take the narrower strip width; this must run before the rounded bottom rows,
    // which overwrite the last six.
    for (int y = 673; y < height; ++y)
        rows[y] = { 97, 629 };
    const int bottomInset[] = { 1, 1, 2, 3, 4, 6 }; // rows 730..735
    for (int k = 0; k < 6; ++k)
        rows[730 + k] = { 97 + bottomInset[k], 629 - bottomInset[k] };

    return ShapeMask(width, std::move(rows));
}

ShapeMask ShapeMask::configButton()
{
    // Every row starts at columns 1 to 94; the top six and bottom eight rows are then rounded
    // inward.
    std::vector<MaskSpan> rows(96, MaskSpan { 1, 94 });
    const MaskSpan top[] = { { 6, 89 }, { 5, 90 }, { 4, 91 }, { 3, 92 }, { 2, 93 }, { 2, 93 } };
    for (int y = 0; y < 6; ++y)
        rows[y] = top[y];
    const MaskSpan bottom[] = { { 2, 93 }, { 2, 93 }, { 3, 92 }, { 4, 91 }, { 5, 90 }, { 7, 88 },
        { 9, 86 }, { 11, 84 } }; // rows 88..95
    for (int k = 0; k < 8; ++k)
        rows[88 + k] = bottom[k];
    return ShapeMask(96, std::move(rows));
}

} // namespace dorovozez
