// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "core/drivers.h"
#include "core/startup.h"
#include "dofile/convert.h"
#include "support/fixture.h"
#include "support/screen_at_waits.h"
#include "support/screen_log.h"
#include "ui/colours.h"
#include "ui/windows.h"
#include "util/crc32.h"

namespace hauler {
namespace {

using testing::ScreenAtWaits;
using testing::ScreenShots;
using testing::TestWorld;
using Lines = std::vector<std::string>;

std::string Repeat(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

// Screen row 13 (inside row 3) from inside column 2 on, in UTF-8: the
// window's left frame stands in column 10.
std::string InsideRow3(const std::string& text) {
  return std::string(9, ' ') + "\u2551 " + text;
}

const std::string kFullBar = Repeat("\u2593", 50) + "  100%";

// Queue-pop as the terminal starts it: "EFC" and the call.
struct Pop {
  explicit Pop(const std::string& call = "NOCALL") {
    w.unattended();
    w.ctx.runMode = RunMode::kQueuePop;
    w.con.windows.sound = false;
    w.proc.args = {"hauler", "EFC", call};
    w.con.SetScreenLog(w.tree.host("screen.log"));
  }
  void Run() {
    QueuePop(w.ctx);
    ASSERT_EQ(w.con.windows.entries.size(), 1u);  // the window of the pop
    CloseWindow(w.con);
  }
  std::vector<Lines> Shots() const {
    return w.tree.exists("screen.log") ? ScreenShots(w.tree.read("screen.log"))
                                       : std::vector<Lines>{};
  }
  // The screen, cell by cell, at each wait of the pop.
  const std::vector<Screen>& AtWaits() {
    return static_cast<ScreenAtWaits&>(w.con.backend()).shots;
  }
  TestWorld w{std::make_unique<ScreenAtWaits>()};
};

// Inside the window (10,10)-(70,15): column c, row r of the inside is
// screen column 10 + c, row 10 + r.
TEST(QueuePopTest, ThreeRecordsLeaveTwoAndTheProgressWindowSaysSo) {
  Pop p;
  p.w.tree.writeLines("HAULER/NOCALL.EFC",
                      {"B\\FILES\\A.ZIP|0", "A12|300", "D//PAR|C:\\PAR.TXT"});
  p.Run();
  EXPECT_EQ(p.w.lines("HAULER/NOCALL.EFC"),
            (Lines{"A12|300", "D//PAR|C:\\PAR.TXT"}));
  EXPECT_FALSE(p.w.tree.exists("HAULER/NOCALL.$#$"));
  EXPECT_EQ(p.w.backend().delayed, 2500);
  const auto shots = p.Shots();
  ASSERT_EQ(shots.size(), 2u);
  // At the first wait: the full bar and 100 percent.
  EXPECT_NE(shots[0][9].find(" Opdracht Updaten: NOCALL"), std::string::npos);
  EXPECT_TRUE(shots[0][12].starts_with(InsideRow3(kFullBar))) << shots[0][12];
  // At the second: the closing line alone.
  EXPECT_TRUE(shots[1][12].starts_with(
      InsideRow3("  nog 2 EFC opdrachten in NOCALL.EFC" + std::string(22, ' ') +
                 "\u2551")))
      << shots[1][12];
}

TEST(QueuePopTest, TheFullBarStandsOnInsideRowThreeAlone) {
  Pop p;
  p.w.tree.writeLines("HAULER/NOCALL.EFC",
                      {"B\\FILES\\A.ZIP|0", "A12|300", "D//PAR|C:\\PAR.TXT"});
  p.Run();
  ASSERT_EQ(p.AtWaits().size(), 2u);
  // At the first wait, inside the window (columns 11..69, rows 11..14):
  // on row 3 the 50 cells of the bar from column 2 and "100%" from column
  // 54, every other cell blank, all in yellow on the caller's black.
  const Screen& s = p.AtWaits()[0];
  const std::uint8_t inside = ColourAttr(kYellow, kBlack);
  const std::string percent = "100%";
  for (int row = 11; row <= 14; ++row)
    for (int col = 11; col <= 69; ++col) {
      std::uint8_t ch = ' ';
      if (row == 13 && col >= 12 && col <= 61) ch = 0xB2;
      if (row == 13 && col >= 64 && col <= 67)
        ch = static_cast<std::uint8_t>(percent[std::size_t(col - 64)]);
      EXPECT_EQ(s.At(col, row), (Cell{ch, inside})) << col << "," << row;
    }
}

TEST(QueuePopTest, OneRecordLeavesAnEmptyQueueThatTheNextPopDeletes) {
  Pop p;
  p.w.tree.writeLines("HAULER/NOCALL.EFC", {"A12|300"});
  p.Run();
  EXPECT_TRUE(p.w.tree.exists("HAULER/NOCALL.EFC"));
  EXPECT_EQ(p.w.tree.read("HAULER/NOCALL.EFC"), "");
  const auto shots = p.Shots();
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_TRUE(shots[0][12].starts_with(InsideRow3(kFullBar))) << shots[0][12];
  EXPECT_NE(shots[1][12].find("  nog 0 EFC opdrachten in NOCALL.EFC"),
            std::string::npos);

  Pop again;
  again.w.tree.write("HAULER/NOCALL.EFC", "");
  again.Run();
  EXPECT_FALSE(again.w.tree.exists("HAULER/NOCALL.EFC"));
  EXPECT_EQ(again.w.backend().delayed, 0);
}

TEST(QueuePopTest, MissingQueueChangesNothing) {
  Pop p;
  p.w.tree.writeLines("HAULER/OTHER.EFC", {"A12|300"});
  p.Run();
  EXPECT_FALSE(p.w.tree.exists("HAULER/NOCALL.EFC"));
  EXPECT_FALSE(p.w.tree.exists("HAULER/NOCALL.$#$"));
  EXPECT_EQ(p.w.lines("HAULER/OTHER.EFC"), Lines{"A12|300"});
  EXPECT_EQ(p.w.backend().delayed, 0);
}

TEST(QueuePopTest, LowerCaseCallFindsTheQueueAndShowsTheCallAsTyped) {
  Pop p("nocall");
  p.w.tree.writeLines("HAULER/NOCALL.EFC", {"A1|1", "A2|2"});
  p.Run();
  EXPECT_EQ(p.w.lines("HAULER/NOCALL.EFC"), Lines{"A2|2"});
  const auto shots = p.Shots();
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_NE(shots[1][9].find(" Opdracht Updaten: nocall"), std::string::npos);
  EXPECT_NE(shots[1][12].find("  nog 1 EFC opdrachten in nocall.EFC"),
            std::string::npos);
}

TEST(QueuePopTest, LongRecordIsKeptCutTo255Characters) {
  Pop p;
  const std::string lng = "D" + std::string(300, 'x') + "|C:\\S.TXT";
  p.w.tree.writeLines("HAULER/NOCALL.EFC", {"A1|1", lng, "A3|3"});
  p.Run();
  EXPECT_EQ(p.w.lines("HAULER/NOCALL.EFC"),
            (Lines{lng.substr(0, 255), "A3|3"}));
}

TEST(QueuePopTest, CallThatReachesOutsideTheDataDirectoryFindsNothing) {
  for (const char* call :
       {"..\\KX\\NOCALL", "../KX/NOCALL", "C:NOCALL", "\\KX\\NOCALL",
        "C:\\KX\\NOCALL", "..", "NOC*", "NOCAL?"}) {
    Pop p(call);
    p.w.tree.writeLines("KX/NOCALL.EFC", {"A1|1", "A2|2"});
    p.w.tree.writeLines("HAULER/NOCALL.EFC", {"A1|1", "A2|2"});
    p.Run();
    EXPECT_EQ(p.w.lines("KX/NOCALL.EFC"), (Lines{"A1|1", "A2|2"})) << call;
    EXPECT_EQ(p.w.lines("HAULER/NOCALL.EFC"), (Lines{"A1|1", "A2|2"})) << call;
    EXPECT_EQ(p.w.backend().delayed, 0) << call;
  }
}

TEST(QueuePopTest, RunModeEfcPopsAndEndsWithExitCodeZero) {
  TestWorld w;
  w.con.windows.sound = false;
  w.proc.args = {"hauler", "efc", "NOCALL"};
  w.proc.env = {
      {"KXDIR", "C:\\KX"}, {"REMDIR", "C:\\REM"}, {"HAULERDIR", "C:\\HAULER"}};
  w.tree.writeLines("HAULER/NOCALL.EFC", {"A1|1", "A2|2"});
  try {
    RunHauler(w.ctx);
    FAIL() << "RunHauler returned";
  } catch (const ExitRequest& e) {
    EXPECT_EQ(e.code, 0);
  }
  EXPECT_TRUE(w.con.windows.entries.empty());
  EXPECT_EQ(w.lines("HAULER/NOCALL.EFC"), Lines{"A2|2"});
}

// The round trip: convert a queue, then run queue-pop once per queue-pop
// line of the do-file, as the terminal does. Each pop must take the record
// whose block has just run; at the end exactly the records without a block
// remain.
struct RoundTripCase {
  ProgramType type;
  std::int32_t maxBytes;
  Lines queue;
  Lines withBlock;     // in the order of their blocks
  Lines withoutBlock;  // deferred or kept without lines
};

// The third argument names the record by its tag (the CRC-32 of its line):
// the first record with that tag goes, in any case of its hex digits; a
// tag no record has, or one that is not 8 hexadecimal digits, changes
// nothing. Without a third argument the first record goes.
TEST(QueuePopTest, TagRemovesTheFirstRecordItNames) {
  const Lines queue = {"A1|10", "B\\F\\X.ZIP|5", "A1|10", "D//P|C:\\P.TXT"};
  struct Case {
    std::vector<std::string> args;  // after "hauler EFC NOCALL"
    Lines left;
  };
  const std::string a1 = Crc32Text("A1|10");
  const std::string x = Crc32Text("B\\F\\X.ZIP|5");
  std::string lowerX = x;
  for (char& ch : lowerX)
    ch = char(std::tolower(static_cast<unsigned char>(ch)));
  const Case cases[] = {
      {{}, {queue[1], queue[2], queue[3]}},
      {{x}, {queue[0], queue[2], queue[3]}},
      {{lowerX}, {queue[0], queue[2], queue[3]}},
      {{a1}, {queue[1], queue[2], queue[3]}},
      {{"00000000"}, queue},
      {{x.substr(0, 7)}, queue},
      {{x + "0"}, queue},
      {{"0000000G"}, queue},
      {{""}, queue},
  };
  for (const auto& c : cases) {
    Pop pop;
    pop.w.tree.writeLines("HAULER/NOCALL.EFC", queue);
    for (const auto& a : c.args) pop.w.proc.args.push_back(a);
    pop.Run();
    EXPECT_EQ(pop.w.lines("HAULER/NOCALL.EFC"), c.left)
        << (c.args.empty() ? "(none)" : c.args[0]);
    EXPECT_FALSE(pop.w.tree.exists("HAULER/NOCALL.$#$"));
  }
}

TEST(QueuePopTest, RoundTripLeavesExactlyTheRecordsWithoutBlock) {
  const RoundTripCase cases[] = {
      {ProgramType::KX,
       1000,
       {"B\\FILES\\BIG.ZIP|900", "A7|200", "DCMD|C:\\X.TXT",
        "B\\FILES\\SMALL.ZIP|50", "B\\FILES\\HUGE.ZIP|5000",
        "CC:\\SEND\\LOG.TXT||N", "B\\FILES\\LATE.ZIP|10", "XJUNK",
        "D//PAR|C:\\PAR.TXT"},
       {"B\\FILES\\BIG.ZIP|900", "DCMD|C:\\X.TXT", "B\\FILES\\SMALL.ZIP|50",
        "CC:\\SEND\\LOG.TXT||N", "D//PAR|C:\\PAR.TXT"},
       {"A7|200", "B\\FILES\\LATE.ZIP|10"}},
      // A GP station keeps its downloads without lines.
      {ProgramType::GP,
       0,
       {"B\\FILES\\A.ZIP|10", "D//PAR|C:\\PAR.TXT", "B\\FILES\\B.ZIP|10",
        "CC:\\SEND\\LOG.TXT|\\UP\\|N"},
       {"D//PAR|C:\\PAR.TXT", "CC:\\SEND\\LOG.TXT|\\UP\\|N"},
       {"B\\FILES\\A.ZIP|10", "B\\FILES\\B.ZIP|10"}},
      // Nothing fits but the commands.
      {ProgramType::QZBOX,
       100,
       {"A1|100", "A2|50", "D//X|C:\\X.TXT", "A3|60"},
       {"A2|50", "D//X|C:\\X.TXT"},
       {"A1|100", "A3|60"}},
  };
  for (const auto& c : cases) {
    TestWorld w;
    w.unattended();
    w.con.windows.sound = false;
    StationProfile& p = w.ctx.profile;
    p.call = "NOCALL";
    p.programType = c.type;
    p.maxBytes = c.maxBytes;
    p.slot[kSlotMycall] = "PA0ME";
    p.slot[kSlotReverse] = "NEE";
    p.slot[kSlotCaptureDir] = "C:\\CAP\\";
    w.tree.write("SEND/LOG.TXT", std::string(50, 'x'));
    w.tree.writeLines("HAULER/NOCALL.EFC", c.queue);
    w.ctx.doFile.path = "C:\\KX\\NOCALL.KXD";
    w.ctx.doFile.out = AtomicFile(w.fs, w.ctx.doFile.path, "C:\\KX\\TEST.KD$");
    ConvertQueue(w.ctx);
    w.ctx.doFile.out.Commit();

    const Lines doFile = w.lines("KX/NOCALL.KXD");
    const std::string pop = "!!DC:\\HAULER\\HAULER.EXE EFC NOCALL ";
    Lines tags;
    for (const std::string& line : doFile)
      if (line.starts_with(pop)) tags.push_back(line.substr(pop.size()));
    ASSERT_EQ(tags.size(), c.withBlock.size());
    // Each line run as the terminal runs it, and the whole do-file a
    // second time: a line whose record is gone changes nothing.
    for (int run = 0; run < 2; ++run) {
      for (std::size_t i = 0; i < tags.size(); ++i) {
        if (run == 0) {
          // The block that has just run is the i-th; its record stands
          // first.
          ASSERT_FALSE(w.lines("HAULER/NOCALL.EFC").empty());
          EXPECT_EQ(w.lines("HAULER/NOCALL.EFC").front(), c.withBlock[i]);
        }
        w.proc.args = {"hauler", "EFC", "NOCALL", tags[i]};
        QueuePop(w.ctx);
        CloseWindow(w.con);
      }
      EXPECT_EQ(w.lines("HAULER/NOCALL.EFC"), c.withoutBlock);
    }
    // A later pass converts the deferred records again.
  }
}

}  // namespace
}  // namespace hauler
