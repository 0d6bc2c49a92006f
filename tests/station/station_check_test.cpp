// SPDX-License-Identifier: GPL-2.0-or-later
// The operator's check: a profile with every accident an operator or an
// editor makes names each one on its line; a sound one names none; the
// environment's directories, log and check lines.
#include "profiles/station_check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "station/profile_lines.h"

namespace hauler {
namespace {

using testing::LayoutA;
using testing::Settings;
using testing::TestWorld;
using testing::WriteProfile;
using Lines = std::vector<std::string>;

// The findings as "W line: text" / "E line: text", for whole comparisons.
Lines Texts(const std::vector<Finding>& fs) {
  // The order of the findings is kept, so comparing against a whole list also catches a finding
  // too many, one missing or one out of place.
  Lines out;
  for (const Finding& f : fs)
    out.push_back(std::string(f.level == Finding::Level::kError ? "E " : "W ") +
                  FindingText(f));
  return out;
}

// A tree with the station's directories, and its profile.
struct Station : TestWorld {
  // The two directories are made before the check because a missing one is a finding in itself.
  // Tests that expect no findings, or an exact list, rely on them being there.
  explicit Station(const Lines& profile) {
    tree.mkdir("UPLOAD/PD0ABC");
    tree.mkdir("KX/CAPTURE");
    WriteProfile(*this, "PD0ABC.KXM", profile);
  }
  StationCheck check() { return CheckStation(ctx, "PD0ABC.KXM"); }
};

// The settings are checked in two forms, the text as typed and the meaning the program gives it,
// so that an operator can see where the two differ.
TEST(CheckStationTest, ASoundProfileHasNoFindingsAndShowsItsSettings) {
  Station w(LayoutA(Settings("KX", {{kSlotCatalogDays, "7"},
                                    {kSlotFwdInterval, "3"},
                                    {kSlotMaxBytes, "50 000"}}),
                    {"\\FILES\\"}));
  const StationCheck c = w.check();
  EXPECT_TRUE(c.loaded);
  EXPECT_EQ(c.call, "PD0ABC");
  EXPECT_EQ(Texts(c.findings), Lines{});
  ASSERT_EQ(c.settings.size(), 20u);
  // Slots count from 1 and the vector from 0, hence the minus one at each lookup; the line number
  // reported counts from 1 as an editor does.
  EXPECT_EQ(c.settings[kSlotMaxBytes - 1].name, "MaxBytes");
  EXPECT_EQ(c.settings[kSlotMaxBytes - 1].line, 19);
  EXPECT_EQ(c.settings[kSlotMaxBytes - 1].text, "50 000");
  // A blank between digits is accepted, so "50 000" is read as 50000. With a point, as "50.000" in
  // the next test, the same setting is not a number and becomes 0.
  EXPECT_EQ(c.settings[kSlotMaxBytes - 1].readAs, "50000 bytes a connection");
  EXPECT_EQ(c.settings[kSlotCatalogDays - 1].readAs, "every 7 days");
  // The reading gives the DOS path with its closing backslash and also the host directory behind
  // it, which is where the operator has to look.
  EXPECT_EQ(c.settings[kSlotUploadDir - 1].readAs,
            "C:\\UPLOAD\\PD0ABC\\ (host " + w.tree.host("UPLOAD/PD0ABC") + ")");
  EXPECT_EQ(c.settings[kSlotBbsWaitText - 1].readAs,
            "not used by this program");
}

// Every accident of a KX profile at once, each named on its line.
TEST(CheckStationTest, AProfileWithEveryAccidentNamesEachOne) {
  Lines l = LayoutA(Settings("KX", {{kSlotCatalogDays, "seven"},
                                    {kSlotFwdInterval, "3h"},
                                    {kSlotMaxBytes, "50.000"},
                                    {kSlotUploadDir, "C:\\UPLOAD\\GONE"},
                                    {kSlotDownloadDir, "\\FILES\\"},
                                    {kSlotUploadWaitText, "PI8KX>\t"}}),
                    {"\\FILES\\", "========"});
  // Two accidents on one line: the three bytes of the UTF-8 byte-order mark and then a tab. Each
  // must get its own finding, and KX must still be recognised after them.
  l[0] = "\xEF\xBB\xBF\tKX";
  l[2] = "\tpa3xyz";
  // CatalogDays must be read for the catalogued DownloadDir to matter.
  Station w(l);
  // Findings about the raw text come first, by line (1, 3, 17, 23), and those about the values
  // after them (8, 10, 19, 2). The DownloadDir in the catalogue is not named yet: "seven" is read
  // as 0, so no catalogue is requested and nothing can come back.
  EXPECT_EQ(
      Texts(w.check().findings),
      (Lines{
          "W line 1: begins with a UTF-8 byte-order mark: skipped; save the "
          "file without it",
          "W line 1: a tab before the text, read as a blank",
          "W line 3: a tab before the text, read as a blank",
          "W line 17: a tab inside the text, kept as part of it (a wait text "
          "must match the station byte for byte)",
          "W line 23: line 23 is no separator (8 '=' signs): a separator is "
          "exactly eight double lines (CP437 byte 205, or U+2550 in UTF-8) "
          "and nothing after them",
          "W line 8: CatalogDays 'seven' is not a number: read as 0, no "
          "catalogue request",
          "W line 10: FwdInterval '3h' is not a number: read as 0, never "
          "scheduled",
          "W line 19: MaxBytes '50.000' is not a number: read as 0, no byte "
          "limit",
          "W line 2: UploadDir C:\\UPLOAD\\GONE\\ does not exist (host " +
              w.tree.host("UPLOAD/GONE") + "): read as no uploads",
      }));

  // With CatalogDays read, the catalogued DownloadDir is named, and with
  // AutoSelect that it comes back.
  l[7] = "7";
  l[17] = "JA";
  Station v(l);
  const Lines t = Texts(v.check().findings);
  // The other accidents are still in the profile, so this looks for the one finding and does not
  // compare the whole list.
  EXPECT_NE(
      std::find(
          t.begin(), t.end(),
          "W line 22: the catalogue lists the DownloadDir "
          "(\\FILES\\), where your uploads go: they come back as new files at "
          "the next capture, and AutoSelect JA fetches them back; "
          "keep the DownloadDir out of the catalogue lines"),
      t.end());
}

// Mode 0555 leaves the directories readable but not writable, so they are found to exist and fail
// only on writing. The two findings differ in consequence: an upload that cannot be deleted is
// sent again, a capture cannot be stored at all. The expectation does not stop the test when it
// fails, so the modes are put back in either case.
TEST(CheckStationTest, DirectoriesTheTerminalCannotWrite) {
  Station w(LayoutA(Settings("KX"), {}));
  ::chmod(w.tree.host("UPLOAD/PD0ABC").c_str(), 0555);
  ::chmod(w.tree.host("KX/CAPTURE").c_str(), 0555);
  EXPECT_EQ(
      Texts(w.check().findings),
      (Lines{"W line 2: UploadDir C:\\UPLOAD\\PD0ABC\\ cannot be written "
             "(host " +
                 w.tree.host("UPLOAD/PD0ABC") +
                 "): the terminal cannot delete a file it sent, so the file "
                 "goes out again at every connection",
             "W line 9: CaptureDir C:\\KX\\CAPTURE\\ cannot be written (host " +
                 w.tree.host("KX/CAPTURE") +
                 "): the terminal cannot write what it receives there"}));
  ::chmod(w.tree.host("UPLOAD/PD0ABC").c_str(), 0755);
  ::chmod(w.tree.host("KX/CAPTURE").c_str(), 0755);
}

TEST(CheckStationTest, AGpStationsCatalogueSettingsAreUnused) {
  Station w(LayoutA(Settings("GP", {{kSlotCatalogDays, "7"}}),
                    {"\\FILES\\", "\\HAM\\"}));
  EXPECT_EQ(Texts(w.check().findings),
            (Lines{"W line 8: CatalogDays '7' is not used: a GP station is "
                   "sent no catalogue request",
                   "W line 22: the 2 catalogue lines from here on are not "
                   "used: a GP station is sent no catalogue request"}));
}

// A profile the pass cannot load is an error; what the editor did is named
// beside it, the look-alike the error names not twice.
TEST(CheckStationTest, AFaultyProfileIsAnError) {
  // Settings gives 20 lines and the three added here become 21 to 23. None of them is a true
  // separator, so the settings never end and all 23 lines are counted as such.
  Lines l = Settings("KX");
  l.push_back(std::string(8, '='));
  l.push_back("\\FILES");
  // Four times the bytes EF BF BD, which is U+FFFD in UTF-8, the character an editor puts in place
  // of bytes it cannot decode.
  l.push_back("\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
  Station w(l);
  const StationCheck c = w.check();
  EXPECT_FALSE(c.loaded);
  // A profile that did not load shows no settings at all, not a part of them.
  EXPECT_TRUE(c.settings.empty());
  EXPECT_EQ(Texts(c.findings),
            (Lines{"E 23 settings lines, 20 needed; line 21 is settings line "
                   "21; line 21 is no separator (8 '=' signs): a separator is "
                   "exactly eight double lines (CP437 byte 205, or U+2550 in "
                   "UTF-8) and nothing after them",
                   "W line 23: line 23 is no separator (4 times U+FFFD, a "
                   "separator an editor could not read as UTF-8): a separator "
                   "is exactly eight double lines (CP437 byte 205, or U+2550 "
                   "in UTF-8) and nothing after them"}));
}

// The environment: home directories, the log, and what AT.KX calls.
TEST(CheckEnvironmentTest, DirectoriesTheLogAndTheCheckLines) {
  TestWorld w;
  // HAULERDIR is left out on purpose, so that its reading has to show the fallback to KXDIR.
  w.proc.env = {{"KXDIR", "C:\\KX"}, {"REMDIR", "C:\\REM"}};
  w.tree.write("HAULER/HAULER.EXE", "this build");
  w.tree.write("HAULER/OLD.EXE", "an older build");
  w.tree.writeLines("KX/AT.KX", {"07:30:*!!C:\\TOOLS\\BACKUP.BAT",
                                 "00:55:*!!C:\\HAULER\\HAULER.EXE C",
                                 "02:55:*!!C:\\HAULER\\HAULER.EXE C"});
  // The path against which the check lines in AT.KX are compared; the operator's line with
  // BACKUP.BAT must not count as one of them.
  const std::string self = "C:\\HAULER\\HAULER.EXE";
  EnvironmentCheck e = CheckEnvironment(w.ctx, self);
  EXPECT_EQ(Texts(e.findings), Lines{});
  // Both start as false, so a reading that is missing altogether fails the test just like one with
  // the wrong text.
  bool sawFallback = false, sawCall = false;
  for (const Reading& r : e.readings) {
    if (r.name == "HAULERDIR")
      sawFallback = r.text.empty() && r.readAs.starts_with("KXDIR's C:\\KX\\");
    if (r.name == "AT.KX")
      sawCall = r.readAs == "its check lines call C:\\HAULER\\HAULER.EXE";
  }
  EXPECT_TRUE(sawFallback);
  EXPECT_TRUE(sawCall);

  // Check lines of another program, of one that is gone, of a host path; a
  // log in a directory that is not there; REMDIR read-only.
  w.tree.writeLines("KX/AT.KX", {"00:55:*!!C:\\HAULER\\OLD.EXE C",
                                 "02:55:*!!C:\\HAULER\\GONE.EXE C",
                                 "04:55:*!!/opt/src/build/bin/hauler C"});
  // NOLOG is never created, so the finding is about the log's directory and not about the log
  // file, which need not exist yet.
  w.proc.env["HAULER_LOG"] = w.tree.host("NOLOG/hauler.log");
  ::chmod(w.tree.host("REM").c_str(), 0555);
  // The check runs while REM is read-only, and the mode is restored before anything is compared.
  e = CheckEnvironment(w.ctx, self);
  ::chmod(w.tree.host("REM").c_str(), 0755);
  // The errors come before the warnings, and each of the three check lines has a warning for a
  // different reason: OLD.EXE exists but is another program, GONE.EXE does not exist, and the last
  // is a host path that the terminal cannot start.
  EXPECT_EQ(
      Texts(e.findings),
      (Lines{
          "E REMDIR=C:\\REM\\ cannot be written (host " + w.tree.host("REM") +
              ")",
          "E HAULER_LOG=" + w.tree.host("NOLOG/hauler.log") +
              ": its directory does not exist (host " + w.tree.host("NOLOG") +
              "): the pass cannot write its log",
          "W AT.KX's check lines call C:\\HAULER\\OLD.EXE, another program "
          "than this hauler (C:\\HAULER\\HAULER.EXE): an older copy? "
          "hauler-setup --update-program copies it again",
          "W AT.KX's check lines call C:\\HAULER\\GONE.EXE, which does not "
          "exist (host " +
              w.tree.host("HAULER/GONE.EXE") + ")",
          "W AT.KX's check lines call /opt/src/build/bin/hauler, a host "
          "path: the terminal cannot start it (start the pass once as the "
          "tree's program, C:\\HAULER\\HAULER.EXE C, and it writes its own "
          "path)",
      }));
}

// Only KXDIR is named. HAULERDIR is unset and falls back to the same missing directory, but that
// must not give a second error.
TEST(CheckEnvironmentTest, AHomeDirectoryThatIsMissingIsAnError) {
  TestWorld w;
  w.proc.env = {{"KXDIR", "D:\\KX"}, {"REMDIR", "C:\\REM"}};
  const EnvironmentCheck e = CheckEnvironment(w.ctx, "");
  EXPECT_EQ(Texts(e.findings),
            (Lines{"E KXDIR=D:\\KX\\: no such directory (drive D: is not "
                   "mapped; set HAULER_DRIVE_D to its host directory)"}));
}

}  // namespace
}  // namespace hauler
