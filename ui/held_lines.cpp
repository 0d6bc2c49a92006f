// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/held_lines.h"

#include <algorithm>

#include "ui/windows.h"

namespace hauler {

HeldLines::HeldLines(const Rect& pane)
    : pane_(pane),
      height_(pane.y2 - pane.y1 + 1),
      width_(pane.x2 - pane.x1 + 1),
      last_(static_cast<std::size_t>(height_)) {}

bool HeldLines::Hold(int row, std::uint8_t attr, std::string_view lead,
                     std::string_view text) {
  // A line that reaches the pane's last column wraps: Write moves on to
  // the next row by itself.
  if (lead.size() + text.size() >= static_cast<std::size_t>(width_))
    return false;
  for (std::string_view part : {lead, text})
    for (char c : part)
      if (c == 7 || c == 8 || c == 10 || c == 13) return false;
  if (count_ == 0) {
    // GotoXY leaves the cursor where it is (the window's home) for a row
    // outside the pane.
    row_ = row >= 1 && row <= height_ ? row : 1;
    attr_ = attr;
  }
  std::string& slot = last_[static_cast<std::size_t>(count_ % height_)];
  slot.assign(lead);
  slot.append(text);
  ++count_;
  return true;
}

int HeldLines::Row() const {
  return static_cast<int>(std::min<long>(row_ + count_, height_));
}

void HeldLines::Flush(Screen& s) {
  if (count_ == 0) return;
  const std::uint8_t attr = s.TextAttr();
  s.SetTextAttr(attr_);
  // Line i goes to row row_ + i of a pane that has scrolled up by
  // scrolls(i) = max(0, row_ + i - height_) rows before it. The first
  // `gone` lines are scrolled out of sight by those after them: for them
  // only the scrolling is done, in one step.
  const long total = std::max<long>(0, row_ + count_ - height_);
  const long gone = std::clamp<long>(total - row_ + 1, 0, count_);
  const long moved = std::max<long>(0, row_ + gone - height_);
  WindowOn(s, pane_);
  if (moved >= height_) {
    s.ClrScr();
  } else if (moved > 0) {
    const int m = static_cast<int>(moved);
    s.WriteRect({pane_.x1, pane_.y1, pane_.x2, pane_.y2 - m},
                s.ReadRect({pane_.x1, pane_.y1 + m, pane_.x2, pane_.y2}));
    s.Window(pane_.x1, pane_.y2 - m + 1, pane_.x2, pane_.y2);
    s.ClrScr();
    WindowOn(s, pane_);
  }
  s.GotoXY(1, static_cast<int>(std::min<long>(row_ + gone, height_)));
  for (long i = gone; i < count_; ++i)
    s.WriteLn(last_[static_cast<std::size_t>(i % height_)]);
  count_ = 0;
  s.SetTextAttr(attr);
}

}  // namespace hauler
