// SPDX-License-Identifier: GPL-2.0-or-later
// Choosing an item on the menu bar with keys or mouse, and the item help.
#include <string>

#include "ui/colours.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/windows.h"

namespace hauler {

namespace {

// The character of a level's text at a screen column; blank beyond its end.
char BarChar(int level, int col) {
  const std::string& t = MenuLine(level);
  return col >= 1 && col <= static_cast<int>(t.size()) ? t[col - 1] : ' ';
}

// An item exists in a level when its field holds a non-blank character.
bool ItemExists(int level, int item) {
  for (int c = ItemStart(item); c < ItemStart(item) + ItemWidth(item); ++c)
    if (BarChar(level, c) != ' ') return true;
  return false;
}

// The item under a 1-based screen column of row 1 (0 for column 1): an
// item's field for the mouse runs from its start up to the next item's
// start, the last one to the edge of the screen.
int ItemAtColumn(int col) {
  if (col < ItemStart(1) || col > Screen::kCols) return 0;
  int item = 1;
  while (item < 6 && col >= ItemStart(item + 1)) ++item;
  return item;
}

// The item's word white on red; blanks of its field are skipped.
void Highlight(Console& con, int level, int item) {
  Screen& s = con.screen;
  s.TextBackground(kRed);
  s.TextColor(kWhite);
  s.GotoXY(ItemStart(item), 1);
  for (int c = ItemStart(item); c < ItemStart(item) + ItemWidth(item); ++c)
    if (char ch = BarChar(level, c); ch != ' ') s.Write(std::string(1, ch));
}

// The next existing item in a direction (+1 or -1), wrapping 1..6.
int Step(int level, int item, int dir) {
  for (int n = 0; n < 6; ++n) {
    item += dir;
    if (item < 1) item = 6;
    if (item > 6) item = 1;
    if (ItemExists(level, item)) break;
  }
  return item;
}

}  // namespace

int MenuChoice(Console& con, int level) {
  int result = 0;
  DrawMenuBar(con, level);
  int current = 1;
  Highlight(con, level, current);
  while (result == 0) {
    con.ShowPointer();
    std::optional<MouseEvent> ev = con.PollMouse();
    std::optional<std::uint16_t> key = con.PollKey();
    if (ev && ev->kind == MouseEvent::kPress) {
      int col = ev->col + 1;
      int item = 0;
      if (ev->row == 0 && BarChar(level, col) != ' ') item = ItemAtColumn(col);
      if (item != 0) {
        current = item;
        if (ev->buttons == kMouseLeft)
          result = item;
        else
          ItemHelp(con, level, item);
      } else if (ev->buttons == kMouseRight && level != 2) {
        result = 6;
      }
    }
    if (key) {
      switch (*key) {
        case kKeyEsc:
          result = 6;
          break;
        case kKeyEnter:
          result = current;
          break;
        case kKeyLeft:
        case kKeyRight:
          con.HidePointer();
          current = Step(level, current, *key == kKeyLeft ? -1 : 1);
          DrawMenuBar(con, level);
          Highlight(con, level, current);
          break;
        case kKeyDown:
        case kKeyF1:
          ItemHelp(con, level, current);
          break;
        default:
          break;
      }
    }
    con.ShowPointer();
  }
  con.HidePointer();
  return result;
}

void ItemHelp(Console& con, int level, int item) {
  Screen& s = con.screen;
  s.TextBackground(kBlue);
  ZoomBox(con, 25);
  DrawBox(con, 4, 3, 76, 11, kBlue, kYellow, "");
  if (ShowHelp(con, level, item)) {
    con.HidePointer();
    StatusLine(con, "Druk op Enter voor Vervolg.");
    s.TextBackground(kBlue);
    s.TextColor(kWhite + kBlink);
    OkButton(con, 37, 10);
  }
  MenuScreen(con, level);
  con.HidePointer();
  DrawMenuBar(con, level);
  Highlight(con, level, item);
  con.ShowPointer();
  StatusLine(con, "Maak uw keuze");
}

}  // namespace hauler
