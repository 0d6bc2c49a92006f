// SPDX-License-Identifier: GPL-2.0-or-later
// Outside-view cases of the queue conversion that the other tests leave
// open.
#include <gtest/gtest.h>

#include "dofile/convert.h"
#include "support/fixture.h"

namespace hauler {
namespace {

using testing::TestWorld;
using Lines = std::vector<std::string>;

// A mailbox (or a KX station) with its do-file open and one queued download.
Lines RunDownload(TestWorld& w, ProgramType type, bool sysop,
                  const std::string& record) {
  w.unattended();
  StationProfile& p = w.ctx.profile;
  p.call = "NOCALL";
  p.programType = type;
  p.sysop = sysop;
  p.slot[kSlotMycall] = "PA0ME";
  p.slot[kSlotReverse] = "NEE";
  p.slot[kSlotCaptureDir] = "C:\\REM\\";
  p.slot[kSlotBbsWaitText] = "BBS>";
  p.slot[kSlotSendWaitText] = "SW>";
  p.slot[kSlotTitleWaitText] = "TW>";
  w.tree.writeLines("HAULER/NOCALL.EFC", {record});
  w.ctx.doFile.path = "C:\\KX\\NOCALL.KXD";
  w.ctx.doFile.out = AtomicFile(w.fs, w.ctx.doFile.path, "C:\\KX\\TEST.KD$");
  ConvertQueue(w.ctx);
  w.ctx.doFile.out.Commit();
  return w.lines("KX/NOCALL.KXD");
}

// A mailbox's download block has the remote path on a line of its own. A
// path from a remote listing that begins with "!" would be read by the
// terminal as its own command (a DOS command, a capture file, a local file
// to send): such a job is removed with a message and gets no lines.
TEST(DofileBlackboxTest, MailboxPathThatWouldBeATerminalCommandIsRemoved) {
  const Lines closing = {"!!1", "!!DDEL C:\\KX\\NOCALL.KXD", "!!2", "B"};
  struct Case {
    bool sysop;
    const char* record;
  };
  for (const Case& c :
       {Case{true, "B!!DDEL.BAT|0"}, Case{false, "B\\!!2C:\\AUTOEXEC.BAT|0"},
        Case{true, "B!!SC:\\PRIVATE\\KEYS.TXT|10"}}) {
    TestWorld w;
    EXPECT_EQ(RunDownload(w, ProgramType::QZBOX, c.sysop, c.record), closing)
        << c.record;
    EXPECT_EQ(w.lines("HAULER/NOCALL.EFC"), Lines{}) << c.record;
    ASSERT_TRUE(w.tree.exists("REM/PA0ME.000")) << c.record;
    EXPECT_EQ(
        w.tree.read("REM/PA0ME.000"),
        ">>> de HAULER 3.00          (Systeem Melding)\r\n\r\n"
        "Dowloaden van file " +
            std::string(c.record + 1, std::string(c.record).rfind('|') - 1) +
            " bij NOCALL is onmogelijk!\r\nDe file naam is niet "
            "geldig.\r\nDownload opdracht is verwijdert.\r\n")
        << c.record;
    EXPECT_EQ(w.ctx.pass.files, 0) << c.record;
  }
  // With sysop access the leading backslash stays, so the line cannot be
  // taken for a command; a "!" further in is an ordinary character.
  for (const char* record : {"B\\!!DX.BAT|0", "B\\FILES\\!README|0"}) {
    TestWorld w;
    const Lines got = RunDownload(w, ProgramType::QZBOX, true, record);
    ASSERT_GE(got.size(), 4u) << record;
    EXPECT_EQ(got[3], std::string(record + 1, std::string(record).size() - 3))
        << record;
    EXPECT_FALSE(w.tree.exists("REM/PA0ME.000")) << record;
  }
  // At a KX station the path follows "//CAT " and "//RP ": the job stays.
  TestWorld w;
  const Lines got = RunDownload(w, ProgramType::KX, true, "B!!X.ZIP|0");
  EXPECT_NE(std::find(got.begin(), got.end(), "//RP !!X.ZIP !!X.ZIP"),
            got.end());
}

}  // namespace
}  // namespace hauler
