// SPDX-License-Identifier: GPL-2.0-or-later
// The pass log of a check run in which every kind of station event
// happens, and of the queue-pop run that follows: the lines exactly.
#include <gtest/gtest.h>

#include "core/drivers.h"
#include "core/startup.h"
#include "dofile/plan.h"
#include "profiles/profile.h"
#include "station/profile_lines.h"
#include "support/fixture.h"
#include "util/crc32.h"

namespace hauler {
namespace {

using testing::At;
using testing::LayoutB;
using testing::Settings;
using testing::TestWorld;

const std::vector<std::string> kQueue = {
    "D//INFO|C:\\KX\\INFO.TXT",   // written
    "B\\FILES\\SMALL.ZIP|300",    // written: 900 of 1000 bytes
    "B\\FILES\\BIG.ZIP|5000",     // removed: larger than the limit
    "B\\FILES\\MID.ZIP|200",      // deferred: 1100 would not fit
    "CC:\\GONE.TXT|\\FILES\\|N",  // removed: the file is gone
    "JUNK",                       // removed: no record
    "B\\FILES\\BAD NAME.ZIP|1",   // removed: the name has a blank
    "A12|10",                     // written: 910
};

// PI8KX: KX with sysop rights, a limit of 1000 bytes, a due catalogue
// listing, a captured listing with a new file and a new directory, one
// upload of 600 bytes and the queue above; a forwarding interval that is
// no number (a warning of the check).
void Station(TestWorld& w) {
  w.tree.mkdir("KX/CAPTURE");
  w.tree.writeLines(
      "HAULER/PI8KX.KXM",
      LayoutB(Settings("KX", {{kSlotUploadDir, "C:\\UPLOAD\\PI8KX"},
                              {kSlotSysop, "JA"},
                              {kSlotCatalogDays, "7"},
                              {kSlotFwdInterval, "3h"},
                              {kSlotMaxBytes, "1000"}}),
              {"\\FILES\\"}));
  w.tree.writeLines(
      "HAULER/PI8KX.STP",
      {"A>//CAT of \\FILES\\*.*]", At({{1, "NEWDIR"}, {14, "Dir"}}),
       At({{1, "NEW.ZIP"}, {15, "4321"}, {23, "05/03/26"}, {32, "12:30:45"}}),
       "     1234567 Bytes free"});
  w.tree.write("UPLOAD/PI8KX/A.TXT", std::string(600, 'a'));
  w.tree.writeLines("HAULER/PI8KX.EFC", kQueue);
}

int RunWith(TestWorld& w, std::vector<std::string> args) {
  w.proc.args = std::move(args);
  w.proc.env = {{"KXDIR", "C:\\KX"},
                {"REMDIR", "C:\\REM"},
                {"HAULERDIR", "C:\\HAULER"},
                {"HAULER_LOG", w.tree.host("pass.log")}};
  try {
    RunHauler(w.ctx);
  } catch (const ExitRequest& e) {
    return e.code;
  }
}

// A pass that finds no profile still rewrites AT.KX, and says on stderr
// and in the log where it looked: HAULERDIR unset falls back to KXDIR.
TEST(PassLogEventsTest, APassWithoutProfilesSaysWhereItLooked) {
  TestWorld w({}, {2026, 3, 5}, 10);
  std::vector<std::string> said;
  w.ctx.sayWarning = [&](const std::string& text) { said.push_back(text); };
  w.proc.args = {"hauler", "C"};
  w.proc.env = {{"KXDIR", "C:\\KX"},
                {"REMDIR", "C:\\REM"},
                {"HAULER_LOG", w.tree.host("pass.log")}};
  try {
    RunHauler(w.ctx);
  } catch (const ExitRequest& e) {
    EXPECT_EQ(e.code, 0);
  }
  const std::string text =
      "no station profile (*.KXM) in HAULERDIR C:\\KX\\ "
      "(host " +
      w.tree.host("KX") +
      "); HAULERDIR is not set, so KXDIR is used: AT.KX "
      "gets no station lines";
  EXPECT_EQ(said, std::vector<std::string>{text});
  const std::string t = "2026-03-05 10:00:00 ";
  EXPECT_EQ(w.tree.read("pass.log"),
            t + "start C\n" + t + "warning " + text + "\n");
  EXPECT_TRUE(w.tree.exists("KX/AT.KX"));
}

TEST(PassLogEventsTest, EveryKindOfEventOfAPassAndAQueuePop) {
  TestWorld w({}, {2026, 3, 5}, 10);
  Station(w);

  // A plan of the turn logs nothing: it predicts, nothing has happened.
  w.unattended();
  w.proc.env = {{"HAULER_LOG", w.tree.host("pass.log")}};
  w.ctx.profile.call = "PI8KX";
  LoadStationProfile(w.ctx, "C:\\HAULER\\PI8KX.KXM");
  PlanTurn(w.ctx);
  EXPECT_FALSE(w.tree.exists("pass.log"));

  ASSERT_EQ(RunWith(w, {"hauler", "C"}), 0);
  ASSERT_EQ(RunWith(w, {"hauler", "EFC", "PI8KX", Crc32Text(kQueue[0])}), 0);
  const std::string t = "2026-03-05 10:00:00 ";
  EXPECT_EQ(w.tree.read("pass.log"),
            t + "start C\n" +  //
                t +
                "PI8KX warning line 10: FwdInterval '3h' is not a number: "
                "read as 0, never scheduled\n" +
                t + "PI8KX new file \\FILES\\NEW.ZIP\n" +          //
                t + "PI8KX new directory FILES\\NEWDIR\n" +        //
                t + "PI8KX message filed C:\\REM\\PA3XYZ.000\n" +  //
                t + "PI8KX message filed C:\\REM\\PA3XYZ.001\n" +  //
                t + "PI8KX uploads 1 files 600 bytes\n" +          //
                t + "PI8KX job written " + kQueue[0] + "\n" +      //
                t + "PI8KX job written " + kQueue[1] + "\n" +      //
                t + "PI8KX message filed C:\\REM\\PA3XYZ.002\n" +  //
                t + "PI8KX job removed " + kQueue[2] +
                " (larger than the byte limit)\n" +  //
                t + "PI8KX job deferred " + kQueue[3] +
                " (byte limit reached)\n" +  //
                t + "PI8KX job removed " + kQueue[4] + " (file missing)\n" + t +
                "PI8KX job removed JUNK (not a record)\n" +        //
                t + "PI8KX message filed C:\\REM\\PA3XYZ.003\n" +  //
                t + "PI8KX job removed " + kQueue[6] + " (invalid name)\n" + t +
                "PI8KX job written " + kQueue[7] + "\n" +  //
                t + "PI8KX catalogue requested\n" +        //
                t + "start EFC PI8KX " + Crc32Text(kQueue[0]) + "\n" + t +
                "PI8KX queue-pop removed " + kQueue[0] + "\n");
}

}  // namespace
}  // namespace hauler
