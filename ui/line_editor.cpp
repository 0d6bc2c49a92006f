// SPDX-License-Identifier: GPL-2.0-or-later
// The line editor: one line of text typed into a field of fixed width, with
// overwrite, Ins for a blank, Del, Backspace, Home, End, arrows and Ctrl-Y.
#include <algorithm>
#include <cstdint>
#include <string>

#include "ui/colours.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "util/text.h"

namespace hauler {

namespace {

// Characters that typing stores: 32..255. Control characters never go into
// the text.
bool Allowed(std::uint8_t ch) { return ch >= 32; }

// State of one EditLine call. The cursor is 1-based in the text and never
// leaves the field: on a full field End and Right stop on its last column,
// so the text never grows past the field's width.
struct Editor {
  Console& con;
  int col, row;  // field start, relative to the clip window
  int width;
  std::string text;
  int cursor = 1;

  // Last cursor position the field allows.
  int Limit() const {
    return std::min(static_cast<int>(text.size()) + 1, width);
  }

  // Cell of field column i (1-based), absolute; false when it lies outside
  // the clip window (nothing is written there, nothing scrolls).
  bool FieldCell(int i, int& ax, int& ay) const {
    Rect clip = con.screen.ClipWindow();
    ax = clip.x1 + col + i - 2;
    ay = clip.y1 + row - 1;
    return ax >= clip.x1 && ax <= clip.x2 && ay >= clip.y1 && ay <= clip.y2;
  }

  void PutAt(int i, std::uint8_t ch) {
    int ax, ay;
    if (FieldCell(i, ax, ay))
      con.screen.Put(ax, ay, Cell{ch, con.screen.TextAttr()});
  }

  void PlaceCursor() { con.screen.GotoXY(col + cursor - 1, row); }

  void ClearField() {
    for (int i = 1; i <= width; ++i) PutAt(i, ' ');
    con.screen.GotoXY(col, row);
  }

  void RedrawField() {
    ClearField();
    for (int i = 0; i < static_cast<int>(text.size()) && i < width; ++i)
      PutAt(i + 1, static_cast<std::uint8_t>(text[i]));
    PlaceCursor();
  }

  void Type(std::uint8_t ch) {
    std::size_t at = static_cast<std::size_t>(cursor - 1);
    if (at < text.size())
      text[at] = static_cast<char>(ch);
    else
      text.push_back(static_cast<char>(ch));
    PutAt(cursor, ch);
    if (cursor < width) ++cursor;
    PlaceCursor();
  }

  void Backspace() {
    if (cursor > 1) {
      text.erase(static_cast<std::size_t>(cursor - 2), 1);
      --cursor;
    }
    RedrawField();
  }

  void Clear() {
    ClearField();
    cursor = 1;
    text.clear();
  }

  void Insert() {
    std::size_t at = static_cast<std::size_t>(cursor - 1);
    if (at > text.size()) at = text.size();
    text.insert(at, 1, ' ');
    if (static_cast<int>(text.size()) > width)
      text.resize(static_cast<std::size_t>(width));
    RedrawField();
  }

  void Delete() {
    std::size_t at = static_cast<std::size_t>(cursor - 1);
    if (at < text.size()) text.erase(at, 1);
    RedrawField();
  }

  void Move(int to) {
    cursor = std::clamp(to, 1, Limit());
    PlaceCursor();
  }

  // One key; true when it ends the input. Backspace, Enter and Ctrl-Y act
  // by their character code whether it comes plain or as an extended key's
  // scan code (so Alt-P, scan code 25, clears like Ctrl-Y); the others are
  // extended keys, known by their scan code.
  bool Key(std::uint8_t code, bool extended) {
    switch (code) {
      case CharOf(kKeyBackspace):
        Backspace();
        return false;
      case CharOf(kKeyEnter):
        return true;
      case CharOf(kKeyCtrlY):
        Clear();
        return false;
      default:
        break;
    }
    if (!extended) return false;
    switch (code) {
      case ScanOf(kKeyIns):
        Insert();
        break;
      case ScanOf(kKeyDel):
        Delete();
        break;
      case ScanOf(kKeyHome):
        Move(1);
        break;
      case ScanOf(kKeyEnd):
        Move(static_cast<int>(text.size()) + 1);
        break;
      case ScanOf(kKeyLeft):
        Move(cursor - 1);
        break;
      case ScanOf(kKeyRight):
        Move(cursor + 1);
        break;
      default:
        break;
    }
    return false;
  }
};

}  // namespace

std::string EditLine(Console& con, int x, int y, int maxlen) {
  maxlen = std::clamp(maxlen, 1, static_cast<int>(kMaxText));
  Editor ed{con, x, y, maxlen, {}};
  std::uint8_t callerAttr = con.screen.TextAttr();
  con.screen.TextColor(kBlack);
  con.screen.TextBackground(kWhite);  // shows as light grey
  ed.ClearField();
  for (;;) {
    std::uint8_t ch = con.ReadKey();
    bool extended = ch == 0;
    if (extended) ch = con.ReadKey();
    if (!extended && Allowed(ch)) {
      ed.Type(ch);
      continue;
    }
    if (ed.Key(ch, extended)) break;
  }
  con.screen.SetTextAttr(callerAttr);
  return ed.text;
}

}  // namespace hauler
