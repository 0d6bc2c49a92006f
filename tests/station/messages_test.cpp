// SPDX-License-Identifier: GPL-2.0-or-later
#include "catalogue/messages.h"

#include <gtest/gtest.h>

#include "platform/fault.h"
#include "profiles/station_files.h"
#include "support/fixture.h"
#include "support/temporaries.h"
#include "util/crc32.h"

namespace hauler {
namespace {

using testing::TestWorld;
using Lines = std::vector<std::string>;

const std::string kHead =
    ">>> de HAULER 3.00          (Systeem Melding)\r\n\r\n";

TEST(NextFreeNumberedNameTest, LowestFreeNumberFillsAGap) {
  TestWorld w;
  const std::string base = "C:\\REM\\PA0ME";
  EXPECT_EQ(NextFreeNumberedName(w.fs, base), "C:\\REM\\PA0ME.000");
  w.tree.write("REM/PA0ME.000", "x");
  w.tree.write("REM/PA0ME.002", "x");
  w.tree.write("REM/PA0XX.001", "x");  // another addressee
  EXPECT_EQ(NextFreeNumberedName(w.fs, base), "C:\\REM\\PA0ME.001");
  // A directory of that name is no message file.
  w.tree.mkdir("REM/PA0ME.001");
  w.tree.write("REM/PA0ME.001X", "x");
  EXPECT_EQ(NextFreeNumberedName(w.fs, base), "C:\\REM\\PA0ME.001");
}

TEST(SendSystemMessageTest, AnEmptyAddresseeKeepsEveryMessage) {
  // Without a call the names begin with "." and are hidden on the host;
  // a second message must still find the first one's number taken.
  TestWorld w;
  SendSystemMessage(w.ctx, "een", "C:\\REM\\");
  SendSystemMessage(w.ctx, "twee", "C:\\REM\\");
  EXPECT_EQ(w.tree.read("REM/.000"), kHead + "een");
  EXPECT_EQ(w.tree.read("REM/.001"), kHead + "twee");
}

TEST(SendSystemMessageTest, HeaderEmptyLineStarsAsBreaksNoFinalBreak) {
  TestWorld w;
  SendSystemMessage(w.ctx, "Er zijn 3 nieuwe File(s) bij NOCALL.",
                    "C:\\REM\\PA0ME");
  EXPECT_EQ(w.tree.read("REM/PA0ME.000"),
            kHead + "Er zijn 3 nieuwe File(s) bij NOCALL.");
  SendSystemMessage(w.ctx, "een*twee**drie*", "C:\\REM\\PA0ME");
  EXPECT_EQ(w.tree.read("REM/PA0ME.001"),
            kHead + "een\r\ntwee\r\n\r\ndrie\r\n");
  EXPECT_EQ(w.tree.read("REM/PA0ME.000"),
            kHead + "Er zijn 3 nieuwe File(s) bij NOCALL.");
}

TEST(SendSystemMessageTest, AllThousandNamesTakenOverwritesNothing) {
  TestWorld w;
  for (int n = 0; n < 1000; ++n) {
    char ext[4];
    std::snprintf(ext, sizeof ext, "%03d", n);
    w.tree.write(std::string("REM/PA0ME.") + ext, "old");
  }
  EXPECT_EQ(NextFreeNumberedName(w.fs, "C:\\REM\\PA0ME"), "");
  SendSystemMessage(w.ctx, "nieuw", "C:\\REM\\PA0ME");
  EXPECT_EQ(w.tree.read("REM/PA0ME.000"), "old");
  EXPECT_EQ(w.tree.read("REM/PA0ME.999"), "old");
}

TEST(SendSystemMessageTest, MissingMessageDirectoryIsAnIoError) {
  TestWorld w;
  EXPECT_THROW(SendSystemMessage(w.ctx, "x", "C:\\NONE\\PA0ME"), IoError);
}

// One step's messages, three of them to one addressee, two alike, and
// the state that records their causes (here a queue that no longer holds
// the jobs they tell of): an error or a power cut at every operation of
// the step, then the step once more, ends where the uninterrupted step
// ends: every message once, each under the number it takes there, and no
// record left.
TEST(MessageBatchTest, AStepDoneAgainAfterAnyFaultFilesEachMessageOnce) {
  const std::string base = "C:\\REM\\PA0ME";
  auto step = [&](TestWorld& w) {
    const StationFiles files(w.ctx.home, "NOCALL");
    MessageBatch b(w.ctx, files);
    if (w.lines("HAULER/NOCALL.EFC") != Lines{})
      for (const char* text : {"een", "twee", "een"}) b.Add(text, base);
    b.Reserve();
    b.FileAll();
    ReplaceFile(w.fs, files.queue, files.queueTemp, {});
    b.Settle();
  };
  auto world = [] {
    auto w = std::make_unique<TestWorld>();
    w->tree.write("REM/PA0ME.001", "an old message");
    w->tree.writeLines("HAULER/NOCALL.EFC", {"B\\BIG.ZIP|9000"});
    return w;
  };
  auto files = [](const TestWorld& w) {
    testing::TreeSnapshot s;
    for (const auto& [rel, bytes] : w.tree.snapshot())
      if (!testing::IsTemporary(rel)) s[rel] = bytes;
    return s;
  };
  const auto clean = world();
  fault::Arm(0, fault::Mode::kError);
  step(*clean);
  const long ops = fault::Operations();
  fault::Disarm();
  const auto want = files(*clean);
  EXPECT_EQ(want.at("REM/PA0ME.000"), kHead + "een");
  EXPECT_EQ(want.at("REM/PA0ME.002"), kHead + "twee");
  EXPECT_EQ(want.at("REM/PA0ME.003"), kHead + "een");
  EXPECT_EQ(want.at("HAULER/NOCALL.EFC"), "");
  EXPECT_EQ(want.size(), 5u);
  for (long n = 1; n <= ops; ++n) {
    for (auto mode : {fault::Mode::kError, fault::Mode::kPowerCut}) {
      const auto w = world();
      fault::Arm(n, mode);
      try {
        step(*w);
        ADD_FAILURE() << "fault " << n << " went unnoticed";
      } catch (const IoError&) {
      } catch (const fault::PowerCut&) {
      }
      fault::Disarm();
      step(*w);
      EXPECT_EQ(files(*w), want) << "fault at operation " << n << " of " << ops;
    }
  }
}

// The record only spares a message that stands under the name it gives,
// with exactly its bytes: one the operator has taken away since, or a
// name that holds something else, is filed (again).
TEST(MessageBatchTest, TheRecordSparesOnlyAMessageThatStandsAsFiled) {
  TestWorld w;
  const std::string base = "C:\\REM\\PA0ME";
  const StationFiles files(w.ctx.home, "NOCALL");
  w.tree.write("REM/PA0ME.001", kHead + "twee, changed");
  w.tree.write("REM/PA0ME.002", kHead + "drie");
  w.tree.writeLines("HAULER/NOCALL.MS!",
                    {Crc32Text(kHead + "een") + " C:\\REM\\PA0ME.000",
                     Crc32Text(kHead + "twee") + " C:\\REM\\PA0ME.001",
                     Crc32Text(kHead + "drie") + " C:\\REM\\PA0ME.002",
                     "not a line of the record"});
  MessageBatch b(w.ctx, files);
  for (const char* text : {"een", "twee", "drie"}) b.Add(text, base);
  b.Reserve();
  b.FileAll();
  b.Settle();
  EXPECT_EQ(w.tree.read("REM/PA0ME.000"), kHead + "een");
  EXPECT_EQ(w.tree.read("REM/PA0ME.001"), kHead + "twee, changed");
  EXPECT_EQ(w.tree.read("REM/PA0ME.002"), kHead + "drie");
  EXPECT_EQ(w.tree.read("REM/PA0ME.003"), kHead + "twee");
  EXPECT_FALSE(w.tree.exists("REM/PA0ME.004"));
  EXPECT_FALSE(w.tree.exists("HAULER/NOCALL.MS!"));
}

// A step without messages writes nothing; a record its interrupted run
// left (its state has been written since) goes when the step settles.
TEST(MessageBatchTest, AStepWithoutMessagesOnlyRemovesARecordLeftBehind) {
  TestWorld w;
  const StationFiles files(w.ctx.home, "NOCALL");
  {
    fault::Arm(0, fault::Mode::kError);
    MessageBatch b(w.ctx, files);
    b.Reserve();
    b.FileAll();
    b.Settle();
    EXPECT_EQ(fault::Operations(), 0);
    fault::Disarm();
  }
  w.tree.writeLines("HAULER/NOCALL.MS!",
                    {Crc32Text(kHead + "een") + " C:\\REM\\PA0ME.000"});
  w.tree.write("REM/PA0ME.000", kHead + "een");
  MessageBatch b(w.ctx, files);
  b.Settle();
  EXPECT_FALSE(w.tree.exists("HAULER/NOCALL.MS!"));
  EXPECT_EQ(w.tree.read("REM/PA0ME.000"), kHead + "een");
}

// The profile of the new-directory tests: settings, a separator, the
// catalogue lines and (unless told otherwise) a closing separator.
const std::string kSep(8, '\xCD');

Lines Profile(const Lines& catalogue, bool closed = true) {
  Lines l;
  for (int i = 1; i <= 19; ++i) l.push_back("setting " + std::to_string(i));
  l.push_back(kSep);
  l.insert(l.end(), catalogue.begin(), catalogue.end());
  if (closed) l.push_back(kSep);
  return l;
}

struct DirCase {
  bool sysop;
  Lines catalogue;
  std::string dir;
  std::string added;  // empty: nothing added
};

TEST(CheckNewDirectoryTest, AddsAnUnlistedDirectoryBeforeTheClosingSeparator) {
  const DirCase cases[] = {
      {false, {"\\FILES", "\\HAM"}, "\\NEW", "\\NEW"},
      {false, {"\\FILES", "\\HAM"}, "\\FILES", ""},
      // A prefix of a listed directory counts as listed.
      {false, {"\\FILES\\OLD"}, "\\FILES", ""},
      {false, {"\\FILES"}, "\\FILES\\OLD", "\\FILES\\OLD"},
      // Without sysop a commented line does not count.
      {false, {"#\\FILES"}, "\\FILES", "\\FILES"},
      // With sysop the line is added as a comment, and both forms count.
      {true, {"\\FILES"}, "\\NEW", "#\\NEW"},
      {true, {"\\FILES"}, "\\FILES", ""},
      {true, {"#\\FILES"}, "\\FILES", ""},
      {false, {}, "\\FIRST", "\\FIRST"},
      // A listing names the directory without its leading backslash; the
      // profile may name it with one, and with a trailing one.
      {false, {"\\FILES\\"}, "FILES", ""},
      {false, {"\\FILES\\UPLOAD"}, "FILES", ""},
      {true, {"\\FILES\\"}, "FILES", ""},
      {true, {"#\\FILES\\"}, "FILES", ""},
      {false, {"#\\FILES"}, "FILES", "FILES"},
      {false, {"\\OTHER"}, "FILES", "FILES"},
      // A name that begins with a backslash is compared as it is.
      {false, {"\\\\FILES"}, "\\FILES", "\\FILES"},
  };
  for (const auto& c : cases) {
    TestWorld w;
    w.tree.writeLines("HAULER/NOCALL.KXM", Profile(c.catalogue));
    CheckNewDirectory(w.ctx, c.sysop, "C:\\HAULER\\", "C:\\REM\\", c.dir,
                      "PA0ME", "NOCALL");
    Lines expected = c.catalogue;
    if (!c.added.empty()) expected.push_back(c.added);
    EXPECT_EQ(w.lines("HAULER/NOCALL.KXM"), Profile(expected)) << c.dir;
    EXPECT_FALSE(w.tree.exists("HAULER/NOCALL.$"));
    if (c.added.empty()) {
      EXPECT_FALSE(w.tree.exists("REM/PA0ME.000")) << c.dir;
    } else {
      EXPECT_EQ(w.tree.read("REM/PA0ME.000"),
                kHead + "Er is een nieuwe directorie opgemerkt bij: NOCALL." +
                    "\r\nDit is: '" + c.added + "'")
          << c.dir;
    }
  }
}

TEST(CheckNewDirectoryTest, ProfilesWithoutAClosedListAreCopiedUnchanged) {
  for (const Lines& profile :
       {Profile({"\\FILES"}, false), Lines{"KX", "C:\\UP", "PA0ME"}}) {
    TestWorld w;
    w.tree.writeLines("HAULER/NOCALL.KXM", profile);
    CheckNewDirectory(w.ctx, false, "C:\\HAULER\\", "C:\\REM\\", "\\NEW",
                      "PA0ME", "NOCALL");
    EXPECT_EQ(w.lines("HAULER/NOCALL.KXM"), profile);
    EXPECT_FALSE(w.tree.exists("REM/PA0ME.000"));
  }
}

TEST(CheckNewDirectoryTest, OnlyTheFirst80CharactersOfALineAreCompared) {
  TestWorld w;
  const std::string longDir = "\\" + std::string(90, 'L');
  const Lines profile = Profile({longDir + "\\MORE"});
  w.tree.writeLines("HAULER/NOCALL.KXM", profile);
  CheckNewDirectory(w.ctx, false, "C:\\HAULER\\", "C:\\REM\\",
                    longDir.substr(0, 80), "PA0ME", "NOCALL");
  // Found within the first 80 characters; the long line is kept whole.
  EXPECT_EQ(w.lines("HAULER/NOCALL.KXM"), profile);
  EXPECT_FALSE(w.tree.exists("REM/PA0ME.000"));
}

TEST(CheckNewDirectoryTest, EverySeparatorTheLoaderAcceptsTakesNewLines) {
  std::string utf8;
  for (int i = 0; i < 8; ++i) utf8 += "\xE2\x95\x90";
  for (const std::string& sep : {utf8, "  " + kSep, "   " + utf8}) {
    TestWorld w;
    Lines profile = Profile({"\\FILES"});
    profile[19] = sep;
    profile.back() = sep;
    w.tree.writeLines("HAULER/NOCALL.KXM", profile);
    CheckNewDirectory(w.ctx, false, "C:\\HAULER\\", "C:\\REM\\", "NEW", "PA0ME",
                      "NOCALL");
    profile.insert(profile.end() - 1, "NEW");
    EXPECT_EQ(w.lines("HAULER/NOCALL.KXM"), profile);
    EXPECT_TRUE(w.tree.exists("REM/PA0ME.000"));
  }
}

TEST(CheckNewDirectoryTest, ALongDirectoryIsAddedOnceAndReportedOnce) {
  // The profile line is compared on its first 80 characters, so the
  // candidate must be as well, or it is never found again.
  for (bool sysop : {false, true}) {
    TestWorld w;
    const std::string longDir = "FILES\\" + std::string(90, 'L');
    w.tree.writeLines("HAULER/NOCALL.KXM", Profile({"\\FILES"}));
    for (int run = 0; run < 2; ++run)
      CheckNewDirectory(w.ctx, sysop, "C:\\HAULER\\", "C:\\REM\\", longDir,
                        "PA0ME", "NOCALL");
    EXPECT_EQ(w.lines("HAULER/NOCALL.KXM"),
              Profile({"\\FILES", (sysop ? "#" : "") + longDir}));
    EXPECT_TRUE(w.tree.exists("REM/PA0ME.000"));
    EXPECT_FALSE(w.tree.exists("REM/PA0ME.001")) << sysop;
  }
}

TEST(CheckNewDirectoryTest, NeverInsertsWhatTheLoaderReadsAsASeparator) {
  for (const std::string& dir : {kSep, "  " + kSep}) {
    TestWorld w;
    const Lines profile = Profile({"\\FILES"});
    w.tree.writeLines("HAULER/NOCALL.KXM", profile);
    CheckNewDirectory(w.ctx, false, "C:\\HAULER\\", "C:\\REM\\", dir, "PA0ME",
                      "NOCALL");
    EXPECT_EQ(w.lines("HAULER/NOCALL.KXM"), profile);
    EXPECT_FALSE(w.tree.exists("REM/PA0ME.000"));
  }
  // Nor a line that begins with "!": in a mailbox's do-file it would be a
  // terminal directive. The "!" counts in the first column too.
  for (const std::string dir :
       {"!!2C:\\AUTOEXEC.BAT", "  !!DDEL X", "!PRIVE"}) {
    TestWorld w;
    const Lines profile = Profile({"\\FILES"});
    w.tree.writeLines("HAULER/NOCALL.KXM", profile);
    CheckNewDirectory(w.ctx, false, "C:\\HAULER\\", "C:\\REM\\", dir, "PA0ME",
                      "NOCALL");
    EXPECT_EQ(w.lines("HAULER/NOCALL.KXM"), profile) << dir;
    EXPECT_FALSE(w.tree.exists("REM/PA0ME.000"));
  }
  // As a sysop's comment line the same text is harmless: "#" comes first.
  TestWorld w;
  w.tree.writeLines("HAULER/NOCALL.KXM", Profile({"\\FILES"}));
  CheckNewDirectory(w.ctx, true, "C:\\HAULER\\", "C:\\REM\\", kSep + "X",
                    "PA0ME", "NOCALL");
  EXPECT_EQ(w.lines("HAULER/NOCALL.KXM"),
            Profile({"\\FILES", "#" + kSep + "X"}));
}

TEST(CheckNewDirectoryTest, AMessageThatCannotBeWrittenLeavesTheProfile) {
  TestWorld w;
  const Lines profile = Profile({"\\FILES"});
  w.tree.writeLines("HAULER/NOCALL.KXM", profile);
  EXPECT_THROW(CheckNewDirectory(w.ctx, false, "C:\\HAULER\\", "C:\\NONE\\",
                                 "\\NEW", "PA0ME", "NOCALL"),
               IoError);
  EXPECT_EQ(w.lines("HAULER/NOCALL.KXM"), profile);
  EXPECT_FALSE(w.tree.exists("HAULER/NOCALL.$"));
}

TEST(CheckNewDirectoriesTest, EachNameSeesTheProfileTheNamesBeforeItLeft) {
  TestWorld w;
  w.tree.writeLines("HAULER/NOCALL.KXM", Profile({"\\FILES"}));
  CheckNewDirectories(
      w.ctx, false, "C:\\HAULER\\", "C:\\REM\\",
      {"NEW1\\SUB", "FILES", "NEW2", "NEW1", "NEW1\\SUB", "NEW2\\X"}, "PA0ME",
      "NOCALL");
  // NEW1 is a prefix of the NEW1\SUB added before it; NEW2\X is not
  // found in the NEW2 line.
  EXPECT_EQ(w.lines("HAULER/NOCALL.KXM"),
            Profile({"\\FILES", "NEW1\\SUB", "NEW2", "NEW2\\X"}));
  const std::string text =
      kHead + "Er is een nieuwe directorie opgemerkt bij: NOCALL.\r\nDit is: '";
  EXPECT_EQ(w.tree.read("REM/PA0ME.000"), text + "NEW1\\SUB'");
  EXPECT_EQ(w.tree.read("REM/PA0ME.001"), text + "NEW2'");
  EXPECT_EQ(w.tree.read("REM/PA0ME.002"), text + "NEW2\\X'");
  EXPECT_FALSE(w.tree.exists("REM/PA0ME.003"));
}

TEST(CheckNewDirectoriesTest, EverySectionBeforeTheFirstThatHasIt) {
  // Two closed list sections: a name goes into each one before the first
  // section that lists it, with a message for each line.
  TestWorld w;
  const Lines profile = {"KX", kSep, "\\A", kSep, "x", kSep, "\\B", kSep};
  w.tree.writeLines("HAULER/NOCALL.KXM", profile);
  CheckNewDirectories(w.ctx, false, "C:\\HAULER\\", "C:\\REM\\",
                      {"A", "B", "C"}, "PA0ME", "NOCALL");
  EXPECT_EQ(
      w.lines("HAULER/NOCALL.KXM"),
      (Lines{"KX", kSep, "\\A", "B", "C", kSep, "x", kSep, "\\B", "C", kSep}));
  EXPECT_TRUE(w.tree.exists("REM/PA0ME.002"));
  EXPECT_FALSE(w.tree.exists("REM/PA0ME.003"));
}

TEST(CheckNewDirectoriesTest, TheCopyIsWrittenBeforeAnyMessage) {
  // The copy's name taken by a directory: the copy cannot be written.
  TestWorld w;
  const Lines profile = Profile({"\\FILES"});
  w.tree.writeLines("HAULER/NOCALL.KXM", profile);
  w.tree.mkdir("HAULER/NOCALL.$");
  // Nothing to add: nothing is written, so nothing fails.
  CheckNewDirectories(w.ctx, false, "C:\\HAULER\\", "C:\\REM\\",
                      {"FILES", "\\FILES", "FIL"}, "PA0ME", "NOCALL");
  // Something to add: the run ends before any message.
  EXPECT_THROW(CheckNewDirectories(w.ctx, false, "C:\\HAULER\\", "C:\\REM\\",
                                   {"NEW"}, "PA0ME", "NOCALL"),
               IoError);
  EXPECT_EQ(w.lines("HAULER/NOCALL.KXM"), profile);
  EXPECT_FALSE(w.tree.exists("REM/PA0ME.000"));
}

TEST(CheckNewDirectoryTest, MissingProfileIsAnIoError) {
  TestWorld w;
  EXPECT_THROW(CheckNewDirectory(w.ctx, false, "C:\\HAULER\\", "C:\\REM\\",
                                 "\\NEW", "PA0ME", "NOCALL"),
               IoError);
}

}  // namespace
}  // namespace hauler
