// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/screen.h"

#include <algorithm>

namespace hauler {

namespace {
bool OnScreen(int col, int row) {
  return col >= 1 && col <= Screen::kCols && row >= 1 && row <= Screen::kRows;
}
}  // namespace

Screen::Screen() = default;

void Screen::Window(int x1, int y1, int x2, int y2) {
  if (x1 < 1 || y1 < 1 || x2 > kCols || y2 > kRows || x1 > x2 || y1 > y2)
    return;
  clip_ = Rect{x1, y1, x2, y2};
  curX_ = 1;
  curY_ = 1;
  ++version_;
}

void Screen::ClrScr() {
  const Cell blank{' ', attr_};
  for (int r = clip_.y1; r <= clip_.y2; ++r)
    for (int c = clip_.x1; c <= clip_.x2; ++c) cells_[r - 1][c - 1] = blank;
  curX_ = 1;
  curY_ = 1;
  ++version_;
}

void Screen::GotoXY(int x, int y) {
  if (x < 1 || y < 1 || x > clip_.x2 - clip_.x1 + 1 ||
      y > clip_.y2 - clip_.y1 + 1)
    return;
  curX_ = x;
  curY_ = y;
  ++version_;
}

// cells_[r] is the 1-based row r + 1, copied onto row r. Working downwards reads each row before
// it is overwritten. In a window one row high nothing is copied and the row is just blanked.
void Screen::ScrollUp() {
  // Row by row, each row's cells in one copy.
  for (int r = clip_.y1; r < clip_.y2; ++r)
    std::copy(&cells_[r][clip_.x1 - 1], &cells_[r][clip_.x2],
              &cells_[r - 1][clip_.x1 - 1]);
  const Cell blank{' ', attr_};
  for (int c = clip_.x1; c <= clip_.x2; ++c)
    cells_[clip_.y2 - 1][c - 1] = blank;
}

// Cursor one row down in the same column; scrolls at the bottom.
void Screen::NewLine() {
  if (clip_.y1 + curY_ - 1 >= clip_.y2)
    ScrollUp();
  else
    ++curY_;
}

void Screen::Write(std::string_view text) {
  if (text.empty()) return;
  for (unsigned char ch : text) {
    switch (ch) {
      case 7:
        ++bells;
        break;
      case 8:
        if (curX_ > 1) --curX_;
        break;
      case 10:
        NewLine();
        break;
      case 13:
        curX_ = 1;
        break;
      default:
        // Window corner and cursor are both 1-based, hence the 2 taken off: a window from row 3
        // with the cursor on its row 1 gives index 2.
        cells_[clip_.y1 + curY_ - 2][clip_.x1 + curX_ - 2] = Cell{ch, attr_};
        // The wrap comes with the character in the last column, not with the next one. Text that
        // exactly fills a row therefore moves down once here and again in WriteLn, and a character
        // in the bottom right cell scrolls the window.
        if (clip_.x1 + curX_ - 1 >= clip_.x2) {
          curX_ = 1;
          NewLine();
        } else {
          ++curX_;
        }
    }
  }
  ++version_;
}

void Screen::WriteLn(std::string_view text) {
  Write(text);
  // Line feed keeps the column, so the carriage return is needed to start the next line at column
  // 1.
  Write("\r\n");
}

void Screen::TextColor(int c) {
  std::uint8_t fg = static_cast<std::uint8_t>(c & 0x0F);
  // Colours above 15 set the blink bit; any lower colour clears it, because the mask below keeps
  // only the background.
  if (c > 15) fg |= 0x80;
  attr_ = static_cast<std::uint8_t>((attr_ & 0x70) | fg);
}

void Screen::TextBackground(int c) {
  // The mask keeps foreground and blink, and three bits are left for the background: colour 15
  // becomes 7.
  attr_ = static_cast<std::uint8_t>((attr_ & 0x8F) | ((c & 0x07) << 4));
}

Cell Screen::At(int col, int row) const {
  if (!OnScreen(col, row)) return Cell{};
  return cells_[row - 1][col - 1];
}

// Takes screen coordinates and ignores window and cursor, so even the bottom right cell can be set
// without scrolling.
void Screen::Put(int col, int row, Cell c) {
  if (!OnScreen(col, row)) return;
  cells_[row - 1][col - 1] = c;
  ++version_;
}

std::vector<Cell> Screen::ReadRect(const Rect& r) const {
  std::vector<Cell> out;
  if (r.x2 < r.x1 || r.y2 < r.y1) return out;
  out.reserve(static_cast<size_t>(r.x2 - r.x1 + 1) * (r.y2 - r.y1 + 1));
  for (int row = r.y1; row <= r.y2; ++row)
    for (int col = r.x1; col <= r.x2; ++col) out.push_back(At(col, row));
  return out;
}

void Screen::WriteRect(const Rect& r, const std::vector<Cell>& cells) {
  if (r.x2 < r.x1 || r.y2 < r.y1) return;
  const int width = r.x2 - r.x1 + 1;
  for (size_t i = 0; i < cells.size(); ++i) {
    // Cells come row by row: with width 5, cell 7 lands one row down and two columns in. A short
    // list leaves the remaining cells untouched, and surplus cells are dropped.
    const int row = r.y1 + static_cast<int>(i) / width;
    const int col = r.x1 + static_cast<int>(i) % width;
    if (row > r.y2) break;
    if (OnScreen(col, row)) cells_[row - 1][col - 1] = cells[i];
  }
  ++version_;
}

std::string Screen::RowText(int row) const { return Text(row, 1, kCols); }

std::string Screen::Text(int row, int x1, int x2) const {
  std::string s;
  for (int c = x1; c <= x2; ++c) s.push_back(static_cast<char>(At(c, row).ch));
  return s;
}

}  // namespace hauler
