// SPDX-License-Identifier: GPL-2.0-or-later
// The text-window rules of the in-memory screen.
#include "ui/screen.h"

#include <gtest/gtest.h>

#include <string>

namespace hauler {
namespace {

// Drives the in-memory screen directly, with no console or backend, and reads back cells, cursor
// and attribute. Window, GotoXY and the colour setters prepare the state that Write, WriteLn and
// ClrScr then act on. Cursor positions count from 1 inside the window, while At, Text, Put and the
// rectangle calls take absolute screen positions. At takes the column first, Text the row first.
// Tables build a new Screen for each row, so no case sees the state of another. Trailing blanks
// are stripped here so that expected rows can be written short.
std::string Trimmed(const Screen& s, int row) {
  std::string t = s.RowText(row);
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

TEST(ScreenWindowTest, ImpossibleRectanglesAreIgnored) {
  struct Case {
    int x1, y1, x2, y2;
    bool taken;
  };
  // The first three are accepted, the single cell 5,5..5,5 among them. Each of the others breaks
  // one bound: x1 or y1 is 0, x2 is 81, y2 is 26, or a start lies one past its end (21 > 20, 9 >
  // 8).
  const Case cases[] = {
      {10, 5, 20, 8, true},   {1, 1, 80, 25, true},  {5, 5, 5, 5, true},
      {0, 5, 20, 8, false},   {10, 0, 20, 8, false}, {10, 5, 81, 8, false},
      {10, 5, 20, 26, false}, {21, 5, 20, 8, false}, {10, 9, 20, 8, false},
  };
  for (const auto& c : cases) {
    Screen s;
    // A window and cursor that differ from both the full screen and the home position, so that a
    // refused call is seen to leave the two alone, not to reset them.
    s.Window(2, 2, 30, 10);
    s.GotoXY(4, 3);
    s.Window(c.x1, c.y1, c.x2, c.y2);
    SCOPED_TRACE(std::to_string(c.x1) + "," + std::to_string(c.y1) + "," +
                 std::to_string(c.x2) + "," + std::to_string(c.y2));
    if (c.taken) {
      EXPECT_EQ(s.ClipWindow(), (Rect{c.x1, c.y1, c.x2, c.y2}));
      EXPECT_EQ(s.WhereX(), 1);  // setting the window homes the cursor
      EXPECT_EQ(s.WhereY(), 1);
    } else {
      EXPECT_EQ(s.ClipWindow(), (Rect{2, 2, 30, 10}));
      EXPECT_EQ(s.WhereX(), 4);
      EXPECT_EQ(s.WhereY(), 3);
    }
  }
}

TEST(ScreenCursorTest, GotoXYIsRelativeAndIgnoresMovesOutside) {
  struct Case {
    int x, y;
    int wantX, wantY;
  };
  // Window 11..20 x 6..9: 10 columns, 4 rows. Start at (2,2).
  const Case cases[] = {
      {1, 1, 1, 1}, {10, 4, 10, 4}, {11, 1, 2, 2}, {1, 5, 2, 2},
      {0, 1, 2, 2}, {1, 0, 2, 2},   {-3, 2, 2, 2},
  };
  for (const auto& c : cases) {
    Screen s;
    s.Window(11, 6, 20, 9);
    // Starting at (2,2) tells an ignored move from a clamped or homed one: clamping (11,1) would
    // give (10,1), homing would give (1,1).
    s.GotoXY(2, 2);
    s.GotoXY(c.x, c.y);
    EXPECT_EQ(s.WhereX(), c.wantX) << c.x << "," << c.y;
    EXPECT_EQ(s.WhereY(), c.wantY) << c.x << "," << c.y;
  }
  Screen s;
  s.Window(11, 6, 20, 9);
  s.GotoXY(3, 2);
  s.Write("X");
  // Relative (3,2) in a window that starts at 11,6 is screen column 11 + 3 - 1 = 13 and row 6 + 2
  // - 1 = 7.
  EXPECT_EQ(s.At(13, 7).ch, 'X');
}

TEST(ScreenClearTest, ClrScrFillsOnlyTheWindowInTheCurrentColours) {
  Screen s;
  s.TextBackground(1);
  s.TextColor(14);
  s.Window(3, 2, 5, 3);
  // The cursor is moved off home first, or the check that ClrScr homes it would prove nothing.
  s.GotoXY(2, 2);
  s.ClrScr();
  EXPECT_EQ(s.WhereX(), 1);
  EXPECT_EQ(s.WhereY(), 1);
  // The loops take in a margin of one cell around the window 3..5 by 2..3, where the start
  // attribute 0x07 must survive. Inside, background 1 and foreground 14 give 0x1E.
  for (int row = 1; row <= 4; ++row)
    for (int col = 2; col <= 6; ++col) {
      const bool inside = col >= 3 && col <= 5 && row >= 2 && row <= 3;
      EXPECT_EQ(s.At(col, row),
                (Cell{' ', inside ? std::uint8_t{0x1E} : std::uint8_t{0x07}}))
          << col << "," << row;
    }
}

TEST(ScreenWriteTest, WrapsAtTheWindowsRightEdgeAndScrollsAtItsBottom) {
  Screen s;
  s.Window(1, 1, 80, 25);
  s.Write(std::string(80, '.'));  // row 1 outside the window, kept
  s.GotoXY(1, 5);
  s.Write(std::string(80, '#'));  // row 5 below, kept
  s.Window(5, 2, 8, 4);           // 4 columns, 3 rows
  s.TextBackground(2);
  // Fourteen letters go into twelve cells. The twelfth, 'l', fills the last cell and scrolls at
  // once, so 'm' and 'n' land on the fresh bottom row.
  s.Write("abcdefghijklmn");
  // abcd / efgh / ijkl, then "mn" scrolled in: efgh / ijkl / mn
  EXPECT_EQ(s.Text(2, 5, 8), "efgh");
  EXPECT_EQ(s.Text(3, 5, 8), "ijkl");
  EXPECT_EQ(s.Text(4, 5, 8), "mn  ");
  // No letter reaches column 8 of the last row, so its attribute comes from the scroll itself:
  // background 2 under the start foreground 7.
  EXPECT_EQ(s.At(8, 4).attr, 0x27);  // the new row in the current colours
  EXPECT_EQ(s.WhereX(), 3);
  EXPECT_EQ(s.WhereY(), 3);
  EXPECT_EQ(s.Text(1, 1, 80), std::string(80, '.'));
  EXPECT_EQ(s.Text(5, 1, 80), std::string(80, '#'));
  // The cells left and right of the window on a scrolled row must not move or be written.
  EXPECT_EQ(s.Text(2, 1, 4), "    ");
  EXPECT_EQ(s.Text(2, 9, 10), "  ");
}

TEST(ScreenWriteTest, WritingTheLastCellOfTheWindowMovesOnAtOnce) {
  Screen s;
  s.Window(1, 1, 80, 25);
  s.GotoXY(1, 1);
  s.Write("top");
  s.GotoXY(80, 25);
  s.Write("Z");  // the bottom-right cell scrolls the whole screen
  // The cursor does not wait on the last cell for another character. 'Z' is already one row up,
  // and "top" has left the screen.
  EXPECT_EQ(s.Text(24, 80, 80), "Z");
  EXPECT_EQ(Trimmed(s, 25), "");
  EXPECT_EQ(Trimmed(s, 1), "");
  EXPECT_EQ(s.WhereX(), 1);
  EXPECT_EQ(s.WhereY(), 25);
}

// A line feed keeps the column: "abc\nX" puts X in column 4 of row 2. A backspace moves without
// erasing: "abc\b\bX" goes back from column 4 to 2, overwrites 'b' and ends in column 3.
TEST(ScreenWriteTest, ControlCharacters) {
  struct Case {
    const char* text;
    const char* row1;
    const char* row2;
    int x, y;
  };
  // Window columns 1..6, rows 1..2, cursor starting at (1,1).
  const Case cases[] = {
      {"abc\rX", "Xbc", "", 2, 1},
      {"abc\nX", "abc", "   X", 5, 2},
      {"abc\r\nX", "abc", "X", 2, 2},
      {"abc\b\bX", "aXc", "", 3, 1},
      {"\b\bX", "X", "", 2, 1},  // backspace stops at column 1
      {"ab\a\ac", "abc", "", 4, 1},
      {"a\n\nb", "", " b", 3, 2},  // line feed at the bottom scrolls
  };
  for (const auto& c : cases) {
    Screen s;
    s.Window(1, 1, 6, 2);
    s.Write(c.text);
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Trimmed(s, 1), c.row1);
    EXPECT_EQ(Trimmed(s, 2), c.row2);
    EXPECT_EQ(s.WhereX(), c.x);
    EXPECT_EQ(s.WhereY(), c.y);
  }
  Screen s;
  s.Write("\a\ax\a");
  // Each bell character is counted and takes no cell, so 'x' still stands in column 1.
  EXPECT_EQ(s.bells, 3);
  EXPECT_EQ(Trimmed(s, 1), "x");
}

TEST(ScreenWriteTest, BackspaceAndCarriageReturnStayInTheWindow) {
  Screen s;
  s.Window(10, 3, 20, 5);
  // Three backspaces from relative column 3 stop at column 1. X replaces 'a', then Y replaces X
  // after the carriage return, which leaves "Yb" in screen columns 10 and 11 and column 9
  // untouched.
  s.Write("ab\b\b\bX\rY");
  EXPECT_EQ(s.Text(3, 9, 12), " Yb ");
}

TEST(ScreenWriteTest, WriteLnEndsTheLine) {
  Screen s;
  s.Window(3, 3, 10, 4);
  s.WriteLn("one");
  // The window has two rows, so the line feed after "two" is the first to scroll.
  s.WriteLn("two");
  s.WriteLn("three");
  // The last line feed scrolled "three" up and left an empty row.
  EXPECT_EQ(s.Text(3, 3, 10), "three   ");
  EXPECT_EQ(s.Text(4, 3, 10), "        ");
  EXPECT_EQ(s.WhereY(), 2);
  EXPECT_EQ(s.WhereX(), 1);
}

TEST(ScreenColourTest, ForegroundAndBackgroundRules) {
  struct Case {
    int fg, bg;
    std::uint8_t attr;
  };
  const Case cases[] = {
      {15, 1, 0x1F}, {143, 1, 0x9F},  // above 15: low four bits and blink
      {16, 0, 0x80}, {31, 4, 0xCF},
      {7, 15, 0x77},  // background: low three
      {14, 9, 0x1E}, {0x0F | 0x40, 0, 0x8F},
  };
  for (const auto& c : cases) {
    Screen s;
    s.TextColor(c.fg);
    s.TextBackground(c.bg);
    EXPECT_EQ(s.TextAttr(), c.attr) << c.fg << "/" << c.bg;
    // The setters and the free function must agree. For 143 on 1, the low four bits are 15, blink
    // adds 0x80 and the background 0x10, which makes 0x9F.
    EXPECT_EQ(ColourAttr(c.fg, c.bg), c.attr) << c.fg << "/" << c.bg;
  }
  // The names: the start colours, the help page's blinking white, the
  // pane windows' yellow on red.
  EXPECT_EQ(Screen().TextAttr(), ColourAttr(kLightGray, kBlack));
  EXPECT_EQ(ColourAttr(kLightGray, kBlack), 0x07);
  EXPECT_EQ(ColourAttr(kWhite + kBlink, kBlue), 0x9F);
  // The background goes in the high byte and the foreground in the low one: 4 and 14 give 0x040E.
  EXPECT_EQ(WindowColours(kYellow, kRed), 0x040E);
  // A later foreground without blink clears it; the background keeps it.
  Screen s;
  s.TextColor(143);
  s.TextBackground(3);
  EXPECT_EQ(s.TextAttr(), 0xBF);
  s.TextColor(2);
  EXPECT_EQ(s.TextAttr(), 0x32);
}

TEST(ScreenRectTest, ReadAndWriteRectanglesRowByRow) {
  Screen s;
  s.Window(1, 1, 80, 25);
  s.GotoXY(1, 2);
  s.Write("abcdef");
  s.GotoXY(1, 3);
  s.Write("ghijkl");
  const auto cells = s.ReadRect(Rect{2, 2, 4, 3});
  ASSERT_EQ(cells.size(), 6u);
  std::string text;
  for (const auto& c : cells) text.push_back(static_cast<char>(c.ch));
  // Three columns by two rows come back as one flat list, the whole upper row before the lower.
  EXPECT_EQ(text, "bcdhij");
  s.WriteRect(Rect{10, 10, 12, 11}, cells);
  EXPECT_EQ(s.Text(10, 10, 12), "bcd");
  EXPECT_EQ(s.Text(11, 10, 12), "hij");

  // Off the screen: reads blank, writes dropped, the rest placed.
  const auto edge = s.ReadRect(Rect{79, 25, 81, 26});
  ASSERT_EQ(edge.size(), 6u);
  EXPECT_EQ(edge[2], Cell{});
  s.WriteRect(Rect{79, 24, 81, 24}, {Cell{'1', 7}, Cell{'2', 7}, Cell{'3', 7}});
  EXPECT_EQ(s.Text(24, 79, 80), "12");
  EXPECT_EQ(s.At(81, 24), Cell{});
}

TEST(ScreenVersionTest, ChangesWithCellsAndCursor) {
  Screen s;
  auto v = s.version();
  s.Write("a");
  EXPECT_NE(s.version(), v);
  v = s.version();
  s.GotoXY(5, 5);
  EXPECT_NE(s.version(), v);
  v = s.version();
  // Setting a colour changes no cell and does not move the cursor, so like the two reads below it
  // must leave the version alone.
  s.TextColor(4);
  (void)s.RowText(1);
  (void)s.ReadRect(Rect{1, 1, 5, 5});
  EXPECT_EQ(s.version(), v);
  s.Put(3, 3, Cell{'x', 7});
  EXPECT_NE(s.version(), v);
}

}  // namespace
}  // namespace hauler
