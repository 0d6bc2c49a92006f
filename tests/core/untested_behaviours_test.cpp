// SPDX-License-Identifier: GPL-2.0-or-later
// A case that catches a fault the other pass tests let through: the row
// and column of the "Totaal N Acties." line in the right pane.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/drivers.h"
#include "station/profile_lines.h"
#include "support/fixture.h"

namespace hauler {
namespace {

using testing::LayoutA;
using testing::Settings;
using testing::TempTree;
using testing::TestWorld;

// The screen cell (1-based column) at byte offset at of a UTF-8 row.
int CellColumn(const std::string& row, std::size_t at) {
  int col = 1;
  for (std::size_t i = 0; i < at; ++i)
    if ((static_cast<unsigned char>(row[i]) & 0xC0) != 0x80) ++col;
  return col;
}

TEST(PassTotalsLine, ColumnTwoRowFifteenOfTheRightPane) {
  // The right pane's text area is 31..76, 7..22: its row 15 is screen
  // row 21, its column 2 screen column 32.
  for (bool interactive : {false, true}) {
    TestWorld w;
    TempTree logDir;
    w.con.windows.sound = false;
    w.con.SetScreenLog(logDir.host("screen.log"));
    w.tree.writeLines(
        "HAULER/PD2GP.KXM",
        LayoutA(Settings("GP", {{kSlotUploadDir, "C:\\UPLOAD\\PD2GP"},
                                {kSlotDownloadDir, "\\"}}),
                {"\\PUB\\"}));
    w.tree.write("UPLOAD/PD2GP/A.TXT", std::string(600, 'a'));
    if (interactive) {
      w.interactive();
      ForwardingPass(w.ctx);
    } else {
      w.unattended();
      EXPECT_THROW(ForwardingPass(w.ctx), ExitRequest);
    }
    // The first snapshot that shows the line, row by row.
    const std::string log = logDir.read("screen.log");
    const std::size_t hit = log.find("Totaal 1 Acties.");
    ASSERT_NE(hit, std::string::npos) << interactive;
    const std::size_t start = log.rfind("\n\n", hit);
    const std::size_t first = start == std::string::npos ? 0 : start + 2;
    std::vector<std::string> rows;
    for (std::size_t at = first; rows.size() < 25;) {
      const std::size_t end = log.find('\n', at);
      rows.push_back(log.substr(at, end - at));
      at = end + 1;
    }
    int row = 0, col = 0;
    for (int r = 0; r < 25; ++r) {
      const std::size_t at = rows[std::size_t(r)].find("Totaal 1 Acties.");
      if (at == std::string::npos) continue;
      row = r + 1;
      col = CellColumn(rows[std::size_t(r)], at);
    }
    EXPECT_EQ(row, 21) << interactive;
    EXPECT_EQ(col, 32) << interactive;
  }
}

}  // namespace
}  // namespace hauler
