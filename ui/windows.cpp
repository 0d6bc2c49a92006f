// SPDX-License-Identifier: GPL-2.0-or-later
// Text windows and boxes: saved windows with frames, boxes drawn over the
// screen, the status line, message boxes, the OK button and the menu bar.
#include "ui/windows.h"

#include <algorithm>
#include <array>

#include "ui/colours.h"
#include "ui/keys.h"
#include "util/version.h"

namespace hauler {

namespace {

// The bar text of a level, padded with blanks to 79 characters.
std::string Bar(std::string_view text) {
  std::string s(text);
  s.resize(79, ' ');
  return s;
}

// Built once, on the first call, and kept until the program ends, so the reference that MenuLine
// hands out stays valid. Level n stands at index n - 1.
const std::array<std::string, 10>& MenuLines() {
  static const std::array<std::string, 10> lines = {
      Bar(std::string(" Hauler ") + kVersion +
          ", Do Dizirarove.  Initialisatie.."),
      Bar(" \xF0           FORWARD   OVERDRACHT     STARTEN"
          "                             EINDE"),
      Bar(std::string(" Hauler ") + kVersion + ", Do Dizirarove."),
      Bar(" GEGEVENS    HUIDIG    SELECTEREN"
          "                                         TERUG"),
      Bar(" FILE        COMMANDO  DOWNLOAD"
          "                                           TERUG"),
      "",
      "",
      "",
      "",
      ""};
  return lines;
}

// Columns count from 1 and match the bar texts: in the main bar FORWARD starts at 14 and EINDE at
// 75. Each of the first five widths stops one column short of the next item: item 1 covers 2 to 12
// and item 2 starts at 14. A text moved in MenuLines needs its column moved here too.
constexpr int kItemStart[6] = {2, 14, 24, 39, 52, 75};
constexpr int kItemWidth[6] = {11, 9, 14, 12, 22, 5};

// Frame characters: top-left, top-right, bottom-left, bottom-right,
// horizontal, vertical, before title, after title.
constexpr std::uint8_t kFrames[4][8] = {
    {32, 32, 32, 32, 32, 32, 32, 32},
    {218, 191, 192, 217, 196, 179, 32, 32},
    {201, 187, 200, 188, 205, 186, 32, 32},
    {219, 219, 219, 219, 219, 219, 32, 32},
};

// The tones sound in argument order, so OpenWindow rises and CloseWindow falls. NoSound ends the
// last one, which would otherwise be left on.
void Signal(Console& con, int a, int b, int c) {
  for (int hz : {a, b, c}) {
    con.Sound(hz);
    con.Delay(50);
  }
  con.NoSound();
}

// Write text cell by cell from (col, row) in the current attribute, without
// moving the cursor: a frame on the screen's last row never scrolls it.
void PutText(Console& con, int col, int row, std::string_view text) {
  std::uint8_t attr = con.screen.TextAttr();
  for (std::size_t i = 0; i < text.size(); ++i)
    con.screen.Put(col + static_cast<int>(i), row,
                   Cell{static_cast<std::uint8_t>(text[i]), attr});
}

void PutChar(Console& con, int col, int row, std::uint8_t ch) {
  con.screen.Put(col, row, Cell{ch, con.screen.TextAttr()});
}

// The waiting loop of the message box and the OK button: every waiting key
// is read in each pass and the last one decides (Enter ends); a mouse event
// ends the wait when onButton accepts it.
template <typename OnButton>
void WaitForConfirm(Console& con, OnButton onButton) {
  for (;;) {
    con.ShowPointer();
    if (auto ev = con.PollMouse(); ev && onButton(*ev)) return;
    // If Enter and then another key are waiting in the same pass, the other key is the last one
    // and the wait goes on.
    int last = -1;
    while (con.KeyPressed()) last = con.ReadKey();
    if (last == CharOf(kKeyEnter)) return;
  }
}

}  // namespace

// The result is a reference, so a level outside 1 to 10 needs a string that outlives the call.
const std::string& MenuLine(int level) {
  static const std::string empty;
  if (level < 1 || level > 10) return empty;
  return MenuLines()[level - 1];
}

// An item outside 1 to 6 gives 0, which is no column, as columns start at 1.
int ItemStart(int item) {
  return item >= 1 && item <= 6 ? kItemStart[item - 1] : 0;
}

int ItemWidth(int item) {
  return item >= 1 && item <= 6 ? kItemWidth[item - 1] : 0;
}

// Saved cells are dropped without being drawn back, so windows still open stay on the screen and
// can no longer be closed.
void InitWindows(Console& con) {
  con.windows.entries.clear();
  con.windows.entry0 = Rect{};
  con.windows.sound = true;
}

void OpenWindow(Console& con, int x1, int y1, int x2, int y2, int style,
                std::uint16_t colours, std::string_view title) {
  Screen& s = con.screen;
  if (con.windows.sound) Signal(con, 100, 200, 300);

  // Only the first window records the clip window, which CloseWindow sets again once the stack is
  // empty.
  if (con.windows.entries.empty()) con.windows.entry0 = s.ClipWindow();
  Rect frame{x1, y1, x2, y2};
  // The cells under the frame must be read before anything is drawn, or CloseWindow would put back
  // the frame itself. Windows therefore have to be closed in the reverse order of opening.
  con.windows.entries.push_back(WindowEntry{frame, s.ReadRect(frame)});

  std::uint8_t callerAttr = s.TextAttr();
  // The low byte is the text colour and the high byte the background: 0x010F gives text 15 on
  // background 1.
  s.TextColor(colours & 0xFF);
  s.TextBackground(colours >> 8);
  s.Window(1, 1, Screen::kCols, Screen::kRows);
  // An unknown style gets the frame of blanks, which also keeps the index inside kFrames.
  if (style < 1 || style > 4) style = 1;
  const std::uint8_t* f = kFrames[style - 1];

  // With x1 = 10 and x2 = 20 there are 9 columns between the sides. The floor of 0 matters because
  // append would take a negative count as a huge one.
  int inner = std::max(0, x2 - x1 - 1);
  std::string edge;
  edge += static_cast<char>(f[0]);
  edge.append(inner, static_cast<char>(f[4]));
  edge += static_cast<char>(f[1]);
  PutText(con, x1, y1, edge);
  edge.front() = static_cast<char>(f[2]);
  edge.back() = static_cast<char>(f[3]);
  PutText(con, x1, y2, edge);
  std::string side;
  side += static_cast<char>(f[5]);
  side.append(inner, ' ');
  side += static_cast<char>(f[5]);
  for (int row = y1 + 1; row <= y2 - 1; ++row) PutText(con, x1, row, side);

  if (!title.empty()) {
    // Room for the title and its two end characters between the corners: for columns 10 to 20 at
    // most 7 characters, so 9 in all, drawn from 11 to 19.
    std::size_t room = static_cast<std::size_t>(std::max(0, x2 - x1 - 3));
    std::string t;
    t += static_cast<char>(f[6]);
    t += title.substr(0, room);
    t += static_cast<char>(f[7]);
    int len = static_cast<int>(t.size());
    PutText(con, x1 + (x2 - x1 + 1) / 2 - len / 2, y1, t);
  }

  s.Window(x1 + 1, y1 + 1, x2 - 1, y2 - 1);
  // The caller's attribute comes back before the clearing, so colours applies to the frame and
  // title only and the inside takes the caller's colours.
  s.SetTextAttr(callerAttr);
  s.ClrScr();
}

void OpenWindow(Console& con, const Rect& frame, int style,
                std::uint16_t colours, std::string_view title) {
  OpenWindow(con, frame.x1, frame.y1, frame.x2, frame.y2, style, colours,
             title);
}

void CloseWindow(Console& con) {
  auto& stack = con.windows.entries;
  if (stack.empty()) return;
  if (con.windows.sound) Signal(con, 300, 200, 100);
  // The saved cells are used before the pop that destroys them. After it the text window becomes
  // the inside of the next window down, or the one recorded before the first was opened.
  con.screen.WriteRect(stack.back().frame, stack.back().saved);
  stack.pop_back();
  if (stack.empty()) {
    const Rect& r = con.windows.entry0;
    con.screen.Window(r.x1, r.y1, r.x2, r.y2);
  } else {
    const Rect& r = stack.back().frame;
    con.screen.Window(r.x1 + 1, r.y1 + 1, r.x2 - 1, r.y2 - 1);
  }
}

// Nothing is saved or put on the window stack, so CloseWindow can't undo a box. The frame is blue
// on cyan whatever the arguments say; background and foreground serve the inside and stay set for
// the caller.
void DrawBox(Console& con, int x1, int y1, int x2, int y2, int background,
             int foreground, std::string_view title) {
  Screen& s = con.screen;
  con.HidePointer();
  s.TextBackground(kCyan);
  s.TextColor(kBlue);
  s.Window(1, 1, Screen::kCols, Screen::kRows);
  for (int col = x1 + 1; col <= x2 - 1; ++col) {
    PutChar(con, col, y1, 205);
    PutChar(con, col, y2, 205);
  }
  for (int row = y1 + 1; row <= y2 - 1; ++row) {
    PutChar(con, x1, row, 179);
    PutChar(con, x2, row, 179);
  }
  PutChar(con, x1, y1, 213);
  PutChar(con, x2, y1, 184);
  PutChar(con, x1, y2, 212);
  PutChar(con, x2, y2, 190);
  if (!title.empty()) {
    // Leaves space for a blank on both sides of the title: for columns 10 to 20 at most 5
    // characters, at 14 to 18, with the blanks at 13 and 19.
    std::size_t room = static_cast<std::size_t>(std::max(0, x2 - x1 - 5));
    std::string_view t = title.substr(0, room);
    int c = x1 + (x2 - x1) / 2 - static_cast<int>(t.size()) / 2;
    PutChar(con, c, y1, ' ');
    s.TextColor(kLightGreen);
    PutText(con, c + 1, y1, t);
    s.TextColor(kBlue);
    PutChar(con, c + 1 + static_cast<int>(t.size()), y1, ' ');
  }
  s.TextBackground(background);
  s.TextColor(foreground);
  s.Window(x1 + 1, y1 + 1, x2 - 1, y2 - 1);
  s.ClrScr();
}

void DrawBox(Console& con, const Rect& frame, int background, int foreground,
             std::string_view title) {
  DrawBox(con, frame.x1, frame.y1, frame.x2, frame.y2, background, foreground,
          title);
}

void WindowOn(Screen& s, const Rect& r) { s.Window(r.x1, r.y1, r.x2, r.y2); }

void StatusLine(Console& con, std::string_view text) {
  Screen& s = con.screen;
  s.TextColor(kWhite);
  s.TextBackground(kBlue);
  s.Window(1, 25, Screen::kCols, 25);
  s.ClrScr();
  s.Window(1, 1, Screen::kCols, Screen::kRows);
  // At most 77 characters of text: the row's last cell stays untouched, so
  // the screen never scrolls up under a long text.
  std::string line = "\xFE ";
  line += text.substr(0, 77);
  PutText(con, 1, 25, line);
  // The caller is left with the full screen as its window and white on blue as its colours.
  s.GotoXY(1, 1);
}

void MessageBox(Console& con, int x, int y, std::string_view text) {
  Screen& s = con.screen;
  con.HidePointer();
  // This first rectangle lies one cell right of and below the final box. Once the box covers it,
  // only its bottom row and right column show, and these are the cells filled with black blocks as
  // a shadow.
  s.Window(x + 1, y + 1, x + 21, y + 6);
  s.TextBackground(kMagenta);
  s.ClrScr();
  con.Delay(150);
  Signal(con, 100, 200, 300);
  s.Window(1, 1, Screen::kCols, Screen::kRows);
  s.TextColor(kBlack);
  for (int col = x + 1; col <= x + 21; ++col) PutChar(con, col, y + 6, 219);
  for (int row = y + 1; row <= y + 6; ++row) PutChar(con, x + 21, row, 219);
  s.TextBackground(kMagenta);
  s.Window(x, y, x + 20, y + 5);
  s.ClrScr();
  s.TextColor(kWhite);
  s.GotoXY(3, 2);
  s.Write(text);
  s.TextBackground(kGreen);
  s.GotoXY(8, 5);
  s.Write("< OK >");
  s.Window(1, 1, Screen::kCols, Screen::kRows);
  // Mouse positions count from 0 and screen cells from 1. With x = 30 and y = 10 the button is
  // written at columns 37 to 42 of row 14, so the test takes 36 to 41 and row 13. Moving the
  // button means changing both.
  WaitForConfirm(con, [&](const MouseEvent& ev) {
    return ev.kind == MouseEvent::kPress && ev.buttons == kMouseLeft &&
           ev.row == y + 3 && ev.col >= x + 6 && ev.col <= x + 11;
  });
  con.HidePointer();
}

void OkButton(Console& con, int x, int y) {
  Screen& s = con.screen;
  con.StartMouse();
  con.HidePointer();
  s.Window(1, 1, Screen::kCols, Screen::kRows);
  s.GotoXY(x, y);
  s.Write("[ OK ]");
  con.ShowPointer();
  // The same shift by one as in MessageBox, but an event of any kind counts while the left button
  // alone is reported.
  WaitForConfirm(con, [&](const MouseEvent& ev) {
    return ev.buttons == kMouseLeft && ev.row == y - 1 && ev.col >= x - 1 &&
           ev.col <= x + 4;
  });
  con.HidePointer();
}

void DrawMenuBar(Console& con, int level) {
  Screen& s = con.screen;
  s.Window(1, 1, Screen::kCols, Screen::kRows);
  s.TextBackground(kBlue);
  // The bar text has at most 79 characters, so these blanks colour column 80 too, and the whole
  // row for a level without text.
  s.Write(std::string(80, ' '));
  s.GotoXY(1, 1);
  s.TextColor(kWhite);
  s.Write(MenuLine(level));
}

void MenuScreen(Console& con, int level) {
  Screen& s = con.screen;
  s.Window(1, 1, Screen::kCols, Screen::kRows);
  s.TextBackground(kCyan);
  s.ClrScr();
  con.HidePointer();
  DrawMenuBar(con, level);
  s.TextBackground(kLightGray);
}

}  // namespace hauler
