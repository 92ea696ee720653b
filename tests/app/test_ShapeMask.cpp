/*
 * Checks the window outlines. Each parameter row names a window, a row and its inclusive first and
 * last visible columns, and the test checks these against both row() and the packed bit data,
 * including the pixels just outside. A second test checks the two windows' sizes and a few single
 * points.
 */
#include "app/ShapeMask.h"

#include <gtest/gtest.h>

using dorovozez::ShapeMask;

namespace {

struct SpanCase {
    const char* window;
    int row;
    int first;
    int last;
};

std::ostream& operator<<(std::ostream& out, const SpanCase& c)
{
    return out << c.window << " row " << c.row << " = " << c.first << ".." << c.last;
}

// Any name other than "main" selects the configuration button's mask.
ShapeMask maskOf(const char* window)
{
    return std::string(window) == "main" ? ShapeMask::mainWindow() : ShapeMask::configButton();
}

class MaskSpans : public testing::TestWithParam<SpanCase> { };

TEST_P(MaskSpans, RowHasItsVisibleColumns)
{
    const SpanCase& c = GetParam();
    const ShapeMask mask = maskOf(c.window);
    EXPECT_EQ(mask.row(c.row).first, c.first) << c;
    EXPECT_EQ(mask.row(c.row).last, c.last) << c;
    // The bit data agrees with the spans at both ends and just outside them.
    const std::vector<unsigned char> bits = mask.bits();
    // Rows are padded to whole bytes: the 720-wide main window takes 90 bytes per row, the 96-wide
    // button 12.
    const int stride = (mask.width() + 7) / 8;
    // Bit x of a row lies in byte x/8 at bit x%8, counted from the least significant bit; column
    // 103 is byte 12, bit 7.
    auto bit = [&](int x) { return (bits[c.row * stride + x / 8] >> (x % 8)) & 1; };
    EXPECT_EQ(bit(c.first), 1) << c;
    EXPECT_EQ(bit(c.last), 1) << c;
    // At the left edge no column lies outside the span, so nothing is checked there.
    if (c.first > 0) {
        EXPECT_EQ(bit(c.first - 1), 0) << c;
    }
    // Likewise skipped when the span ends at the last column.
    if (c.last + 1 < mask.width()) {
        EXPECT_EQ(bit(c.last + 1), 0) << c;
    }
}

// Row 0 of the main window runs 103..712, leaving 103 hidden columns on the left and 7 on the
// right. At row 95 the right edge pulls in to 712, the deepest point of the notch, and by row 100
// it is back at 718.
INSTANTIATE_TEST_SUITE_P(Outlines, MaskSpans,
    testing::Values(
        // Main window: rounded top corners.
        SpanCase { "main", 0, 103, 712 }, SpanCase { "main", 1, 101, 714 },
        SpanCase { "main", 2, 100, 715 }, SpanCase { "main", 3, 99, 716 },
        SpanCase { "main", 4, 98, 717 }, SpanCase { "main", 5, 98, 717 },
        SpanCase { "main", 6, 97, 718 },
        // A notch at the foot of each tab.
        SpanCase { "main", 90, 97, 718 }, SpanCase { "main", 91, 97, 717 },
        SpanCase { "main", 92, 97, 716 }, SpanCase { "main", 93, 97, 715 },
        SpanCase { "main", 94, 97, 714 }, SpanCase { "main", 95, 97, 712 },
        SpanCase { "main", 96, 97, 714 }, SpanCase { "main", 99, 97, 717 },
        SpanCase { "main", 100, 97, 718 }, SpanCase { "main", 575, 97, 712 },
        SpanCase { "main", 667, 97, 717 }, SpanCase { "main", 671, 97, 712 },
        // The exit tab on the left.
        SpanCase { "main", 317, 97, 718 }, SpanCase { "main", 318, 96, 718 },
        SpanCase { "main", 319, 95, 718 }, SpanCase { "main", 320, 6, 718 },
        SpanCase { "main", 326, 1, 718 }, SpanCase { "main", 383, 1, 712 },
        SpanCase { "main", 407, 1, 718 }, SpanCase { "main", 415, 11, 718 },
        SpanCase { "main", 416, 97, 718 },
        // Below the tabs.
        SpanCase { "main", 672, 97, 630 }, SpanCase { "main", 673, 97, 629 },
        SpanCase { "main", 729, 97, 629 }, SpanCase { "main", 735, 103, 623 },
        // Configuration button: a rounded square.
        SpanCase { "config", 0, 6, 89 }, SpanCase { "config", 1, 5, 90 },
        SpanCase { "config", 2, 4, 91 }, SpanCase { "config", 3, 3, 92 },
        SpanCase { "config", 4, 2, 93 }, SpanCase { "config", 5, 2, 93 },
        SpanCase { "config", 6, 1, 94 }, SpanCase { "config", 87, 1, 94 },
        SpanCase { "config", 88, 2, 93 }, SpanCase { "config", 89, 2, 93 },
        SpanCase { "config", 90, 3, 92 }, SpanCase { "config", 91, 4, 91 },
        SpanCase { "config", 92, 5, 90 }, SpanCase { "config", 93, 7, 88 },
        SpanCase { "config", 94, 9, 86 }, SpanCase { "config", 95, 11, 84 }));

TEST(ShapeMaskSize, WindowsHaveTheirFullSize)
{
    EXPECT_EQ(ShapeMask::mainWindow().width(), 720);
    EXPECT_EQ(ShapeMask::mainWindow().height(), 736);
    EXPECT_EQ(ShapeMask::configButton().width(), 96);
    EXPECT_EQ(ShapeMask::configButton().height(), 96);
    EXPECT_FALSE(ShapeMask::mainWindow().isVisible(0, 0));
    // Column 720 is one past the last column and must read as hidden.
    EXPECT_FALSE(ShapeMask::mainWindow().isVisible(720, 100));
    // Column 1 at row 350 lies inside the exit tab, whose rows start at column 1 from row 326 in
    // the table.
    EXPECT_TRUE(ShapeMask::mainWindow().isVisible(1, 350));
}

} // namespace
