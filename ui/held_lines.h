// SPDX-License-Identifier: GPL-2.0-or-later
// Lines bound for one pane of the screen, held and written only when the
// screen is needed next. Of a long run of lines only those that can still
// be seen are written; the others only move the pane up, all in one step.
// The screen then holds exactly what writing each line at once would have
// left (cells, window and cursor); only no time was spent on the lines
// that scrolled away.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/screen.h"

namespace hauler {

class HeldLines {
 public:
  explicit HeldLines(const Rect& pane);

  // Holds lead + text as if the pane were made the window, the cursor put
  // at the start of row and the line written with WriteLn in attribute
  // attr. Row and attribute count for the first line held only; each
  // further line follows the one before. False when the line cannot be
  // held, as it holds a character Write acts on (bell, backspace, line
  // end) or does not fit in a row: nothing is held then.
  bool Hold(int row, std::uint8_t attr, std::string_view lead,
            std::string_view text);

  bool holding() const { return count_ != 0; }
  // The cursor's row after the held lines.
  int Row() const;

  // Writes what is held. The window is the pane after it, the cursor at
  // the start of Row(), and the attribute as it was.
  void Flush(Screen& s);

 private:
  Rect pane_;
  int height_, width_;
  int row_ = 1;                    // the row of the first held line
  std::uint8_t attr_ = 0;          // the attribute of the held lines
  long count_ = 0;                 // lines held
  std::vector<std::string> last_;  // the last height_ of them, in a ring
};

}  // namespace hauler
