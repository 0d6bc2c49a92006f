// SPDX-License-Identifier: GPL-2.0-or-later
// The zooming box and the splash picture of the main menu.
#include <string>

#include "ui/colours.h"
#include "ui/menu.h"

namespace hauler {

namespace {

// Block letters of the program's name, six rows of picture columns 4..45
// (seven columns a letter, the seventh a gap). '#' is a block.
constexpr const char* kLetters[6] = {
    "##  ##  ####  ##  ## ##     ###### #####  ",
    "##  ## ##  ## ##  ## ##     ##     ##  ## ",
    "###### ###### ##  ## ##     #####  #####  ",
    "##  ## ##  ## ##  ## ##     ##     ## ##  ",
    "##  ## ##  ## ##  ## ##     ##     ##  ## ",
    "##  ## ##  ##  ####  ###### ###### ##  ## ",
};

// One picture line of 72 cells: character and colour per cell.
struct PictureLine {
  std::string ch = std::string(72, ' ');
  std::string colour = std::string(72, static_cast<char>(kWhite));
  void Set(int col, std::uint8_t c, int colr) {
    // Columns are 1-based here and a cell outside 1..72 is dropped, so Text clips at both edges.
    if (col < 1 || col > 72) return;
    ch[col - 1] = static_cast<char>(c);
    colour[col - 1] = static_cast<char>(colr);
  }
  void Text(int col, std::string_view t, int colr) {
    for (std::size_t i = 0; i < t.size(); ++i)
      Set(col + static_cast<int>(i), static_cast<std::uint8_t>(t[i]), colr);
  }
};

PictureLine GridLine(int line) {
  PictureLine p;
  std::uint8_t left = 195, cell = 197, right = 180;
  if (line == 1) left = 218, cell = 194, right = 191;
  if (line == 9) left = 192, cell = 193, right = 217;
  p.Set(2, left, kWhite);
  for (int c = 3; c <= 71; ++c) p.Set(c, cell, kWhite);
  p.Set(72, right, kWhite);
  return p;
}

}  // namespace

void ZoomBox(Console& con, int delay) {
  for (int i = 1; i <= 16; ++i) {
    // Integer division: step 1 gives columns 38..42 of row 7 alone, step 16 (b 36, h 4) columns
    // 4..76 of rows 3..11. The height grows only every fourth step.
    int b = 9 * i / 4;
    int h = i / 4;
    con.screen.Window(40 - b, 7 - h, 40 + b, 7 + h);
    con.Delay(delay);
    con.screen.ClrScr();
  }
}

void ShowSplash(Console& con, std::string_view version, int delay) {
  Screen& s = con.screen;
  // Set before ZoomBox, whose ClrScr fills with the current attribute.
  s.TextBackground(kBlack);
  s.TextColor(kWhite);
  ZoomBox(con, delay);
  for (int line = 1; line <= 9; ++line) {
    PictureLine p = GridLine(line);
    if (line == 2)
      for (int c = 4; c <= 70; ++c) p.Set(c, 219, kLightBlue);
    if (line >= 3 && line <= 8) {
      const char* row = kLetters[line - 3];
      for (int i = 0; row[i]; ++i)
        if (row[i] == '#') p.Set(4 + i, 219, kLightBlue);
    }
    if (line == 4) p.Text(55, " Geschreven ", kYellow);
    if (line == 5) p.Text(48, " door Do Dizirarove ", kYellow);
    if (line == 8) {
      std::string v = " versie ";
      // At most four characters, so the label ends by column 63; a shorter version is taken whole.
      v += version.substr(0, 4);
      v += ' ';
      p.Text(51, v, kYellow);
    }
    // The screen has one current colour, so each cell is written alone. The last zoom window is 73
    // columns wide, so 72 cells do not wrap.
    for (int c = 0; c < 72; ++c) {
      s.TextColor(static_cast<std::uint8_t>(p.colour[c]));
      s.Write(std::string_view(&p.ch[c], 1));
    }
    // The window has nine rows: a line feed after the ninth would scroll the top line away.
    if (line < 9) s.Write("\r\n");
  }
  s.TextColor(kWhite);
  con.Delay(10 * delay);
}

}  // namespace hauler
