// SPDX-License-Identifier: GPL-2.0-or-later
// Reading back a screen log (Console::SetScreenLog): its snapshots, row by
// row, and where on the screen a text stands in one of those UTF-8 rows.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/lines.h"

namespace hauler::testing {

// The snapshots of a screen log: 25 rows each, in UTF-8. The log ends
// every snapshot with an empty line.
inline std::vector<Lines> ScreenShots(std::string_view log) {
  constexpr std::size_t kRows = 25;
  std::vector<Lines> shots;
  Lines rows;
  std::size_t start = 0;
  while (start < log.size()) {
    std::size_t end = log.find('\n', start);
    if (end == std::string_view::npos) end = log.size();
    const std::string_view row = log.substr(start, end - start);
    start = end + 1;
    if (rows.size() == kRows) {
      shots.push_back(rows);
      rows.clear();
      continue;  // the empty line after a snapshot
    }
    rows.emplace_back(row);
  }
  return shots;
}

// The screen column (1-based) of the character at byte offset at of a
// UTF-8 row: every byte that does not continue a character is a cell.
inline int CellColumn(std::string_view row, std::size_t at) {
  int col = 1;
  for (std::size_t i = 0; i < at && i < row.size(); ++i)
    if ((static_cast<unsigned char>(row[i]) & 0xC0) != 0x80) ++col;
  return col;
}

}  // namespace hauler::testing
