// SPDX-License-Identifier: GPL-2.0-or-later
// hauler-jobs add: each kind's record as the menu's builders make it, the
// refusals that queue nothing (with their exit codes), the station's lock;
// hauler-jobs check: its exit codes and its JSON.
#include <gtest/gtest.h>

#include <map>

#include "jobs/jobs.h"
#include "platform/file_lock.h"
#include "profiles/config_error.h"
#include "station/profile_lines.h"
#include "support/fixture.h"
#include "util/crc32.h"

namespace hauler {
namespace {

using testing::LayoutA;
using testing::Settings;
using testing::TestWorld;
using Lines = std::vector<std::string>;

// Runs the add and check commands as plain function calls on a simulated tree. The fixture sets up
// three stations, one of each type, because the type decides which kinds of job are accepted; Add
// passes the arguments on to AddJob, and the tests compare the returned Outcome with what is then
// in the station's do-file. A refusal comes back as a code and an error text, but a lock that
// stays held comes out as a LockTimeout exception. The check test stands apart from the fixture
// and writes its profiles one after the other, so that the findings add up from call to call.
struct AddTest : ::testing::Test {
  AddTest() {
    w.unattended();
    w.tree.mkdir("UPLOAD/PD0ABC");
    w.tree.mkdir("KX/CAPTURE");
    w.tree.write("SEND/LOG.TXT", "log");
    // The blank in this name is the point: the file exists, so the refusal in the send case is for
    // its name and not for a missing file.
    w.tree.write("SEND/MY LOG.TXT", "log");
    for (const auto& [call, type] : std::map<std::string, std::string>{
             {"KX1", "KX"}, {"GP1", "GP"}, {"QZ1", "QZBOX"}})
      w.tree.writeLines(
          "HAULER/" + call + ".KXM",
          LayoutA(Settings(type, {{kSlotUploadDir, "C:\\UPLOAD\\PD0ABC"}}),
                  {}));
  }
  jobs::Outcome Add(const Lines& args, bool del = false) {
    return jobs::AddJob(w.ctx, args, del);
  }
  TestWorld w;
};

TEST_F(AddTest, EachKindAppendsTheMenusRecordAndNamesItsTag) {
  // The first letter of a record gives the kind: A read, B download, C send, D command. In a send
  // record the last field is J when del is set and N otherwise; the directory "files" becomes
  // "FILES\", while a bare "\" becomes an empty field. The station's call is upper-cased, so "kx1"
  // queues for KX1.
  struct Case {
    Lines args;
    bool del;
    std::string queue, record;
  } cases[] = {
      {{"kx1", "command", "//PAR", "C:\\PAR.TXT"},
       false,
       "KX1",
       "D//PAR|C:\\PAR.TXT"},
      // Without a save file: the station's capture file.
      {{"KX1", "command", "//INFO"},
       false,
       "KX1",
       "D//INFO|C:\\KX\\CAPTURE\\KX1.CAP"},
      {{"KX1", "download", "\\FILES\\A.ZIP", "0"},
       false,
       "KX1",
       "B\\FILES\\A.ZIP|0"},
      // The directory normalised as the dialog's record builder does; a
      // host path named by its drive.
      {{"KX1", "send", "C:\\SEND\\LOG.TXT", "files"},
       true,
       "KX1",
       "CC:\\SEND\\LOG.TXT|FILES\\|J"},
      {{"GP1", "send", w.tree.host("SEND/LOG.TXT"), "\\"},
       false,
       "GP1",
       "CC:\\SEND\\LOG.TXT||N"},
      {{"QZ1", "read", "12", "3400"}, false, "QZ1", "A12|3400"},
  };
  for (const Case& c : cases) {
    const jobs::Outcome o = Add(c.args, c.del);
    EXPECT_EQ(o.code, 0) << o.error;
    // The tag is the CRC-32 of the record's text alone, without a line end, the same value that a
    // queue-pop is given to find its record.
    EXPECT_EQ(o.out, "queued for " + c.queue + ": " + c.record + "\n  tag " +
                         Crc32Text(c.record) + ", in C:\\HAULER\\" + c.queue +
                         ".EFC\n");
    const Lines q = w.lines("HAULER/" + c.queue + ".EFC");
    // back() on an empty vector is undefined, so a missing record has to stop the test here.
    ASSERT_FALSE(q.empty());
    // Only the last line is compared, because the cases share one world and KX1's do-file grows to
    // four records.
    EXPECT_EQ(q.back(), c.record);
  }
}

TEST_F(AddTest, WhatCannotStandInTheDoFileIsRefusedAndNothingQueued) {
  // says is a fragment of the error text, enough to tell apart refusals that share an exit code.
  // The codes fall into three groups: usage for a wrong call, no input for a station or file that
  // is not there, data for a value the record cannot hold. A record is one line of a text file
  // with its fields parted by "|", so a CR or LF inside a value would begin another line. The
  // 51-character path is one over the limit of 50.
  struct Case {
    Lines args;
    bool del;
    int code;
    std::string says;
  } cases[] = {
      {{"KX1", "fetch", "x"}, false, jobs::kExitUsage, "unknown kind of job"},
      {{"KX1", "read", "1"}, false, jobs::kExitUsage, "wrong arguments"},
      {{"KX1", "command", "//X"}, true, jobs::kExitUsage, "--delete"},
      {{"NOPE", "command", "//X"},
       false,
       jobs::kExitNoInput,
       "no station NOPE"},
      {{"..\\KX1", "command", "//X"}, false, jobs::kExitNoInput, "no station"},
      {{"KX1", "read", "1", "10"}, false, jobs::kExitData, "for a mailbox"},
      {{"QZ1", "read", "x1", "10"}, false, jobs::kExitData, "digits"},
      {{"GP1", "download", "\\A.ZIP", "0"}, false, jobs::kExitData, "GP"},
      {{"QZ1", "download", "\\A.ZIP", "0"}, false, jobs::kExitData, "QZBOX"},
      {{"KX1", "download", "\\A B.ZIP", "0"}, false, jobs::kExitData, "blank"},
      {{"KX1", "download", "\\A.ZIP", "-5"}, false, jobs::kExitData, "size"},
      {{"KX1", "download", std::string(51, 'A'), "0"},
       false,
       jobs::kExitData,
       "longer than 50"},
      {{"KX1", "send", "C:\\SEND\\MY LOG.TXT", "\\"},
       false,
       jobs::kExitData,
       "blank"},
      {{"KX1", "send", "C:\\SEND\\NONE.TXT", "\\"},
       false,
       jobs::kExitNoInput,
       "no file C:\\SEND\\NONE.TXT"},
      {{"KX1", "send", "/etc/hostname", "\\"},
       false,
       jobs::kExitData,
       "no mapped drive"},
      {{"KX1", "send", "C:\\SEND\\LOG.TXT", "A\r\nB"},
       false,
       jobs::kExitData,
       "control character"},
      {{"KX1", "command", "!!DDEL C:\\*.*"}, false, jobs::kExitData, "'!'"},
      {{"KX1", "command", "//X\r!!DDEL X"},
       false,
       jobs::kExitData,
       "control character"},
      {{"KX1", "command", "//X", "C:\\A B.TXT"},
       false,
       jobs::kExitData,
       "save file"},
  };
  for (const Case& c : cases) {
    const jobs::Outcome o = Add(c.args, c.del);
    EXPECT_EQ(o.code, c.code) << c.args[1] << " " << o.error;
    EXPECT_NE(o.error.find(c.says), std::string::npos) << o.error;
    // A refusal writes to the error text only.
    EXPECT_TRUE(o.out.empty());
  }
  // Looked at after all cases: the do-files do not exist at the start, so a single job queued by
  // mistake would leave one behind.
  for (const char* q : {"KX1", "GP1", "QZ1"})
    EXPECT_FALSE(w.tree.exists(std::string("HAULER/") + q + ".EFC")) << q;
}

// The append waits for the station's lock, as the menu's does.
TEST_F(AddTest, WaitsForTheStationsLock) {
  w.ctx.lockWaitSeconds = 2;
  // Plays the other program. Its own bound is 0 because the lock is free at this point, and the
  // object has to live to the end of the test, since its end would let go of the lock.
  FileLock pass(w.fs, "C:\\HAULER\\KX1.LCK", w.clock, 0);
  EXPECT_THROW(Add({"KX1", "command", "//PAR"}), LockTimeout);
  // The lock is taken before the do-file is touched, so a timeout does not even create it.
  EXPECT_FALSE(w.tree.exists("HAULER/KX1.EFC"));
}

// check: 0 when clean, 1 with warnings, 78 with errors, 66 for a call that
// names no station; the JSON carries the same.
TEST(RunCheckTest, ExitCodesFollowTheWorstFinding) {
  TestWorld w;
  w.unattended();
  w.tree.mkdir("UPLOAD/PD0ABC");
  w.tree.mkdir("KX/CAPTURE");
  w.proc.env = {
      {"KXDIR", "C:\\KX"}, {"REMDIR", "C:\\REM"}, {"HAULERDIR", "C:\\HAULER"}};
  w.tree.writeLines("HAULER/OK.KXM", LayoutA(Settings("KX"), {}));
  // An empty list of calls means every station in HAULERDIR; the next line shows that a named call
  // may be in lower case.
  EXPECT_EQ(jobs::RunCheck(w.ctx, {}, false, true).code, 0);
  EXPECT_EQ(jobs::RunCheck(w.ctx, {"ok"}, false, true).code, 0);

  // The dot makes "50.000" no number, so it counts as 0, which means no limit. The profile still
  // loads, hence a warning and not an error.
  w.tree.writeLines("HAULER/WARN.KXM",
                    LayoutA(Settings("KX", {{kSlotMaxBytes, "50.000"}}), {}));
  jobs::Outcome o = jobs::RunCheck(w.ctx, {}, false, true);
  EXPECT_EQ(o.code, jobs::kExitWarnings);
  EXPECT_NE(o.out.find("  warning: line 19: MaxBytes '50.000' is not a "
                       "number: read as 0, no byte limit\n"),
            std::string::npos)
      << o.out;
  EXPECT_NE(o.out.find("\n1 warning, no errors\n"), std::string::npos);
  // WARN.KXM is still there but was not asked for, so its warning does not touch the exit code.
  EXPECT_EQ(jobs::RunCheck(w.ctx, {"OK"}, false, true).code, 0);

  // One line is too few for the 20 settings, and the separator is missing as well; both faults are
  // given in a single finding.
  w.tree.writeLines("HAULER/BAD.KXM", {"KX"});
  o = jobs::RunCheck(w.ctx, {}, true, true);
  // WARN.KXM still counts, so the totals are one warning and one error, and the error decides the
  // code.
  EXPECT_EQ(o.code, kExitConfig);
  EXPECT_NE(o.out.find(R"("warnings":1,"errors":1,"exitCode":78})"),
            std::string::npos)
      << o.out;
  // The fault belongs to the file as a whole, so line is null, and a profile that did not load has
  // no settings to list.
  EXPECT_NE(o.out.find(R"({"call":"BAD","profile":"C:\\HAULER\\BAD.KXM",)"
                       R"("loaded":false,"settings":[],"findings":[{)"
                       R"("level":"error","line":null,"text":"1 settings )"
                       R"(line, 20 needed; no separator line"}])"),
            std::string::npos)
      << o.out;

  // One unknown call is enough for the no-input code, even next to a station without findings.
  o = jobs::RunCheck(w.ctx, {"OK", "NOPE"}, false, true);
  EXPECT_EQ(o.code, jobs::kExitNoInput);
  EXPECT_EQ(o.error,
            "hauler-jobs: no station NOPE in HAULERDIR C:\\HAULER\\ (no "
            "NOPE.KXM)\n");
}

}  // namespace
}  // namespace hauler
