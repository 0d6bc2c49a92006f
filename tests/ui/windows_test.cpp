// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/windows.h"

#include <gtest/gtest.h>

#include "support/screen_at_waits.h"
#include "ui/headless_ui.h"
#include "ui/keys.h"

namespace hauler {
namespace {

using testing::Fill;
using testing::Pass;
using testing::PassBackend;
using testing::ScreenAtWaits;
using testing::Script;
using testing::Ui;

// Runs the window stack, the framed box, the status line, the message box, the OK button and the
// menu bar on consoles without a terminal, and compares the cells they leave. OpenWindow saves
// what it covers and narrows the clip window; CloseWindow undoes the latest one. InitWindows
// switches the sound on, so tests that want silence clear the flag after it. Waiting routines are
// fed scripted input, where running out raises InputExhausted, which shows that nothing ended the
// wait. Attr packs background and foreground without masking, so both must stay within 0 to 15.
std::uint8_t Attr(int fg, int bg) {
  return static_cast<std::uint8_t>(bg << 4 | fg);
}

// Fill the screen with a recognisable pattern.
void Scribble(Screen& s) {
  // Neighbouring cells get different letters and attributes, and no cell is blank, so a shifted,
  // cleared or unrestored cell shows. Cell (1,1) gets 'a' + 8 = 'i' with attribute 2.
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c)
      s.Put(c, r,
            Cell{static_cast<std::uint8_t>('a' + (r * 7 + c) % 26),
                 static_cast<std::uint8_t>((r + c) & 0x7F)});
}

TEST(MenuTables, LevelsAndItemColumns) {
  for (int level = 1; level <= 5; ++level)
    EXPECT_EQ(MenuLine(level).size(), 79u) << level;
  for (int level = 6; level <= 10; ++level) EXPECT_EQ(MenuLine(level), "");
  // The string index is one less than the screen column: index 1 is column 2, where item 1 starts,
  // and index 13 is column 14, where item 2 starts.
  EXPECT_EQ(MenuLine(2)[1], '\xF0');
  EXPECT_EQ(MenuLine(2).substr(13, 7), "FORWARD");
  EXPECT_EQ(MenuLine(2).substr(74, 5), "EINDE");
  EXPECT_EQ(MenuLine(4).substr(23, 10), "SELECTEREN");
  EXPECT_EQ(MenuLine(5).substr(74, 5), "TERUG");
  // One column stays free between neighbours: item 1 covers 2..12 and item 2 starts at 14. The
  // last item ends at 75 + 5 - 1 = 79, the length of the line.
  const int start[] = {2, 14, 24, 39, 52, 75}, width[] = {11, 9, 14, 12, 22, 5};
  for (int i = 1; i <= 6; ++i) {
    EXPECT_EQ(ItemStart(i), start[i - 1]);
    EXPECT_EQ(ItemWidth(i), width[i - 1]);
  }
}

struct TitleCase {
  int x1, x2;
  std::string title;
  int firstCol;       // column of the blank before the title
  std::string shown;  // title as shown
};

// The title stands between two blanks, and an odd spare cell goes to the right: in 3..27,
// "Overdracht" with its blanks fills 9..20, leaving six cells before and seven after. At most x2 -
// x1 - 3 characters fit, so 10..30 shows 17 of the 30 given.
TEST(OpenWindow, TitleIsCutAndCentred) {
  const TitleCase cases[] = {
      {3, 27, "Overdracht", 9, "Overdracht"},
      {10, 30, std::string(30, 'T'), 11, std::string(17, 'T')},
      {10, 70, "AB", 38, "AB"},
  };
  for (const auto& tc : cases) {
    Ui ui;
    InitWindows(ui.con);
    ui.con.windows.sound = false;
    OpenWindow(ui.con, tc.x1, 6, tc.x2, 23, 2, 0x040E, tc.title);
    Screen& s = ui.con.screen;
    const int n = static_cast<int>(tc.shown.size());
    EXPECT_EQ(s.Text(6, tc.firstCol, tc.firstCol + n + 1), " " + tc.shown + " ")
        << tc.title;
    // A title cut to the full width has its blanks right beside the corners, so the neighbour is
    // then a corner (218 or 191) and not the edge line (196).
    EXPECT_EQ(s.At(tc.firstCol - 1, 6).ch,
              tc.firstCol - 1 == tc.x1 ? 218 : 196);
    EXPECT_EQ(s.At(tc.firstCol + n + 2, 6).ch,
              tc.firstCol + n + 2 == tc.x2 ? 191 : 196);
    EXPECT_EQ(s.At(tc.firstCol + 1, 6).attr, Attr(14, 4));
  }
}

TEST(OpenWindow, EmptyTitleKeepsTheEdge) {
  Ui ui;
  InitWindows(ui.con);
  ui.con.windows.sound = false;
  OpenWindow(ui.con, 10, 5, 30, 9, 3, 0x040E, "");
  // The box is 21 columns wide: two corners and 19 cells of unbroken double line, without the two
  // blanks that surround a title.
  std::string edge = "\xC9" + std::string(19, '\xCD') + "\xBB";
  EXPECT_EQ(ui.con.screen.Text(5, 10, 30), edge);
  EXPECT_EQ(ui.con.screen.Text(9, 10, 30),
            "\xC8" + std::string(19, '\xCD') + "\xBC");
  EXPECT_EQ(ui.con.screen.At(10, 7).ch, 0xBA);
  EXPECT_EQ(ui.con.screen.At(30, 7).ch, 0xBA);
}

TEST(OpenWindow, StylesOutOfRangeDrawBlankFrames) {
  for (int style : {0, 1, 5, 200}) {
    Ui ui;
    InitWindows(ui.con);
    ui.con.windows.sound = false;
    // Over a patterned screen a blank frame can be told from a frame that was not drawn: the
    // spaces must really be written, in the frame colours.
    Scribble(ui.con.screen);
    OpenWindow(ui.con, 2, 2, 6, 5, style, 0x040E, "");
    for (int c = 2; c <= 6; ++c) {
      EXPECT_EQ(ui.con.screen.At(c, 2), (Cell{' ', Attr(14, 4)})) << style;
      EXPECT_EQ(ui.con.screen.At(c, 5), (Cell{' ', Attr(14, 4)})) << style;
    }
    EXPECT_EQ(ui.con.screen.At(2, 3), (Cell{' ', Attr(14, 4)})) << style;
  }
}

TEST(OpenWindow, InsideTakesTheCallersColoursAndBecomesTheClipWindow) {
  Ui ui;
  InitWindows(ui.con);
  ui.con.windows.sound = false;
  Screen& s = ui.con.screen;
  Scribble(s);
  // The caller's 11 on 1 differs from the frame's 14 on 4, so a mix-up between the inside and the
  // frame shows.
  s.TextColor(11);
  s.TextBackground(1);
  OpenWindow(ui.con, 10, 10, 70, 15, 3, 0x040E, "X");
  EXPECT_EQ(s.ClipWindow(), (Rect{11, 11, 69, 14}));
  EXPECT_EQ(s.WhereX(), 1);
  EXPECT_EQ(s.WhereY(), 1);
  EXPECT_EQ(s.TextAttr(), Attr(11, 1));
  for (int r = 11; r <= 14; ++r)
    for (int c = 11; c <= 69; ++c)
      ASSERT_EQ(s.At(c, r), (Cell{' ', Attr(11, 1)})) << c << "," << r;
  EXPECT_EQ(s.At(10, 10), (Cell{0xC9, Attr(14, 4)}));
}

TEST(CloseWindow, NestedWindowsGiveBackClipAndCells) {
  Ui ui;
  InitWindows(ui.con);
  ui.con.windows.sound = false;
  Screen& s = ui.con.screen;
  Scribble(s);
  s.Window(5, 3, 60, 20);
  s.GotoXY(4, 2);
  // A default Rect is the whole screen, so this snapshot holds all 2000 cells.
  const std::vector<Cell> before = s.ReadRect(Rect{});

  OpenWindow(ui.con, 3, 4, 40, 18, 2, 0x040E, "Onder");
  s.Write("tekst in het onderste venster");
  // Overlaps the first window in columns 20..40 and rows 8..18, so closing it has to bring back
  // part of that window as well as the screen beneath.
  OpenWindow(ui.con, 20, 8, 70, 22, 3, 0x0F01, "Boven");
  s.Write("tekst boven");

  CloseWindow(ui.con);
  EXPECT_EQ(s.ClipWindow(), (Rect{4, 5, 39, 17}));
  // Closing homes the cursor in the window below; it does not return to where the earlier text
  // ended.
  EXPECT_EQ(s.WhereX(), 1);
  EXPECT_EQ(s.WhereY(), 1);
  EXPECT_EQ(s.Text(5, 4, 9), "tekst ");

  CloseWindow(ui.con);
  EXPECT_EQ(s.ClipWindow(), (Rect{5, 3, 60, 20}));
  EXPECT_EQ(s.ReadRect(Rect{}), before);
  EXPECT_TRUE(ui.con.windows.entries.empty());
}

TEST(CloseWindow, FullScreenBlankWindowRestoresTheDosScreen) {
  Ui ui;
  InitWindows(ui.con);
  ui.con.windows.sound = false;
  Screen& s = ui.con.screen;
  Scribble(s);
  const std::vector<Cell> before = s.ReadRect(Rect{});
  // The inside takes the attribute in force. With 0 here, and a blank frame in colour 0, the whole
  // area becomes one uniform field.
  s.SetTextAttr(0);
  OpenWindow(ui.con, 1, 1, 80, 24, 1, 0, "");
  for (int r = 1; r <= 24; ++r)
    for (int c = 1; c <= 80; ++c) ASSERT_EQ(s.At(c, r), (Cell{' ', 0}));
  // The snapshot runs row by row from index 0, so 24 * 80 is the first cell of row 25.
  EXPECT_EQ(s.At(1, 25), before[24 * 80]);  // row 25 untouched
  s.TextColor(15);
  // Text written while the window is open must be gone after the close.
  s.Write("werk");
  CloseWindow(ui.con);
  EXPECT_EQ(s.ReadRect(Rect{}), before);
}

TEST(OpenWindow, SoundOnlyWhenSwitchedOn) {
  Ui ui;
  InitWindows(ui.con);
  EXPECT_TRUE(ui.con.windows.sound);
  OpenWindow(ui.con, 1, 1, 10, 10, 2, 0x040E, "");
  CloseWindow(ui.con);
  // Opening and closing each take 150 ms of tones.
  EXPECT_EQ(ui.backend().delayed, 300);
  ui.con.windows.sound = false;
  OpenWindow(ui.con, 1, 1, 10, 10, 2, 0x040E, "");
  CloseWindow(ui.con);
  // The counter only adds up, so an unchanged total means the silent pair waited for nothing.
  EXPECT_EQ(ui.backend().delayed, 300);
}

TEST(InitWindows, EmptiesTheStackAndSwitchesTheSoundOnAgain) {
  Ui ui;
  ui.con.windows.sound = false;
  ui.con.screen.Window(5, 3, 60, 20);
  OpenWindow(ui.con, 1, 1, 10, 10, 2, 0x040E, "");
  OpenWindow(ui.con, 5, 5, 20, 20, 2, 0x040E, "");
  // entry0 keeps the clip window from before the first window. Had the second call overwritten it,
  // it would hold 2,2..9,9.
  EXPECT_EQ(ui.con.windows.entry0, (Rect{5, 3, 60, 20}));
  EXPECT_EQ(ui.backend().delayed, 0);
  // Called with two windows still open: the stack is dropped and entry0 goes back to the full
  // screen.
  InitWindows(ui.con);
  EXPECT_TRUE(ui.con.windows.entries.empty());
  EXPECT_EQ(ui.con.windows.entry0, Rect{});
  EXPECT_TRUE(ui.con.windows.sound);
  // The next window sounds its three tones of 50 ms.
  OpenWindow(ui.con, 1, 1, 10, 10, 2, 0x040E, "");
  EXPECT_EQ(ui.backend().delayed, 150);
}

TEST(DrawBox, FrameTitleAndInside) {
  Ui ui;
  Screen& s = ui.con.screen;
  DrawBox(ui.con, 3, 6, 27, 23, 1, 14, "Overdracht");
  // The frame takes the box's background colour, 1, as its foreground on 3, while the inside is 14
  // on 1.
  EXPECT_EQ(s.At(3, 6), (Cell{213, Attr(1, 3)}));
  EXPECT_EQ(s.At(27, 6).ch, 184);
  EXPECT_EQ(s.At(3, 23).ch, 212);
  EXPECT_EQ(s.At(27, 23).ch, 190);
  EXPECT_EQ(s.At(3, 10), (Cell{179, Attr(1, 3)}));
  EXPECT_EQ(s.At(9, 6), (Cell{205, Attr(1, 3)}));
  // The title's leading blank stands at 3 + 12 - 5 = 10, half the title's length left of the
  // middle. The text fills 11..20 and the closing blank is 21.
  EXPECT_EQ(s.At(10, 6), (Cell{' ', Attr(1, 3)}));
  EXPECT_EQ(s.Text(6, 11, 20), "Overdracht");
  EXPECT_EQ(s.At(11, 6).attr, Attr(10, 3));
  EXPECT_EQ(s.At(21, 6), (Cell{' ', Attr(1, 3)}));
  EXPECT_EQ(s.At(22, 6).ch, 205);
  EXPECT_EQ(s.ClipWindow(), (Rect{4, 7, 26, 22}));
  EXPECT_EQ(s.TextAttr(), Attr(14, 1));
  EXPECT_EQ(s.At(4, 7), (Cell{' ', Attr(14, 1)}));
  EXPECT_FALSE(ui.con.PointerVisible());
}

TEST(DrawBox, EveryCellOfTheFrame) {
  Ui ui;
  Screen& s = ui.con.screen;
  // Starting from a pattern, a frame cell that DrawBox skipped keeps its letter and fails below.
  Scribble(s);
  DrawBox(ui.con, 3, 6, 27, 23, 1, 14, "");
  const std::uint8_t frame = Attr(1, 3);
  for (int col = 4; col <= 26; ++col) {
    // The horizontal edges are double (205) and the vertical ones single (179), so the corners are
    // the mixed forms 213, 184, 212 and 190.
    EXPECT_EQ(s.At(col, 6), (Cell{205, frame})) << col;
    EXPECT_EQ(s.At(col, 23), (Cell{205, frame})) << col;
  }
  for (int row = 7; row <= 22; ++row) {
    EXPECT_EQ(s.At(3, row), (Cell{179, frame})) << row;
    EXPECT_EQ(s.At(27, row), (Cell{179, frame})) << row;
  }
  EXPECT_EQ(s.At(3, 6), (Cell{213, frame}));
  EXPECT_EQ(s.At(27, 6), (Cell{184, frame}));
  EXPECT_EQ(s.At(3, 23), (Cell{212, frame}));
  EXPECT_EQ(s.At(27, 23), (Cell{190, frame}));
}

TEST(DrawBox, EmptyAndLongTitles) {
  Ui ui;
  Screen& s = ui.con.screen;
  DrawBox(ui.con, 10, 2, 30, 5, 1, 14, "");
  EXPECT_EQ(s.Text(2, 11, 29), std::string(19, '\xCD'));
  // Room for x2 - x1 - 5 = 15 characters, from column 10 + 10 - 7 = 13.
  DrawBox(ui.con, 10, 10, 30, 13, 1, 14, "ABCDEFGHIJKLMNOPQRST");
  // Read from column 12: one edge cell, the blank at 13, fifteen letters in 14..28, the blank at
  // 29 and the corner at 30.
  EXPECT_EQ(s.Text(10, 12, 30), "\xCD ABCDEFGHIJKLMNO \xB8");
}

TEST(StatusLine, SquareBlankAndText) {
  Ui ui;
  Screen& s = ui.con.screen;
  // The bottom-right cell is marked first, since writing there would normally scroll the screen;
  // the status line has to blank it all the same.
  s.Put(80, 25, Cell{'x', 0x07});
  StatusLine(ui.con, "");
  EXPECT_EQ(s.RowText(25), "\xFE" + std::string(79, ' '));
  EXPECT_EQ(s.At(80, 25).attr, Attr(15, 1));
  EXPECT_EQ(s.ClipWindow(), Rect{});
  EXPECT_EQ(s.WhereX(), 1);
  EXPECT_EQ(s.WhereY(), 1);
  // A text that would reach the last cell is cut: the screen never scrolls.
  s.Put(1, 1, Cell{'Q', 0x07});
  StatusLine(ui.con, std::string(90, 'z'));
  // A scroll would have carried this mark off the top row.
  EXPECT_EQ(s.At(1, 1).ch, 'Q');
  // Of the 90 characters 77 are kept, in columns 3..79, and column 80 stays blank.
  EXPECT_EQ(s.RowText(25), "\xFE " + std::string(77, 'z') + " ");
}

TEST(MessageBox, GeometryShadowAndButton) {
  Ui ui(Script({"Enter"}));
  Screen& s = ui.con.screen;
  MessageBox(ui.con, 35, 10, "  Onbekende Call!");
  // The box spans 35..55 by 10..15. The six button cells on row 14 have a background of their own
  // and are left out.
  for (int r = 10; r <= 15; ++r)
    for (int c = 35; c <= 55; ++c)
      if (r != 14 || c < 42 || c > 47) {
        ASSERT_EQ(s.At(c, r).attr >> 4, 5) << c << "," << r;
      }
  // The shadow is the box moved one cell right and down: column 56 from row 11, and row 16 from
  // column 36. Cells (56,10) and (35,16) therefore stay free of it.
  for (int r = 11; r <= 16; ++r) EXPECT_EQ(s.At(56, r).ch, 219) << r;
  for (int c = 36; c <= 56; ++c) EXPECT_EQ(s.At(c, 16).ch, 219) << c;
  EXPECT_EQ(s.At(56, 12).attr & 0x0F, 0);
  EXPECT_NE(s.At(56, 10).ch, 219);
  EXPECT_NE(s.At(35, 16).ch, 219);
  EXPECT_EQ(s.Text(11, 37, 53), "  Onbekende Call!");
  EXPECT_EQ(s.At(37, 11).attr, Attr(15, 5));
  EXPECT_EQ(s.Text(14, 42, 47), "< OK >");
  EXPECT_EQ(s.At(42, 14).attr, Attr(15, 2));
  EXPECT_EQ(s.ClipWindow(), Rect{});
  EXPECT_EQ(s.TextAttr(), Attr(15, 2));
  EXPECT_FALSE(ui.con.PointerVisible());
  // The signal always sounds: 150 ms, then three tones of 50 ms.
  EXPECT_EQ(ui.backend().delayed, 300);
}

TEST(MessageBox, ItsAreaAndShadowOverAnyScreen) {
  auto backend =
      std::make_unique<ScreenAtWaits>(ParseKeyScript(Script({"Enter"})));
  // Taken before the backend moves into the console, because the recorded screens are read through
  // it after MessageBox returns.
  const ScreenAtWaits& waits = *backend;
  Console con(std::move(backend));
  Screen& s = con.screen;
  Scribble(s);
  const std::vector<Cell> before = s.ReadRect(Rect{});
  // Turns a 1-based position into an index of the row-by-row snapshot: (1,1) is 0 and (80,25) is
  // 1999.
  auto old = [&](int col, int row) {
    return before[std::size_t((row - 1) * 80 + col - 1)];
  };
  MessageBox(con, 35, 10, "x");
  // At the first wait (150 ms, before the tones) the area under the box
  // and its shadow, 36..56 by 11..16, is filled with magenta, and nothing
  // else is touched.
  ASSERT_FALSE(waits.shots.empty());
  // The first shot shows the screen before the box is complete, a state that the final screen no
  // longer reveals.
  const Screen& first = waits.shots.front();
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) {
      const Cell cell = first.At(col, row);
      if (col >= 36 && col <= 56 && row >= 11 && row <= 16) {
        ASSERT_EQ(cell.ch, ' ') << col << "," << row;
        ASSERT_EQ(cell.attr >> 4, 5) << col << "," << row;
      } else {
        ASSERT_EQ(cell, old(col, row)) << col << "," << row;
      }
    }
  // In the end: the box 35..55 by 10..15 blank on magenta but for its
  // text and button, the black shadow on magenta right of and below it.
  for (int row = 10; row <= 16; ++row)
    for (int col = 35; col <= 56; ++col) {
      const Cell cell = s.At(col, row);
      // Two cells of this rectangle belong to neither box nor shadow, (56,10) and (35,16); the
      // next branch expects them unchanged.
      const bool shadow = (col == 56 && row >= 11) || (row == 16 && col >= 36);
      if (shadow) {
        EXPECT_EQ(cell, (Cell{219, Attr(0, 5)})) << col << "," << row;
      } else if (col == 56 || row == 16) {
        EXPECT_EQ(cell, old(col, row)) << col << "," << row;
      } else if (row == 11 && col == 37) {
        EXPECT_EQ(cell, (Cell{'x', Attr(15, 5)}));
      } else if (row == 14 && col >= 42 && col <= 47) {
        EXPECT_EQ(cell.attr, Attr(15, 2)) << col;
      } else {
        EXPECT_EQ(cell.ch, ' ') << col << "," << row;
        // Only the background is compared, because the foreground of a blank cannot be seen.
        EXPECT_EQ(cell.attr >> 4, 5) << col << "," << row;
      }
    }
}

TEST(MessageBox, TextWrapsAtTheBoxEdge) {
  Ui ui(Script({"Enter"}));
  MessageBox(ui.con, 35, 10, "    Gp is niet          ondersteund!");
  // The text starts at column 37, so 19 characters fit up to column 55. The wrap counts cells, not
  // words, and goes on at column 35, the box edge, not under the first letter.
  EXPECT_EQ(ui.con.screen.Text(11, 37, 55), "    Gp is niet     ");
  EXPECT_EQ(ui.con.screen.Text(12, 35, 55), "     ondersteund!    ");
}

TEST(MessageBox, OnlyEnterOrALeftPressOnTheButtonEnds) {
  struct Case {
    std::vector<std::string> script;
    const char* what;
  };
  // The button covers columns 42..47 of row 14. The clicks at 41, 48 and row 15 miss it by one
  // cell, and those at 42 and 47 hit its two ends.
  const Case cases[] = {
      {{"Esc", "a", "F1", "Enter"}, "keys other than Enter are swallowed"},
      {{"rclick 42 14", "Enter"}, "a right click on the button does nothing"},
      {{"click 41 14", "click 48 14", "click 42 15", "Enter"},
       "a click beside the button does nothing"},
      {{"Space", "click 47 14"}, "a left click on the button ends"},
      {{"click 42 14"}, "a left click on the button ends"},
  };
  for (const auto& c : cases) {
    Ui ui(Script(c.script));
    MessageBox(ui.con, 35, 10, "x");
    // Had an earlier step ended the box, the rest of the script would still be waiting.
    EXPECT_TRUE(ui.ScriptUsedUp()) << c.what;
  }
}

TEST(MessageBox, TheLastOfTheWaitingKeysDecides) {
  // A letter and Enter waiting at once: ends.
  {
    // A pass holds the keys and then the mouse events that arrive together.
    Console con(std::make_unique<PassBackend>(
        std::vector<Pass>{{{KeyOfChar('a'), kKeyEnter}, {}}}));
    MessageBox(con, 35, 10, "x");
    EXPECT_TRUE(static_cast<PassBackend&>(con.backend()).UsedUp());
  }
  // Enter followed by a letter in the same pass is swallowed with it; a
  // later Enter ends.
  {
    Console con(std::make_unique<PassBackend>(std::vector<Pass>{
        {{kKeyEnter, KeyOfChar('a')}, {}}, {{kKeyEnter}, {}}}));
    MessageBox(con, 35, 10, "x");
    EXPECT_TRUE(static_cast<PassBackend&>(con.backend()).UsedUp());
  }
  {
    // The same first pass with nothing behind it: the swallowed Enter is not kept for later, so
    // the wait runs out of input.
    Console con(std::make_unique<PassBackend>(
        std::vector<Pass>{{{kKeyEnter, KeyOfChar('a')}, {}}}));
    EXPECT_THROW(MessageBox(con, 35, 10, "x"), InputExhausted);
  }
}

TEST(OkButton, AnyEventWithTheLeftButtonHeldOnTheButton) {
  using K = MouseEvent::Kind;
  // The kind of event does not matter, but the held buttons must be the left one alone: left and
  // right together do not end the wait. Columns 36 and 41 are the ends of the button, 42 is just
  // past it.
  struct Case {
    MouseEvent ev;
    bool ends;
  };
  // The button "[ OK ]" at column 37, row 10: zero-based columns 36..41.
  const Case cases[] = {
      {{K::kMove, kMouseLeft, 38, 9}, true},
      {{K::kRepeat, kMouseLeft, 41, 9}, true},
      {{K::kPress, kMouseLeft, 36, 9}, true},
      {{K::kMove, 0, 38, 9}, false},
      {{K::kPress, kMouseRight, 38, 9}, false},
      {{K::kPress, kMouseLeft | kMouseRight, 38, 9}, false},
      {{K::kMove, kMouseLeft, 42, 9}, false},
      {{K::kMove, kMouseLeft, 38, 10}, false},
  };
  for (const auto& c : cases) {
    Console con(std::make_unique<PassBackend>(std::vector<Pass>{{{}, {c.ev}}}));
    // The button is drawn in the colours in force: 143 on 1 gives 0x9F, blink included.
    con.screen.TextColor(143);
    con.screen.TextBackground(1);
    if (c.ends) {
      OkButton(con, 37, 10);
      EXPECT_EQ(con.screen.Text(10, 37, 42), "[ OK ]");
      EXPECT_EQ(con.screen.At(37, 10).attr, 0x9F);
      EXPECT_FALSE(con.PointerVisible());
    } else {
      // An event that does not count leaves the wait going, and the single pass is then used up.
      EXPECT_THROW(OkButton(con, 37, 10), InputExhausted)
          << c.ev.col << "," << c.ev.row << " buttons " << int(c.ev.buttons);
    }
  }
}

TEST(OkButton, InASmallerWindowStandsAtItsScreenCell) {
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
  // Taken as relative to the window, 37,10 would land on column 20 + 37 - 1 = 56 and row 5 + 10 -
  // 1 = 14.
  EXPECT_EQ(s.Text(14, 56, 61), "zzzzzz");  // where the window would put it
  // The button leaves the full screen as clip window; the caller's smaller one is not put back.
  EXPECT_EQ(s.ClipWindow(), Rect{});
}

TEST(OkButton, EnterEndsOtherKeysDoNot) {
  Ui ui(Script({"Esc", "x", "Enter"}));
  OkButton(ui.con, 10, 5);
  EXPECT_TRUE(ui.ScriptUsedUp());
  EXPECT_EQ(ui.con.screen.ClipWindow(), Rect{});
}

TEST(MenuScreen, WorkBarOnCyan) {
  Ui ui;
  Screen& s = ui.con.screen;
  // The area below the bar keeps the caller's foreground and takes only its background, 3, from
  // MenuScreen.
  s.TextColor(14);
  MenuScreen(ui.con, 3);
  EXPECT_EQ(s.RowText(1),
            " Hauler 3.00, Do Dizirarove." + std::string(52, ' '));
  for (int c = 1; c <= 79; ++c) ASSERT_EQ(s.At(c, 1).attr, Attr(15, 1));
  // In column 80 only the background is checked, as the bar's attribute is required in full just
  // for columns 1..79.
  EXPECT_EQ(s.At(80, 1).attr >> 4, 1);
  for (int r = 2; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c)
      ASSERT_EQ(s.At(c, r), (Cell{' ', Attr(14, 3)}));
  EXPECT_EQ(s.TextAttr(), Attr(15, 7));
  EXPECT_EQ(s.WhereX(), 80);
  EXPECT_EQ(s.WhereY(), 1);
  // An empty level draws a blank bar.
  MenuScreen(ui.con, 7);
  // The text of the previous bar must be overwritten too, not merely left undrawn.
  EXPECT_EQ(s.RowText(1), std::string(80, ' '));
}

}  // namespace
}  // namespace hauler
