// SPDX-License-Identifier: GPL-2.0-or-later
// Menu bar choice, item help, input box, line editor, help viewer, splash.
#pragma once

#include <string>
#include <string_view>

#include "ui/console.h"

namespace hauler {

// The chosen item 1..6 of a bar level, 6 when the operator backs out.
int MenuChoice(Console& con, int level);
// Help page of one item; returns with the bar redrawn and the item lit.
void ItemHelp(Console& con, int level, int item);

// Help text of an item from con.helpFile into the current window.
// False when the help file does not exist.
bool ShowHelp(Console& con, int level, int item);

// Prompt box with an edit field; the text typed when Enter is pressed.
std::string InputBox(Console& con, int x, int y, int maxlen,
                     std::string_view prompt);
// Edit field at (x, y) of the clip window, maxlen wide.
std::string EditLine(Console& con, int x, int y, int maxlen);

void ZoomBox(Console& con, int delay);
void ShowSplash(Console& con, std::string_view version, int delay);

}  // namespace hauler
