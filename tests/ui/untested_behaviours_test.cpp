// SPDX-License-Identifier: GPL-2.0-or-later
// Cases that each catch one fault the other console tests let through:
// an edit field that runs past its window on one axis only, and the OK
// button while a smaller window is in force.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/headless_ui.h"
#include "ui/menu.h"
#include "ui/windows.h"

namespace hauler {
namespace {

using testing::Pass;
using testing::PassBackend;
using testing::Script;
using testing::Ui;

// The screen filled with 'z' on attribute 0x07, to see every cell written.
void Fill(Screen& s) {
  for (int r = 1; r <= Screen::kRows; ++r)
    for (int c = 1; c <= Screen::kCols; ++c) s.Put(c, r, Cell{'z', 0x07});
}

TEST(EditFieldPastTheWindow, OnlyTheCellsInsideAreWritten) {
  // Clip window 3..70, 2..20; the field 10 wide.
  struct Case {
    const char* what;
    int x, y;          // field start in the window
    int row;           // absolute row of the field
    int first, shown;  // first absolute column, cells inside the window
  } cases[] = {
      {"past the right edge, row inside", 65, 5, 6, 67, 4},
      {"below the bottom, columns inside", 10, 20, 21, 12, 0},
  };
  for (const auto& c : cases) {
    Ui ui(Script({"\"ABCDEFGHIJ", "Enter"}));
    Screen& s = ui.con.screen;
    Fill(s);
    s.Window(3, 2, 70, 20);
    EXPECT_EQ(EditLine(ui.con, c.x, c.y, 10), "ABCDEFGHIJ") << c.what;
    const std::string typed = "ABCDEFGHIJ";
    for (int i = 0; i < 10; ++i) {
      const Cell cell = s.At(c.first + i, c.row);
      if (i < c.shown) {
        EXPECT_EQ(cell.ch, typed[std::size_t(i)]) << c.what << " " << i;
        EXPECT_EQ(cell.attr, 0x70) << c.what << " " << i;
      } else {
        EXPECT_EQ(cell.ch, 'z') << c.what << " " << i;
        EXPECT_EQ(cell.attr, 0x07) << c.what << " " << i;
      }
    }
    // Nothing scrolled, nothing else written.
    EXPECT_EQ(s.RowText(1), std::string(80, 'z')) << c.what;
    EXPECT_EQ(s.RowText(25), std::string(80, 'z')) << c.what;
  }
}

TEST(OkButtonInASmallerWindow, StandsAtItsScreenCell) {
  // A left press on the button's screen cell (column 37, row 10) ends
  // the wait; the button was drawn there, not relative to the window.
  using K = MouseEvent::Kind;
  Console con(std::make_unique<PassBackend>(
      std::vector<Pass>{{{}, {{K::kPress, kMouseLeft, 38, 9}}}}));
  Screen& s = con.screen;
  Fill(s);
  s.Window(20, 5, 60, 15);
  OkButton(con, 37, 10);
  EXPECT_EQ(s.Text(10, 37, 42), "[ OK ]");
  EXPECT_EQ(s.Text(14, 56, 61), "zzzzzz");  // where the window would put it
  EXPECT_EQ(s.ClipWindow(), Rect{});
}

}  // namespace
}  // namespace hauler
