// SPDX-License-Identifier: GPL-2.0-or-later
// Where the forwarding pass shows a station's turn: the two transfer panes
// ("Overdracht" on the left, the log and the profile on the right), their
// frames and the text areas written in them.
#pragma once

#include "ui/screen.h"

namespace hauler {

inline constexpr Rect kLeftPaneFrame{3, 6, 27, 23};
inline constexpr Rect kRightPaneFrame{30, 6, 78, 23};
// The left pane's lines start one row below its frame's title row and a
// blank row; the right pane's end two columns inside its frame.
inline constexpr Rect kLeftPaneText{4, 8, 26, 22};
inline constexpr Rect kRightPaneText{31, 7, 76, 22};

}  // namespace hauler
