// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include "ui/headless_ui.h"
#include "ui/menu.h"

namespace hauler {
namespace {

using testing::Fill;
using testing::Script;
using testing::Ui;

// A token in keys that starts with a quote types the characters after it; the others each name one
// key.
struct EditCase {
  const char* what;
  int width;
  std::vector<std::string> keys;  // Enter is added
  std::string text;
  int cursor;  // 1-based position in the text after the last key
};

// The field stands at column 10, row 5 of a clip window 3..70, 2..20.
constexpr int kWinX = 3, kWinY = 2, kFieldX = 10, kFieldY = 5;

TEST(EditLine, Keys) {
  // On a full field the cursor stays on the last column: with width 3, the D of "ABCD" replaces C
  // and gives "ABD", cursor 3. Backspace then removes the character before the cursor, the B, and
  // leaves "AD" with the cursor on 2.
  const EditCase cases[] = {
      {"typing", 8, {"\"ABC"}, "ABC", 4},
      {"R is a letter like any other", 8, {"\"RX"}, "RX", 3},
      {"full field: the last character is replaced", 3, {"\"ABCD"}, "ABD", 3},
      {"backspace on a full field", 3, {"\"ABCD", "Backspace"}, "AD", 2},
      {"backspace at position 1",
       8,
       {"Backspace", "\"A", "Home", "Backspace"},
       "A",
       1},
      {"Home, Del", 8, {"\"ABC", "Home", "Del"}, "BC", 1},
      {"Del behind the text", 8, {"\"ABC", "Del"}, "ABC", 4},
      {"Home, Ins", 8, {"\"ABC", "Home", "Ins"}, " ABC", 1},
      {"Ins on a full field drops the last character",
       3,
       {"\"ABC", "Home", "Right", "Ins"},
       "A B",
       2},
      {"End on an empty text", 8, {"End"}, "", 1},
      {"Right stops one behind the text",
       8,
       {"\"AB", "Home", "Right", "Right", "Right", "Right"},
       "AB",
       3},
      {"Left stops at 1", 8, {"\"AB", "Left", "Left", "Left"}, "AB", 1},
      {"overwrite in the middle",
       8,
       {"\"ABC", "Home", "Right", "\"X"},
       "AXC",
       3},
      {"backspace in the middle", 8, {"\"ABC", "Left", "Backspace"}, "AC", 2},
      {"Ctrl-Y empties, then typing starts at 1",
       8,
       {"\"ABC", "Ctrl-Y", "\"X"},
       "X",
       2},
      {"Alt-P clears like Ctrl-Y", 8, {"\"ABC", "Alt-P", "\"Q"}, "Q", 2},
      {"ignored keys",
       8,
       {"\"A", "Esc", "Tab", "F1", "Up", "Down", "PgUp", "Ctrl-A", "\"B"},
       "AB",
       3},
      {"characters 128..255 are accepted",
       8,
       {"\"\xC3\xA9\xC3\xBC"},
       "\x82\x81",
       3},
      // A full text with the cursor sent behind it: the cursor stays on the
      // field's last column, so the text never grows past the width.
      {"End on a full field stays in the field",
       3,
       {"\"ABC", "End", "\"D"},
       "ABD",
       3},
      {"Right on a full field stays in the field",
       3,
       {"\"ABC", "Home", "Right", "Right", "Right", "\"E"},
       "ABE",
       3},
  };
  for (const auto& c : cases) {
    auto keys = c.keys;
    // Without Enter the script would run dry inside EditLine and the call would throw instead of
    // returning.
    keys.push_back("Enter");
    Ui ui(Script(keys));
    Screen& s = ui.con.screen;
    s.Window(kWinX, kWinY, 70, 20);
    s.SetTextAttr(0x1E);
    EXPECT_EQ(EditLine(ui.con, kFieldX, kFieldY, c.width), c.text) << c.what;
    // WhereX counts from the window's left edge: position 4, behind "ABC", is column 10 + 4 - 1 =
    // 13.
    EXPECT_EQ(s.WhereX(), kFieldX + c.cursor - 1) << c.what;
    EXPECT_EQ(s.WhereY(), kFieldY) << c.what;
    EXPECT_EQ(s.TextAttr(), 0x1E) << c.what;
    EXPECT_EQ(s.ClipWindow(), (Rect{kWinX, kWinY, 70, 20})) << c.what;
    // The field shows the text black on light grey, blanks behind it.
    std::string shown = c.text;
    shown.resize(static_cast<std::size_t>(c.width), ' ');
    // Text() and At() take screen positions while the field is given in window positions: column 3
    // + 10 - 1 = 12, row 2 + 5 - 1 = 6.
    const int col = kWinX + kFieldX - 1, row = kWinY + kFieldY - 1;
    EXPECT_EQ(s.Text(row, col, col + c.width - 1), shown) << c.what;
    for (int i = 0; i < c.width; ++i)
      EXPECT_EQ(s.At(col + i, row).attr, 0x70) << c.what;
    // The cell right behind the field keeps the attribute of the fresh screen: neither the field's
    // colour nor the caller's 0x1E may spill into it.
    EXPECT_EQ(s.At(col + c.width, row).attr, 0x07) << c.what;
  }
}

TEST(EditLine, PastTheWindowOnlyTheCellsInsideAreWritten) {
  // Clip window 3..70, 2..20; the field 10 wide.
  struct Case {
    const char* what;
    int x, y;          // field start in the window
    // The first field starts at column 3 + 65 - 1 = 67 and the window ends at 70, so 4 of its 10
    // cells are inside. The second lies on row 2 + 20 - 1 = 21, below the window's last row 20, so
    // none are.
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
    s.Window(kWinX, kWinY, 70, 20);
    // The whole text comes back although at most 4 of its characters are on the screen, so the
    // result cannot depend on what is visible.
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

TEST(EditLine, EnterAtOnceGivesAnEmptyText) {
  Ui ui(Script({"Enter"}));
  EXPECT_EQ(EditLine(ui.con, 1, 1, 20), "");
}

TEST(EditLine, OnlyEnterEnds) {
  Ui ui(Script({"Esc", "Esc", "\"x"}));
  // Once the keys are used up the backend throws instead of waiting for ever, so the throw shows
  // that neither Esc ended the call.
  EXPECT_THROW(EditLine(ui.con, 1, 1, 20), InputExhausted);
}

TEST(EditLine, TextNeverLongerThan255) {
  Ui ui(Script(
      {std::string("\"") + std::string(300, 'k'), "End", "\"z", "Enter"}));
  // With a width of 300 the limit of 255 is reached first. From there the cursor stays on
  // character 255 and the other 45 k's replace it in turn; End does not move past it, so "z" lands
  // there too.
  std::string t = EditLine(ui.con, 1, 1, 300);
  EXPECT_EQ(t.size(), 255u);
  EXPECT_EQ(t.back(), 'z');
}

}  // namespace
}  // namespace hauler
