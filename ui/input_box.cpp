// SPDX-License-Identifier: GPL-2.0-or-later
// The input box: a one-line box with a prompt and an edit field.
#include <string>

#include "ui/colours.h"
#include "ui/menu.h"
#include "ui/windows.h"

namespace hauler {

std::string InputBox(Console& con, int x, int y, int maxlen,
                     std::string_view prompt) {
  Screen& s = con.screen;
  const int p = static_cast<int>(prompt.size());
  const int x2 = x + 5 + p + maxlen;
  DrawBox(con, x, y, x2, y + 2, kRed, kWhite, "");
  s.TextBackground(kWhite);  // the field row shows light grey
  s.ClrScr();
  s.TextBackground(kBlack);
  s.TextColor(kWhite);
  std::string label = " ";
  label += prompt;
  label += "  ";
  s.Write(label);
  con.ShowCursor();
  std::string text = EditLine(con, s.WhereX(), s.WhereY(), maxlen);
  con.HideCursor();
  s.Window(1, 1, Screen::kCols, Screen::kRows);
  return text;
}

}  // namespace hauler
