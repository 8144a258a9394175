// The column of buttons: which rows a scrolled view shows, scrolling a row into sight, the
// place kept on each screen, and the scale for a display.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "app/window/layout.hpp"

namespace app::window {
namespace {

// Rows 0..4 at 0-48, 58-106, 116-264 (a label of several lines), 274-322, 332-380.
Column five_rows() {
    Column column;
    const std::vector<float> heights = {48.0F, 48.0F, 148.0F, 48.0F, 48.0F};
    column.lay_out(heights, 10.0F);
    return column;
}

TEST(WindowColumn, OnlyTheRowsInViewAreFound) {
    const Column column = five_rows();
    EXPECT_EQ(column.extent(), 380.0F);
    struct Row {
        float scroll;
        float height;
        std::size_t first;
        std::size_t last;
    };
    const std::vector<Row> rows = {
        {0.0F, 100.0F, 0, 2},   // row 1 in part
        {0.0F, 58.0F, 0, 1},    // row 1 begins where the view ends
        {48.0F, 10.0F, 1, 1},   // the gap between rows 0 and 1 alone
        {47.0F, 12.0F, 0, 2},
        {120.0F, 100.0F, 2, 3}, // inside the tall row
        {300.0F, 500.0F, 3, 5},
        {380.0F, 100.0F, 5, 5}, // past the end
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "scroll " << row.scroll << ", view " << row.height);
        const Column::Rows seen = column.in_view(row.scroll, row.height);
        EXPECT_EQ(seen.first, row.first);
        EXPECT_EQ(seen.last, row.last);
    }
    EXPECT_EQ(Column{}.in_view(0.0F, 100.0F).last, 0U);
}

TEST(WindowColumn, ScrollingToARowMovesAsLittleAsItCan) {
    const Column column = five_rows();
    EXPECT_EQ(column.scroll_to_show(1, 0.0F, 120.0F), 0.0F);     // already whole
    EXPECT_EQ(column.scroll_to_show(3, 0.0F, 120.0F), 202.0F);   // its bottom to the view's
    EXPECT_EQ(column.scroll_to_show(0, 202.0F, 120.0F), 0.0F);   // its top to the view's
    EXPECT_EQ(column.scroll_to_show(2, 0.0F, 100.0F), 116.0F);   // taller than the view: its top
    EXPECT_EQ(column.scroll_to_show(4, 0.0F, 1000.0F), 0.0F);    // a view longer than the column
    EXPECT_EQ(column.clamp_scroll(1000.0F, 120.0F), 260.0F);
    EXPECT_EQ(column.clamp_scroll(-5.0F, 120.0F), 0.0F);
}

TEST(WindowPlaces, EachScreenIsShownAsItWasLeft) {
    Places places;
    EXPECT_EQ(places.of("ltr_00").scroll, 0.0F);
    EXPECT_FALSE(places.of("ltr_00").focus);
    places.leave("ltr_00", Place{340.0F, 7});
    places.leave("ltr_01", Place{12.0F, std::nullopt});
    places.leave("ltr_00", Place{420.0F, 9});
    EXPECT_EQ(places.of("ltr_00").scroll, 420.0F);
    EXPECT_EQ(places.of("ltr_00").focus, 9U);
    EXPECT_EQ(places.of("ltr_01").scroll, 12.0F);
    EXPECT_EQ(places.of("main_menu").scroll, 0.0F);
}

TEST(WindowScale, FromTheDisplaysDotsPerInch) {
    struct Row {
        float dpi;
        float reference;
        float scale;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    const std::vector<Row> rows = {
        {0.0F, desktop_dpi, 1.0F},   {-1.0F, desktop_dpi, 1.0F},   {nan, desktop_dpi, 1.0F},
        {infinity, desktop_dpi, 1.0F}, {72.0F, desktop_dpi, 1.0F}, {96.0F, desktop_dpi, 1.0F},
        {110.0F, desktop_dpi, 1.25F}, {144.0F, desktop_dpi, 1.5F}, {192.0F, desktop_dpi, 2.0F},
        {420.0F, phone_dpi, 2.75F},   {640.0F, phone_dpi, 4.0F},   {5000.0F, phone_dpi, largest_scale},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.dpi << " dpi");
        EXPECT_EQ(ui_scale(row.dpi, row.reference), row.scale);
    }
}

} // namespace
} // namespace app::window
