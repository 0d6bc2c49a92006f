// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include "dofile/dofile.h"
#include "station/at_kx_lines.h"
#include "support/fixture.h"
#include "support/lines.h"

namespace hauler {
namespace {

using testing::CheckBlock;
using testing::kEndBlock;
using testing::kMark;
using testing::StationBlock;
using testing::TestWorld;

using testing::Cat;
using testing::Lines;

// One pass over the stations (call, interval) as the forwarding pass runs
// the scheduler file.
void Pass(TestWorld& w,
          const std::vector<std::pair<std::string, int>>& stations) {
  // The order of modes is fixed: kStart once, kAddStation for each station in turn, kFinish once.
  // Until the finish the new text is held in AT.$$$ and AT.KX keeps its old bytes, so leaving out
  // the last call leaves AT.KX unchanged.
  UpdateSchedulerFile(w.ctx, SchedulerMode::kStart);
  for (const auto& [call, interval] : stations) {
    // The scheduler takes the station from ctx.profile and not from arguments, so both fields must
    // be set before each kAddStation call.
    w.ctx.profile.call = call;
    // The profile field has 16 bits, so a test's interval must fit in that range; the cast would
    // hide a larger one.
    w.ctx.profile.fwdInterval = static_cast<std::int16_t>(interval);
    UpdateSchedulerFile(w.ctx, SchedulerMode::kAddStation);
  }
  UpdateSchedulerFile(w.ctx, SchedulerMode::kFinish);
}

// The hours start at 01 and go up by the interval as long as they stay below 24. With 3 that is 1,
// 4, 7 and on to 22, since 25 is past the day; nothing wraps round to the next day.
TEST(UpdateSchedulerFileTest, ForwardingHours) {
  struct Case {
    int interval;
    Lines hours;
  };
  // The cases 22 and 23 lie on either side of the limit: 1 + 22 = 23 is still an hour, 1 + 23 = 24
  // is not, so only 01 remains. An interval of 40, longer than a day, still gives the one run at
  // 01.
  const Case cases[] = {
      {3, {"01", "04", "07", "10", "13", "16", "19", "22"}},
      {12, {"01", "13"}},
      {23, {"01"}},
      {40, {"01"}},
      {22, {"01", "23"}},
  };
  for (const auto& c : cases) {
    TestWorld w;
    w.unattended();
    Pass(w, {{"NOCALL", c.interval}});
    EXPECT_EQ(w.lines("KX/AT.KX"),
              Cat({CheckBlock(), StationBlock("NOCALL", c.hours), kEndBlock}))
        << c.interval;
    // The temporary must be gone after kFinish, its text having become AT.KX.
    EXPECT_FALSE(w.tree.exists("KX/AT.$$$"));
  }
}

// Stations with interval 0 stand before and after B, so skipping one must neither end the pass nor
// leave an empty block behind.
TEST(UpdateSchedulerFileTest, IntervalZeroWritesNoStationBlock) {
  TestWorld w;
  w.unattended();
  Pass(w, {{"A", 0}, {"B", 12}, {"C", 0}});
  EXPECT_EQ(w.lines("KX/AT.KX"),
            Cat({CheckBlock(), StationBlock("B", {"01", "13"}), kEndBlock}));
}

TEST(UpdateSchedulerFileTest, KeepsOperatorLinesAndReplacesItsOwn) {
  TestWorld w;
  w.unattended();
  // These must survive in this order. A "#" without the byte FF after it is the operator's own
  // comment, and so are an empty line and a single character, which are shorter than the endings
  // being looked for.
  const Lines operatorLines = {
      "# mijn eigen regels",
      "",
      "x",
      "#",
      "07:30:*!!C:\\TOOLS\\BACKUP.BAT",
      "23:00:*!!C:\\TOOLS\\OTHERHAULER C",
  };
  Lines old = {operatorLines[0], operatorLines[1]};
  old.push_back("02:00:MYJOB.KXD");  // ends in .KXD: dropped
  old.push_back(operatorLines[2]);
  // The pair "#" and byte FF is enough to make a line HAULER's own: this line has the full mark,
  // the next lacks the blank after it, and the third has nothing else at all.
  old.push_back(kMark + "oude opmerking");
  old.push_back("#\xFFzonder blank");
  old.push_back("#\xFF");  // the mark alone, its blank trimmed by an editor
  // An old check line is known by the file name at its end and not by its directory, so a program
  // that has moved leaves no stale line behind.
  old.push_back("00:55:*!!D:\\OLD\\HAULER.EXE C");
  old.push_back(operatorLines[3]);
  old.push_back(operatorLines[4]);
  old.push_back(operatorLines[5]);
  w.tree.writeLines("KX/AT.KX", old);
  Pass(w, {{"PD0ABC", 12}});
  // Kept lines move to the front and the generated blocks follow, even where the dropped lines
  // stood between them.
  const Lines expected = Cat({operatorLines, CheckBlock(),
                              StationBlock("PD0ABC", {"01", "13"}), kEndBlock});
  EXPECT_EQ(w.lines("KX/AT.KX"), expected);
  // A second pass over the same stations gives the same file, byte for byte.
  const std::string first = w.tree.read("KX/AT.KX");
  Pass(w, {{"PD0ABC", 12}});
  EXPECT_EQ(w.tree.read("KX/AT.KX"), first);
}

// The check lines hold the program path as it runs: a DOS path
// upper-cased, a host path with its case (Linux would not find the
// upper-cased one). A line ending in the own file name as written and " C"
// is HAULER's own, so two passes give the same AT.KX.
TEST(UpdateSchedulerFileTest, CheckLinesOfTheProgramUnderItsOwnName) {
  const Lines operatorLines = {
      "12:00:*!!C:\\X\\NOTHAULER C", "HAULER C", "12:00:*!!C:\\X\\HAULERX C",
      "12:00:*!!C:\\X\\hauler C", "00:55:*!!C:\\OLD\\HAULER.EXE C"};
  struct Case {
    std::string ownPath, written;
    Lines kept;
  };
  // The comparison looks at the end of the line and minds case. Written as HAULER, the program
  // claims "NOTHAULER C" and the bare "HAULER C", while "hauler C" stays; written as hauler, it is
  // the other way round. The line with HAULER.EXE goes in all three cases, whatever the program is
  // called now.
  const Case cases[] = {
      {"/opt/radio/bin/hauler",
       "/opt/radio/bin/hauler",
       {"12:00:*!!C:\\X\\NOTHAULER C", "HAULER C",
        "12:00:*!!C:\\X\\HAULERX C"}},
      {"/home/op/Hauler/build/bin/Hauler.Run",
       "/home/op/Hauler/build/bin/Hauler.Run",
       {"12:00:*!!C:\\X\\NOTHAULER C", "HAULER C", "12:00:*!!C:\\X\\HAULERX C",
        "12:00:*!!C:\\X\\hauler C"}},
      {"c:\\radio\\hauler",
       "C:\\RADIO\\HAULER",
       {"12:00:*!!C:\\X\\HAULERX C", "12:00:*!!C:\\X\\hauler C"}},
  };
  for (const auto& c : cases) {
    TestWorld w;
    w.unattended();
    w.proc.ownPath = c.ownPath;
    w.tree.writeLines("KX/AT.KX", operatorLines);
    Pass(w, {{"PI8KX", 12}});
    const std::string first = w.tree.read("KX/AT.KX");
    Pass(w, {{"PI8KX", 12}});
    EXPECT_EQ(w.tree.read("KX/AT.KX"), first) << c.ownPath;
    EXPECT_EQ(w.lines("KX/AT.KX"),
              Cat({c.kept, CheckBlock(c.written),
                   StationBlock("PI8KX", {"01", "13"}), kEndBlock}))
        << c.ownPath;
  }
}

TEST(UpdateSchedulerFileTest, MissingAtKxIsCreatedFirst) {
  TestWorld w;
  w.unattended();
  w.proc.ownPath = "c:\\hauler\\hauler.exe";  // written upper-cased
  Pass(w, {});
  EXPECT_EQ(w.lines("KX/AT.KX"), Cat({CheckBlock(), kEndBlock}));
  // Every line ends in CR LF.
  std::string bytes = w.tree.read("KX/AT.KX");
  EXPECT_EQ(bytes.substr(0, 5), "#\xFF \r\n");
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
}

TEST(UpdateSchedulerFileTest, AnInterruptedPassLeavesAtKxAsItWas) {
  TestWorld w;
  w.unattended();
  w.tree.writeLines("KX/AT.KX", {"07:30:*!!C:\\TOOLS\\BACKUP.BAT"});
  const std::string before = w.tree.read("KX/AT.KX");
  // No kFinish follows this start, which is how the test stands for a pass that broke off.
  UpdateSchedulerFile(w.ctx, SchedulerMode::kStart);
  w.ctx.profile.call = "PD0ABC";
  w.ctx.profile.fwdInterval = 3;
  UpdateSchedulerFile(w.ctx, SchedulerMode::kAddStation);
  EXPECT_EQ(w.tree.read("KX/AT.KX"), before);
  EXPECT_TRUE(w.tree.exists("KX/AT.$$$"));
  // The next pass starts AT.$$$ afresh.
  Pass(w, {{"PD0ABC", 12}});
  // Hours such as 04 or 07 here would come from the abandoned pass with interval 3.
  EXPECT_EQ(w.lines("KX/AT.KX"), Cat({{"07:30:*!!C:\\TOOLS\\BACKUP.BAT"},
                                      CheckBlock(),
                                      StationBlock("PD0ABC", {"01", "13"}),
                                      kEndBlock}));
}

TEST(UpdateSchedulerFileTest, InteractiveStatusLines) {
  TestWorld w;
  w.interactive();
  UpdateSchedulerFile(w.ctx, SchedulerMode::kStart);
  EXPECT_NE(w.con.screen.RowText(25).find("AT.KX ==> Aanmaken en Herschrijven"),
            std::string::npos);
  w.ctx.profile.call = "PD0ABC";
  w.ctx.profile.fwdInterval = 3;
  UpdateSchedulerFile(w.ctx, SchedulerMode::kAddStation);
  EXPECT_NE(w.con.screen.RowText(25).find("AT.KX ==> Updaten met Tijdgegevens"),
            std::string::npos);
}

}  // namespace
}  // namespace hauler
