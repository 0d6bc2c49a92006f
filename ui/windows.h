// SPDX-License-Identifier: GPL-2.0-or-later
// Text windows and boxes: saved windows with frames, boxes drawn over the
// screen, the status line, message boxes, the OK button and the menu bar.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/console.h"

namespace hauler {

// The bar levels of MenuLine by what they show: the start-up bar, the main
// bar, the bare title bar, and the FORWARD and OVERDRACHT bars.
enum MenuBar : int {
  kBarStartUp = 1,
  kBarMain = 2,
  kBarTitle = 3,
  kBarForward = 4,
  kBarTransfer = 5,
};

// Bar texts of levels 1..10 (79 characters each for 1..5, empty above).
const std::string& MenuLine(int level);
// Item columns, items 1..6.
int ItemStart(int item);
int ItemWidth(int item);

// Empty the window stack and switch the window sound on.
void InitWindows(Console& con);

void OpenWindow(Console& con, int x1, int y1, int x2, int y2, int style,
                std::uint16_t colours, std::string_view title);
void OpenWindow(Console& con, const Rect& frame, int style,
                std::uint16_t colours, std::string_view title);
void CloseWindow(Console& con);

void DrawBox(Console& con, int x1, int y1, int x2, int y2, int background,
             int foreground, std::string_view title);
void DrawBox(Console& con, const Rect& frame, int background, int foreground,
             std::string_view title);
// Makes a rectangle of the screen the text window.
void WindowOn(Screen& s, const Rect& r);
void StatusLine(Console& con, std::string_view text);
void MessageBox(Console& con, int x, int y, std::string_view text);
void OkButton(Console& con, int x, int y);
void DrawMenuBar(Console& con, int level);
void MenuScreen(Console& con, int level);

}  // namespace hauler
