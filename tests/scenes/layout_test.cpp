// Rows and columns: parts keep their sizes and order, the rest is shared, gaps sit between.
#include "scenes/layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace tw::scenes {
namespace {

constexpr Rect kPanel{100, 200, 800, 1000};

void ExpectRect(const Rect& seen, const Rect& wanted) {
  EXPECT_FLOAT_EQ(seen.x, wanted.x);
  EXPECT_FLOAT_EQ(seen.y, wanted.y);
  EXPECT_FLOAT_EQ(seen.w, wanted.w);
  EXPECT_FLOAT_EQ(seen.h, wanted.h);
}

TEST(LayoutTest, RowsKeepFixedHeightsAndShareTheRest) {
  // 100 and 200 fixed, two gaps of 50: 600 left for the two rest rows.
  std::vector<Box> rows = Box(kPanel).Rows({100, kRest, 200, kRest}, 50);
  ASSERT_EQ(rows.size(), 4u);
  ExpectRect(rows[0], {100, 200, 800, 100});
  ExpectRect(rows[1], {100, 350, 800, 275});
  ExpectRect(rows[2], {100, 675, 800, 200});
  ExpectRect(rows[3], {100, 925, 800, 275});  // ends at the panel's foot
}

TEST(LayoutTest, ColumnsSplitAcrossAndRestNeverGoesNegative) {
  std::vector<Box> columns = Box(kPanel).Columns(4, 20);
  ExpectRect(columns[0], {100, 200, 185, 1000});
  ExpectRect(columns[3], {715, 200, 185, 1000});
  // Fixed parts wider than the panel leave nothing, not less than nothing, to the rest.
  std::vector<Box> crowded = Box(kPanel).Columns({500, kRest, 500});
  EXPECT_FLOAT_EQ(crowded[1].rect().w, 0);
}

TEST(LayoutTest, CellsFillRowByRowAndChildrenFollowTheirParent) {
  Box grid(kPanel);
  ExpectRect(grid.Cell(0, 3, 300, 10), {100, 200, 260, 300});
  ExpectRect(grid.Cell(4, 3, 300, 10), {370, 510, 260, 300});
  ExpectRect(grid.Inset(50, 20), {150, 220, 700, 960});
  ExpectRect(grid.Centered(200, 100), {400, 650, 200, 100});
  // Moving the parent moves what is laid out in it.
  Box moved(Rect{kPanel.x + 30, kPanel.y, kPanel.w, kPanel.h});
  EXPECT_FLOAT_EQ(moved.Rows(3)[2].Columns(2)[1].rect().x,
                  grid.Rows(3)[2].Columns(2)[1].rect().x + 30);
}

}  // namespace
}  // namespace tw::scenes
