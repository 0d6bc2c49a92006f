// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "core/drivers.h"
#include "profiles/config_error.h"
#include "station/at_kx_lines.h"
#include "station/profile_lines.h"
#include "support/fixture.h"
#include "support/lines.h"
#include "support/screen_log.h"

namespace hauler {
namespace {

using testing::CellColumn;
using testing::CheckBlock;
using testing::kEndBlock;
using testing::kSeparator;
using testing::LayoutA;
using testing::LayoutB;
using testing::ScreenShots;
using testing::Settings;
using testing::StationBlock;
using testing::TempTree;
using testing::TestWorld;

using testing::Cat;
using testing::Joined;
using testing::Lines;

// Every file of the tree, as relative paths.
std::set<std::string> Files(const TempTree& t) {
  // Directories are left out, so an empty folder such as UPLOAD/PD2GP/SUB does not show up in a
  // comparison. The set makes the result independent of the order in which the file system lists
  // entries.
  std::set<std::string> out;
  for (const auto& e :
       std::filesystem::recursive_directory_iterator(t.root())) {
    if (e.is_regular_file())
      out.insert(std::filesystem::relative(e.path(), t.root()).string());
  }
  return out;
}

// Holds one emulated station computer and a second, separate tree for the screen log. Because
// screen.log lies outside w.tree, it does not appear when a test compares Files(w.tree) before and
// after a pass.
struct ForwardingPassTest : ::testing::Test {
  ForwardingPassTest() {
    w.con.windows.sound = false;  // as the start-up leaves it
    w.con.SetScreenLog(logDir.host("screen.log"));
  }
  // Each snapshot of the screen log as one text of 25 rows.
  std::vector<std::string> Screens() {
    // The log is read anew on each call, so call this after the pass; a vector fetched earlier
    // does not grow.
    std::vector<std::string> out;
    for (const Lines& rows : ScreenShots(logDir.read("screen.log")))
      out.push_back(Joined(rows, "\n"));
    return out;
  }
  // An unattended pass does not return but ends by throwing ExitRequest. The exception is caught
  // here, so the caller can go on to check the files and the screen log.
  void RunUnattended() {
    w.unattended();
    EXPECT_THROW(ForwardingPass(w.ctx), ExitRequest);
  }

  // Date and hour are fixed because results depend on them: 5 March gives the 0503 in the .DAY
  // file, and hour 10 makes 13:00 the next start for an interval of 12.
  TestWorld w{"", {2026, 3, 5}, 10};
  TempTree logDir;
};

// Three stations of the three program types.
//   PD2GP  GP, limit 1000, three uploads and a name no DOS line can hold
//   PI1QZB QZBOX, nothing to do: its do-file is deleted again
//   PI8KX  KX with sysop rights, a due catalogue listing, one upload
void ThreeStations(TestWorld& w) {
  // The first two lines must survive the rebuild of AT.KX. The third, which starts a .KXD file,
  // must be dropped.
  w.tree.writeLines(
      "KX/AT.KX",
      {"# eigen regels", "06:30:*!!C:\\TOOLS\\BACKUP.BAT", "02:00:OUD.KXD"});
  w.tree.writeLines(
      "HAULER/PD2GP.KXM",
      LayoutA(Settings("GP", {{kSlotUploadDir, "C:\\UPLOAD\\PD2GP"},
                              {kSlotDownloadDir, "\\"},
                              {kSlotCatalogDays, "7"},
                              {kSlotFwdInterval, "12"},
                              {kSlotUploadWaitText, "OK?"},
                              {kSlotMaxBytes, "1 000"}}),
              {"\\PUB\\"}));
  // With a limit of 1000, A brings the total to 600, B would make it 1100 and is passed over, and
  // C still fits at 900. The sizes are chosen so that a pass which stopped at the first file too
  // large would lose C.
  w.tree.write("UPLOAD/PD2GP/A.TXT", std::string(600, 'a'));
  w.tree.write("UPLOAD/PD2GP/B.ZIP", std::string(500, 'b'));
  w.tree.write("UPLOAD/PD2GP/BAD NAME.TXT", std::string(10, 'x'));
  w.tree.write("UPLOAD/PD2GP/C.TXT", std::string(300, 'c'));
  w.tree.mkdir("UPLOAD/PD2GP/SUB");

  w.tree.writeLines(
      "HAULER/PI1QZB.KXM",
      Cat({{"# mailbox zonder werk"},
           LayoutB(Settings("QZBOX", {{kSlotUploadDir, "C:\\UPLOAD\\PI1QZB"}}),
                   {})}));
  w.tree.mkdir("UPLOAD/PI1QZB");
  // A do-file left from an earlier run. As the station has no work, the pass must remove it and
  // not merely refrain from writing a new one.
  w.tree.writeLines("KX/PI1QZB.KXD", {"stale"});

  w.tree.writeLines(
      "HAULER/PI8KX.KXM",
      LayoutB(Settings("KX", {{kSlotUploadDir, "C:\\UPLOAD\\PI8KX"},
                              {kSlotSysop, "JA"},
                              {kSlotCatalogDays, "7"},
                              {kSlotFwdInterval, "3"},
                              {kSlotPreambleLine, "Connect PI8KX-1"}}),
              {"\\FILES\\", "C:\\"}));
  w.tree.write("UPLOAD/PI8KX/REPORT.TXT", std::string(1234, 'r'));
}

// The do-file lines for one upload, used for the GP station as well as the KX one. The parts are
// joined without a separator, so dir, and remote unless empty, must end in a backslash. The DEL
// line comes last, after the !!S line that names the same local file.
Lines UploadKx(const std::string& dir, const std::string& remote,
               const std::string& wait, const std::string& name) {
  return {"!!1" + wait, "//WP " + remote + name, "!!1OK", "!!S" + dir + name,
          "!!1BIN-RX",  "!!DDEL " + dir + name};
}

Lines CatBlock(const std::string& call, const std::string& entry) {
  return {"!!2C:\\HAULER\\" + call + ".STP", "!!1", "//CAT " + entry, "!!1DS>",
          "//E DS>"};
}

TEST_F(ForwardingPassTest, ThreeStationsWriteExactlyTheExpectedFiles) {
  ThreeStations(w);
  // Must be taken before the pass, since the final check is this set with the expected changes
  // applied to it.
  const auto before = Files(w.tree);
  RunUnattended();

  const std::string gpDir = "C:\\UPLOAD\\PD2GP\\";
  // The whole text is compared, so B.ZIP, over the limit, and BAD NAME.TXT are proved absent too.
  // The download directory "\" leaves no path before the name in the //WP line.
  EXPECT_EQ(w.tree.read("KX/PD2GP.KXD"),
            Joined(Cat({{"!PA3XYZ", "PD2GP", "", "!!2"},
                        UploadKx(gpDir, "", "OK?", "A.TXT"),
                        UploadKx(gpDir, "", "OK?", "C.TXT"),
                        {"!!1", "!!DDEL C:\\KX\\PD2GP.KXD", "!!2", "//Q"}})));

  const std::string kxDir = "C:\\UPLOAD\\PI8KX\\";
  EXPECT_EQ(w.tree.read("KX/PI8KX.KXD"),
            Joined(Cat(
                {{"!PA3XYZ", "PI8KX", "", "!!2", "Connect PI8KX-1", "!!1WT>",
                  "//E WT>", "!!1", "//SYSOP"},
                 UploadKx(kxDir, "\\INCOMING\\", "UpWait", "REPORT.TXT"),
                 CatBlock("PI8KX", "C:\\*.*"),
                 CatBlock("PI8KX", "\\FILES"),
                 {"!!DIF EXIST C:\\HAULER\\PI8KX.GO! DEL C:\\HAULER\\PI8KX.GO!",
                  "!!2C:\\HAULER\\PI8KX.STP", "!!2", "!!1",
                  "!!DDEL C:\\KX\\PI8KX.KXD", "!!2", "//D"}})));

  // Start hours count from 01 in steps of the interval: 12 gives 01 and 13, while 3 gives 01, 04
  // and so on up to 22. The station without work gets no block.
  Lines at = {"# eigen regels", "06:30:*!!C:\\TOOLS\\BACKUP.BAT"};
  at = Cat(
      {at, CheckBlock(), StationBlock("PD2GP", {"01", "13"}),
       StationBlock("PI8KX", {"01", "04", "07", "10", "13", "16", "19", "22"}),
       kEndBlock});
  EXPECT_EQ(w.tree.read("KX/AT.KX"), Joined(at));

  // Day before month: 5 March is written as 0503, followed by one 0xFF byte and a line end.
  EXPECT_EQ(w.tree.read("HAULER/PI8KX.DAY"), "0503\xFF\r\n");
  // This compares the content; that the file really exists is settled by the set comparison
  // further down.
  EXPECT_EQ(w.tree.read("HAULER/PI8KX.GO!"), "");

  // Starting from the earlier set means that a file created or deleted unexpectedly also fails the
  // test, not just a missing result.
  auto expected = before;
  expected.erase("KX/PI1QZB.KXD");
  expected.insert(
      {"KX/PD2GP.KXD", "KX/PI8KX.KXD", "HAULER/PI8KX.DAY", "HAULER/PI8KX.GO!"});
  // The lock files, empty, made once and left for the next program.
  expected.insert({"KX/AT.KXL", "HAULER/PD2GP.LCK", "HAULER/PI1QZB.LCK",
                   "HAULER/PI8KX.LCK"});
  EXPECT_EQ(Files(w.tree), expected);
  for (const char* lock : {"KX/AT.KXL", "HAULER/PI8KX.LCK"})
    EXPECT_EQ(w.tree.read(lock), "") << lock;

  // The uploads are left for the terminal to send and delete.
  EXPECT_TRUE(w.tree.exists("UPLOAD/PD2GP/A.TXT"));
  // One wait of 4000 per station, including the station that had nothing to do.
  EXPECT_EQ(w.backend().delayed, 3 * 4000);
  // Leaving through the exception must still close the windows the pass opened.
  EXPECT_TRUE(w.con.windows.entries.empty());
  // The counters are back at zero after the pass. Figures left from the last station, one file of
  // 1234 bytes, would make the sum differ from 0.
  EXPECT_EQ(w.ctx.pass.files + w.ctx.pass.bytes + w.ctx.pass.actions, 0);
}

TEST_F(ForwardingPassTest, ScreenShowsPanesProfileAndTotals) {
  ThreeStations(w);
  RunUnattended();
  // One picture at each station's 4-second wait.
  auto screens = Screens();
  // Gives the first snapshot containing the text, or screens.end(). The iterators point into
  // screens, so that vector must stay unchanged while they are in use.
  auto find = [&](const std::string& text) {
    return std::find_if(screens.begin(), screens.end(), [&](auto& s) {
      return s.find(text) != std::string::npos;
    });
  };
  auto gp = find("PD2GP.KXM is ingeladen.");
  ASSERT_NE(gp, screens.end());
  const std::string& g = *gp;
  EXPECT_NE(g.find("Overdracht"), std::string::npos);
  EXPECT_NE(g.find("│ A        TXT      600 │"), std::string::npos) << g;
  EXPECT_NE(g.find("│ B        ZIP      500 │"), std::string::npos);  // grey
  EXPECT_NE(g.find("│ C        TXT      300 │"), std::string::npos);
  // A name that does not fit DOS is not listed at all, unlike B.ZIP, which is listed but not
  // counted.
  EXPECT_EQ(g.find("BAD"), std::string::npos);
  // Two files and 900 bytes are A and C, 600 + 300; the 500 of the grey B.ZIP is in neither
  // figure.
  EXPECT_NE(g.find("│ Aantal              2 │"), std::string::npos) << g;
  EXPECT_NE(g.find("│ Bytes             900 │"), std::string::npos) << g;
  EXPECT_NE(g.find("Totaal 2 Acties."), std::string::npos);
  EXPECT_NE(g.find(" Programma    : GP"), std::string::npos);
  EXPECT_NE(g.find(" Maximaal     : 1000 Bytes overdracht!"),
            std::string::npos);
  // FwdInterval 12 at 10:xx: AT.KX starts the station at 01 and 13.
  EXPECT_NE(g.find(" Volgende FWD : 13:00 Uur"), std::string::npos);

  auto qz = find("PI1QZB.KXM is ingeladen.");
  ASSERT_NE(qz, screens.end());
  EXPECT_NE(qz->find(" Do-File gewist, Geen Acties."), std::string::npos);
  EXPECT_NE(qz->find("│ Aantal              0 │"), std::string::npos);
  // With no files chosen the pane has no row for the bytes. The blanks after the word keep the
  // pattern from matching a line such as "Bytes overdracht!".
  EXPECT_EQ(qz->find(" Bytes   "), std::string::npos);

  auto kx = find("PI8KX.KXM is ingeladen.");
  ASSERT_NE(kx, screens.end());
  EXPECT_NE(kx->find("│ REPORT   TXT     1234 │"), std::string::npos) << *kx;
  // One upload and two catalogue entries make 2 actions, so the entries together count as a single
  // action.
  EXPECT_NE(kx->find("Totaal 2 Acties."), std::string::npos) << *kx;
  EXPECT_NE(kx->find(" Catalog's    : 2"), std::string::npos);
}

TEST_F(ForwardingPassTest, InteractivePassReturnsAndShowsTheTotals) {
  ThreeStations(w);
  // Stop after the first station to read its pane.
  std::filesystem::remove(w.tree.host("HAULER/PI1QZB.KXM"));
  std::filesystem::remove(w.tree.host("HAULER/PI8KX.KXM"));
  w.interactive();
  ForwardingPass(w.ctx);  // interactive: returns
  auto screens = Screens();
  auto it = std::find_if(screens.begin(), screens.end(), [](auto& s) {
    return s.find("Totaal 2 Acties.") != std::string::npos;
  });
  ASSERT_NE(it, screens.end());
  // The interactive pass reports the same 900 bytes in 2 files that the unattended one counts for
  // this station.
  EXPECT_NE(it->find("Totaal: 900 Bytes in 2 Files"), std::string::npos);
  // The screen itself ends on the menu bar of level 4.
  EXPECT_NE(w.con.screen.RowText(1).find("GEGEVENS"), std::string::npos);
  // The wait applies to an interactive pass as well, once for the one profile left.
  EXPECT_EQ(w.backend().delayed, 4000);
}

TEST(ForwardingPassScreen, TotalsLineAtColumnTwoRowFifteenOfTheRightPane) {
  // The right pane's text area is 31..76, 7..22: its row 15 is screen
  // row 21, its column 2 screen column 32.
  for (bool interactive : {false, true}) {
    // World and log are made anew for each mode, so the first matching snapshot cannot come from
    // the previous round.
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
    const std::string text = "Totaal 1 Acties.";
    // Kept in a named variable because shot is an iterator into it.
    const std::vector<Lines> shots = ScreenShots(logDir.read("screen.log"));
    const auto shot =
        std::find_if(shots.begin(), shots.end(), [&](const Lines& rows) {
          return std::any_of(rows.begin(), rows.end(), [&](const auto& r) {
            return r.find(text) != std::string::npos;
          });
        });
    ASSERT_NE(shot, shots.end()) << interactive;
    // Screen positions count from 1, so a value of 0 means that the text was not found.
    int row = 0, col = 0;
    for (int r = 0; r < 25; ++r) {
      const std::string& rowText = (*shot)[std::size_t(r)];
      const std::size_t at = rowText.find(text);
      if (at == std::string::npos) continue;
      row = r + 1;
      // The find result is a byte offset. Frame characters to the left of the text take several
      // bytes each in UTF-8, so the offset has to be turned into a screen column.
      col = CellColumn(rowText, at);
    }
    EXPECT_EQ(row, 21) << interactive;
    EXPECT_EQ(col, 32) << interactive;
  }
}

// A file is taken if the running total plus its size stays strictly below the limit; otherwise it
// is passed over and the next one is tried. A limit of 0 means no limit.
TEST_F(ForwardingPassTest, UploadLimitTable) {
  struct Case {
    std::string limit;
    std::vector<std::pair<std::string, int>> files;
    Lines taken;
  };
  // The edges are 1000 refused and 999 taken. In the last row A gives 400, B would reach exactly
  // 1000 and is refused, and C brings the total to 999.
  const Case cases[] = {
      {"1000", {{"A", 600}, {"B", 500}, {"C", 300}}, {"A", "C"}},
      {"1000", {{"A", 1000}}, {}},
      {"1000", {{"A", 999}}, {"A"}},
      {"0", {{"A", 600}, {"B", 500}, {"C", 300}}, {"A", "B", "C"}},
      {"1000", {{"A", 400}, {"B", 600}, {"C", 599}}, {"A", "C"}},
  };
  for (const auto& c : cases) {
    // A world for each row, so uploads and do-files of one row cannot affect the next.
    TestWorld t;
    t.unattended();
    t.con.windows.sound = false;
    t.tree.writeLines("HAULER/PD2GP.KXM",
                      LayoutA(Settings("GP", {{kSlotUploadDir, "C:\\UP"},
                                              {kSlotMaxBytes, c.limit}}),
                              {}));
    t.tree.mkdir("UP");
    for (const auto& [name, size] : c.files)
      t.tree.write("UP/" + name, std::string(size, 'x'));
    EXPECT_THROW(ForwardingPass(t.ctx), ExitRequest);
    Lines sent;
    // When no file is taken there may be no do-file to read; sent then stays empty, as the second
    // row expects.
    if (t.tree.exists("KX/PD2GP.KXD")) {
      for (const auto& l : t.lines("KX/PD2GP.KXD"))
        if (l.rfind("!!SC:\\UP\\", 0) == 0) sent.push_back(l.substr(9));
    }
    EXPECT_EQ(sent, c.taken) << c.limit << " " << c.files.size();
  }
}

// A and B together are 4000000000, which as a signed 32-bit number would be -294967296 and pass as
// below the limit. A and C make 2100000000, just under 2147483647, so B alone must be left out.
TEST_F(ForwardingPassTest, SizesNearTheLimitOfThirtyTwoBitsDoNotWrap) {
  // Sparse files: two of two milliard bytes would wrap a 32-bit total to
  // below the limit.
  w.unattended();
  w.tree.writeLines("HAULER/PD2GP.KXM",
                    LayoutA(Settings("GP", {{kSlotUploadDir, "C:\\UP"},
                                            {kSlotMaxBytes, "2147483647"}}),
                            {}));
  w.tree.mkdir("UP");
  for (const char* name : {"A", "B", "C"}) {
    // The file has to exist before resize_file can set its size, which happens without writing any
    // data.
    w.tree.write(std::string("UP/") + name, "");
    std::filesystem::resize_file(w.tree.host(std::string("UP/") + name),
                                 name[0] == 'C' ? 100000000 : 2000000000);
  }
  EXPECT_THROW(ForwardingPass(w.ctx), ExitRequest);
  Lines sent;
  for (const auto& l : w.lines("KX/PD2GP.KXD"))
    if (l.rfind("!!S", 0) == 0) sent.push_back(l);
  EXPECT_EQ(sent, (Lines{"!!SC:\\UP\\A", "!!SC:\\UP\\C"}));
  auto screens = Screens();
  ASSERT_FALSE(screens.empty());
  EXPECT_NE(screens.back().find("│ Bytes      2100000000 │"), std::string::npos)
      << screens.back();
}

// Profiles are handled in the order A, B, C, and B is faulty. The work done for A stays, C is not
// reached, and AT.KX keeps its old content because the error comes before its rebuild.
TEST_F(ForwardingPassTest, ProfileErrorEndsThePassAndLeavesAtKx) {
  w.tree.writeLines("KX/AT.KX",
                    {"06:30:*!!C:\\TOOLS\\BACKUP.BAT", "02:00:OLD.KXD"});
  const std::string atBefore = w.tree.read("KX/AT.KX");
  w.tree.writeLines("HAULER/A.KXM",
                    LayoutA(Settings("KX", {{kSlotUploadDir, "C:\\UP"},
                                            {kSlotFwdInterval, "3"}}),
                            {}));
  w.tree.write("UP/F.TXT", "data");
  w.tree.writeLines("HAULER/B.KXM", [] {
    auto l = LayoutA(Settings("KX"), {});
    l.push_back(kSeparator);  // 21 settings
    return l;
  }());
  // A valid profile with an upload waiting, so its do-file would be rewritten if the pass went on
  // after B. The text "old" shows that it did not.
  w.tree.writeLines("HAULER/C.KXM",
                    LayoutA(Settings("KX", {{kSlotUploadDir, "C:\\UP"}}), {}));
  w.tree.writeLines("KX/C.KXD", {"old"});
  w.unattended();
  // Even in unattended mode the profile error reaches the caller as ConfigError, not as
  // ExitRequest.
  EXPECT_THROW(ForwardingPass(w.ctx), ConfigError);
  EXPECT_TRUE(w.tree.exists("KX/A.KXD"));
  EXPECT_EQ(w.tree.read("KX/C.KXD"), "old\r\n");
  EXPECT_EQ(w.tree.read("KX/AT.KX"), atBefore);
  // The failed load of B must not replace the station loaded before it.
  EXPECT_EQ(w.ctx.profile.call, "A");
}

TEST_F(ForwardingPassTest, NoProfilesRebuildsOnlyTheSchedulerFile) {
  w.tree.writeLines("KX/AT.KX", {"02:00:OLD.KXD", "keep"});
  w.tree.mkdir("HAULER/DIR.KXM");  // a directory is no profile
  RunUnattended();
  // Without any station the old .KXD line is still removed, the user's own line is kept, and the
  // check and end blocks are written.
  EXPECT_EQ(w.tree.read("KX/AT.KX"),
            Joined(Cat({{"keep"}, CheckBlock(), kEndBlock})));
  EXPECT_EQ(w.backend().delayed, 0);
}

TEST_F(ForwardingPassTest, LoadedStationIsNotReadAgain) {
  w.tree.writeLines("HAULER/PD2GP.KXM",
                    LayoutA(Settings("GP", {{kSlotFwdInterval, "12"}}), {}));
  // Makes PD2GP look already loaded, with an interval that differs from its file, so the result
  // shows which of the two was used.
  w.ctx.profile.call = "PD2GP";
  w.ctx.profile.programType = ProgramType::GP;
  w.ctx.profile.fwdInterval = 6;  // as loaded earlier
  RunUnattended();
  // An interval of 6 gives 01, 07, 13 and 19, while the 12 in the file gives just 01 and 13. A
  // start at 19:00 can therefore come only from the values in memory.
  EXPECT_NE(w.tree.read("KX/AT.KX").find("19:00:PD2GP.KXD"), std::string::npos);
}

}  // namespace
}  // namespace hauler
