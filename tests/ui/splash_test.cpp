// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include "ui/headless_ui.h"
#include "ui/menu.h"

namespace hauler {
namespace {

using testing::Ui;

// Runs the zooming box and the splash picture on consoles without a terminal, then checks the
// window, cursor, waits and cells they leave behind. One backend adds up the requested delays,
// another records the window at every Present, so both the end state and the steps towards it can
// be seen. The picture is drawn in the area where the box ends, columns 4 to 76 and rows 3 to 11.
// A delay of 0 must end in the same picture as a real one.
TEST(ZoomBox, SixteenStepsEndOnTheHelpArea) {
  for (int delay : {0, 25}) {
    Ui ui;
    Screen& s = ui.con.screen;
    for (int r = 1; r <= 25; ++r)
      for (int c = 1; c <= 80; ++c) s.Put(c, r, Cell{'x', 0x07});
    // The box is filled with the attribute in force. 0x10 differs from the 0x07 underneath, so a
    // cell that was missed or wrongly written shows up.
    s.SetTextAttr(0x10);
    ZoomBox(ui.con, delay);
    EXPECT_EQ(s.ClipWindow(), (Rect{4, 3, 76, 11}));
    EXPECT_EQ(s.WhereX(), 1);
    EXPECT_EQ(s.WhereY(), 1);
    EXPECT_EQ(ui.backend().delayed, 16 * delay);
    for (int r = 1; r <= 25; ++r)
      for (int c = 1; c <= 80; ++c) {
        bool inside = c >= 4 && c <= 76 && r >= 3 && r <= 11;
        ASSERT_EQ(s.At(c, r), inside ? (Cell{' ', 0x10}) : (Cell{'x', 0x07}))
            << c << "," << r;
      }
  }
}

// Each step's rectangle, as the screen stands when the step waits: the
// half-widths 9i/4 and half-heights i/4 around column 40, row 7.
TEST(ZoomBox, StepRectangles) {
  // Records the window at each Present and the length of each Delay, with no input passes of its
  // own.
  struct Steps : testing::PassBackend {
    Steps() : PassBackend({}) {}
    void Present(const Screen& s) override { seen.push_back(s.ClipWindow()); }
    void Delay(int ms) override { waits.push_back(ms); }
    std::vector<Rect> seen;
    std::vector<int> waits;
  };
  auto backend = std::make_unique<Steps>();
  // The reference is taken before the pointer is moved into the console; it stays usable as long
  // as con lives.
  Steps& steps = *backend;
  Console con(std::move(backend));
  ZoomBox(con, 7);
  // Integer division cuts the fractions: step 1 gives 9 / 4 = 2, step 7 gives 63 / 4 = 15 and step
  // 16 gives 36, so the last box spans columns 4..76.
  const int b[16] = {2,  4,  6,  9,  11, 13, 15, 18,
                     20, 22, 24, 27, 29, 31, 33, 36};
  const int h[16] = {0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4};
  // An assertion that stops the test, because the loop below indexes the list up to 15.
  ASSERT_EQ(steps.seen.size(), 16u);
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(steps.seen[i], (Rect{40 - b[i], 7 - h[i], 40 + b[i], 7 + h[i]}))
        << "step " << i + 1;
  EXPECT_EQ(steps.waits, std::vector<int>(16, 7));
}

// Screen cell of a picture cell: the picture starts at column 4, row 3.
Cell PictureCell(const Screen& s, int col, int line) {
  return s.At(3 + col, 2 + line);
}

TEST(ShowSplash, GridLettersCreditAndVersion) {
  Ui ui;
  Screen& s = ui.con.screen;
  ShowSplash(ui.con, "3.00beta", 25);
  EXPECT_EQ(s.ClipWindow(), (Rect{4, 3, 76, 11}));
  EXPECT_EQ(s.WhereX(), 73);  // behind line 9
  EXPECT_EQ(s.WhereY(), 9);
  // Sixteen box steps of 25 ms and one more wait of 250 ms, 650 in all.
  EXPECT_EQ(ui.backend().delayed, 16 * 25 + 250);

  auto is = [](Cell c, int ch, int attr) {
    return c.ch == ch && c.attr == attr;
  };
  // The frame of the grid.
  EXPECT_TRUE(is(PictureCell(s, 1, 1), ' ', 0x0F));
  // Codes of code page 437: 218, 191, 192 and 217 are the corners, 194, 195, 180 and 193 the edge
  // junctions, 197 the crossing and 219 the full block.
  EXPECT_TRUE(is(PictureCell(s, 2, 1), 218, 0x0F));
  EXPECT_TRUE(is(PictureCell(s, 3, 1), 194, 0x0F));
  EXPECT_TRUE(is(PictureCell(s, 71, 1), 194, 0x0F));
  EXPECT_TRUE(is(PictureCell(s, 72, 1), 191, 0x0F));
  EXPECT_TRUE(is(PictureCell(s, 2, 5), 195, 0x0F));
  EXPECT_TRUE(is(PictureCell(s, 72, 5), 180, 0x0F));
  EXPECT_TRUE(is(PictureCell(s, 2, 9), 192, 0x0F));
  EXPECT_TRUE(is(PictureCell(s, 40, 9), 193, 0x0F));
  EXPECT_TRUE(is(PictureCell(s, 72, 9), 217, 0x0F));
  // The bar of line 2.
  EXPECT_TRUE(is(PictureCell(s, 3, 2), 197, 0x0F));
  for (int c = 4; c <= 70; ++c)
    EXPECT_TRUE(is(PictureCell(s, c, 2), 219, 0x09));
  EXPECT_TRUE(is(PictureCell(s, 71, 2), 197, 0x0F));
  // Lines 3 to 8: light-blue blocks only in columns 4..45, white grid
  // elsewhere except the yellow texts.
  int blocks = 0;
  for (int line = 3; line <= 8; ++line)
    for (int c = 3; c <= 71; ++c) {
      Cell cell = PictureCell(s, c, line);
      // The attribute decides which rule a cell must meet: light blue is a block, white a grid
      // crossing, and whatever is left has to be yellow text.
      if (cell.attr == 0x09) {
        EXPECT_EQ(cell.ch, 219);
        EXPECT_TRUE(c >= 4 && c <= 45) << c << "," << line;
        ++blocks;
      } else if (cell.attr == 0x0F) {
        EXPECT_EQ(cell.ch, 197) << c << "," << line;
      } else {
        EXPECT_EQ(cell.attr, 0x0E) << c << "," << line;
      }
    }
  // Without a lower bound the loop would also pass on a picture that has no blocks at all.
  EXPECT_GT(blocks, 60);
  // Credit on lines 4 and 5, version on line 8, yellow, blanks around.
  EXPECT_TRUE(is(PictureCell(s, 55, 4), ' ', 0x0E));
  EXPECT_TRUE(is(PictureCell(s, 54, 4), 197, 0x0F));
  EXPECT_TRUE(is(PictureCell(s, 48, 5), ' ', 0x0E));
  EXPECT_TRUE(is(PictureCell(s, 47, 5), 197, 0x0F));
  EXPECT_EQ(s.Text(10, 3 + 51, 3 + 63), " versie 3.00 ");
  EXPECT_TRUE(is(PictureCell(s, 64, 8), 197, 0x0F));
  for (int c = 51; c <= 63; ++c)
    EXPECT_EQ(PictureCell(s, c, 8).attr, 0x0E) << c;
}

}  // namespace
}  // namespace hauler
