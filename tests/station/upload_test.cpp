// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include "dofile/dofile.h"
#include "profiles/profile.h"
#include "station/profile_lines.h"
#include "support/fixture.h"

namespace hauler {
namespace {

using testing::LayoutA;
using testing::Settings;
using testing::TestWorld;

using Lines = std::vector<std::string>;

// The lines WriteUploadBlock appends for one file.
Lines Block(const std::string& type, std::map<int, std::string> over,
            const std::string& file) {
  // The settings go through a profile file and LoadStationProfile, so a case gives its slots as a
  // station file would, not as fields set on the record.
  TestWorld w;
  w.tree.writeLines("HAULER/PD0ABC.KXM",
                    LayoutA(Settings(type, std::move(over)), {}));
  LoadStationProfile(w.ctx, "C:\\HAULER\\PD0ABC.KXM");
  w.ctx.doFile.path = "C:\\KX\\PD0ABC.KXD";
  // The block is written to an AtomicFile and read back under the do-file's own name, so Commit
  // must come before the lines are read.
  w.ctx.doFile.out = AtomicFile(w.fs, w.ctx.doFile.path, "C:\\KX\\TEST.KD$");
  // Only the name matters to the expected blocks: neither the size 1234 nor the attribute shows up
  // in them.
  w.ctx.currentUpload = DirEntry{file, 1234, kAttrArchive};
  WriteUploadBlock(w.ctx);
  w.ctx.doFile.out.Commit();
  return w.lines("KX/PD0ABC.KXD");
}

TEST(WriteUploadBlockTest, KxAndGpSendAndDelete) {
  const std::map<int, std::string> up = {{kSlotUploadDir, "C:\\UP"},
                                         {kSlotUploadWaitText, "Klaar?"}};
  // Works on a copy of up, so each case starts from the same two slots and differs only in slot 5.
  auto withDir = [&](const std::string& dir) {
    auto o = up;
    o[5] = dir;
    return o;
  };
  // The directory "\" leaves the bare name after //WP, while "\incoming\" is put before it in
  // capitals. The upload directory is given as C:\UP, and the block supplies the backslash before
  // the name.
  EXPECT_EQ(
      Block("KX", withDir("\\"), "NOTES.TXT"),
      (Lines{"!!1Klaar?", "//WP NOTES.TXT", "!!1OK", "!!SC:\\UP\\NOTES.TXT",
             "!!1BIN-RX", "!!DDEL C:\\UP\\NOTES.TXT"}));
  EXPECT_EQ(
      Block("GP", withDir("\\incoming\\"), "NOTES.TXT"),
      (Lines{"!!1Klaar?", "//WP \\INCOMING\\NOTES.TXT", "!!1OK",
             "!!SC:\\UP\\NOTES.TXT", "!!1BIN-RX", "!!DDEL C:\\UP\\NOTES.TXT"}));
  // Sysop and Reverse change nothing; the name keeps its case.
  auto o = withDir("\\incoming\\");
  o[4] = "JA";
  o[6] = "PD1REV";
  EXPECT_EQ(Block("KX", o, "notes.txt")[1], "//WP \\INCOMING\\notes.txt");
}

TEST(WriteUploadBlockTest, QzboxSendsAMessageToTheBaseName) {
  const std::map<int, std::string> o = {{kSlotUploadDir, "C:\\UP"},
                                        {kSlotBbsWaitText, "de QZ>"},
                                        {kSlotSendWaitText, "Send>"},
                                        {kSlotTitleWaitText, "Title>"},
                                        {kSlotTitleText, "Bestand "}};
  EXPECT_EQ(Block("QZBOX", o, "NOCALL.TXT"),
            (Lines{"!!1Send>", "SP NOCALL", "!!1Title>", "Bestand (NOCALL.TXT)",
                   "!!1de QZ>", "!!?C:\\UP\\NOCALL.TXT \\Z\\r"}));
  struct Case {
    std::string file, send, title;
  };
  // An "@" in the base name selects SB, otherwise SP is used. The base name ends at the last dot,
  // so A.B.C gives A.B, and is cut to eight characters, so LONGNAME1 gives LONGNAME. The title
  // keeps the full file name.
  const Case cases[] = {
      {"ALL@EU.TXT", "SB ALL@EU", "Bestand (ALL@EU.TXT)"},
      {"@ABC", "SB @ABC", "Bestand (@ABC)"},
      {"LONGNAME1", "SP LONGNAME", "Bestand (LONGNAME1)"},
      {"README", "SP README", "Bestand (README)"},
      {"A.B.C", "SP A.B", "Bestand (A.B.C)"},
  };
  for (const auto& c : cases) {
    Lines b = Block("QZBOX", o, c.file);
    // Must stop the test here: the next lines index the block, which a shorter result would not
    // allow.
    ASSERT_EQ(b.size(), 6u);
    EXPECT_EQ(b[1], c.send);
    EXPECT_EQ(b[3], c.title);
  }
}

TEST(WriteUploadBlockTest, EmptyTitleTextStartsWithTheBracket) {
  // A slot of only blanks is a comment line, so the empty title text is
  // set on the record.
  TestWorld w;
  w.ctx.profile.call = "PD0ABC";
  w.ctx.profile.programType = ProgramType::QZBOX;
  w.ctx.profile.slot[kSlotUploadDir] = "C:\\UP\\";
  w.ctx.doFile.path = "C:\\KX\\PD0ABC.KXD";
  w.ctx.doFile.out = AtomicFile(w.fs, w.ctx.doFile.path, "C:\\KX\\TEST.KD$");
  w.ctx.currentUpload = DirEntry{"X.TXT", 1, kAttrArchive};
  WriteUploadBlock(w.ctx);
  w.ctx.doFile.out.Commit();
  // The title stays the fourth line although this record sets no wait texts.
  EXPECT_EQ(w.lines("KX/PD0ABC.KXD")[3], "(X.TXT)");
}

}  // namespace
}  // namespace hauler
