// SPDX-License-Identifier: GPL-2.0-or-later
// The 80x25 text screen in memory: cells of a CP437 character and an
// attribute byte, a clip window, a cursor and the current colours.
// Pure: no terminal behind it. All screen rules are tested here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/colours.h"

namespace hauler {

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = ColourAttr(kLightGray, kBlack);
  bool operator==(const Cell&) const = default;
};

struct Rect {
  int x1 = 1, y1 = 1, x2 = 80, y2 = 25;  // 1-based, inclusive
  bool operator==(const Rect&) const = default;
};

// The cells inside a frame drawn on a rectangle's edge.
constexpr Rect Inside(const Rect& frame) {
  return {frame.x1 + 1, frame.y1 + 1, frame.x2 - 1, frame.y2 - 1};
}

class Screen {
 public:
  static constexpr int kCols = 80;
  static constexpr int kRows = 25;

  Screen();

  // Clip window in absolute 1-based columns and rows. An impossible
  // rectangle is ignored; setting it homes the cursor.
  void Window(int x1, int y1, int x2, int y2);
  Rect ClipWindow() const { return clip_; }

  // Clear the clip window in the current attribute; cursor home.
  void ClrScr();

  // Cursor relative to the clip window (1-based); moves outside are ignored.
  void GotoXY(int x, int y);
  int WhereX() const { return curX_; }
  int WhereY() const { return curY_; }

  // Write text at the cursor: wraps at the clip window's right edge,
  // scrolls the clip window at its bottom; 13 = carriage return,
  // 10 = line feed, 8 = backspace, 7 = bell.
  void Write(std::string_view text);
  // Write, then carriage return and line feed.
  void WriteLn(std::string_view text = {});

  // Colours by the console's rules: foreground takes the low four bits and
  // blinks when c > 15; background takes the low three bits.
  void TextColor(int c);
  void TextBackground(int c);
  std::uint8_t TextAttr() const { return attr_; }
  void SetTextAttr(std::uint8_t a) { attr_ = a; }

  // Direct access to cells, absolute 1-based coordinates. Out-of-screen
  // cells read as blank and writes to them are dropped.
  Cell At(int col, int row) const;
  void Put(int col, int row, Cell c);
  // Cells of a rectangle, row after row, each row left to right.
  std::vector<Cell> ReadRect(const Rect& r) const;
  void WriteRect(const Rect& r, const std::vector<Cell>& cells);

  // Row text (80 CP437 bytes) for tests and logs.
  std::string RowText(int row) const;
  // The characters of columns x1..x2 of a row.
  std::string Text(int row, int x1, int x2) const;

  // Hardware cursor visibility (the BIOS cursor shape's hide bit).
  bool cursorVisible = true;
  // Bells written (character 7).
  int bells = 0;

  // Changes whenever a cell or the cursor changes.
  std::uint64_t version() const { return version_; }

 private:
  void ScrollUp();
  void NewLine();
  Cell cells_[kRows][kCols];
  Rect clip_;
  int curX_ = 1, curY_ = 1;
  std::uint8_t attr_ = ColourAttr(kLightGray, kBlack);
  std::uint64_t version_ = 0;
};

}  // namespace hauler
