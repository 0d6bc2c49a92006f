// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include "dofile/dofile.h"
#include "profiles/profile.h"
#include "station/profile_lines.h"
#include "support/fixture.h"
#include "support/lines.h"

namespace hauler {
namespace {

using testing::LayoutA;
using testing::Settings;
using testing::TestWorld;

using testing::Cat;
using testing::Lines;

// Checks the opening lines WritePreamble puts in a do-file for each program type, and the command
// line that pops a queue entry. This helper takes the full path: it writes a profile from the
// given settings, loads it into the context, binds the do-file, writes and commits the preamble,
// and returns the lines read back. The later tests that skip it fill the context by hand.
Lines Preamble(const std::string& type, std::map<int, std::string> over) {
  TestWorld w;
  w.tree.writeLines("HAULER/PD0ABC.KXM",
                    LayoutA(Settings(type, std::move(over)), {}));
  LoadStationProfile(w.ctx, "C:\\HAULER\\PD0ABC.KXM");
  w.ctx.doFile.path = "C:\\KX\\PD0ABC.KXD";
  // Old text in place shows that the preamble replaces the do-file and does not append to it.
  w.tree.write("KX/PD0ABC.KXD", "old contents\r\n");
  WritePreamble(w.ctx);
  // WritePreamble leaves the output open in the context, so the caller commits before reading the
  // file.
  w.ctx.doFile.out.Commit();
  return w.lines("KX/PD0ABC.KXD");
}

TEST(WritePreambleTest, KxAndGp) {
  struct Case {
    std::string type;
    std::map<int, std::string> over;
    Lines expected;
  };
  const Lines sysop = {"!!1WT>", "//E WT>", "!!1", "//SYSOP"};
  auto with = [](const Lines& a, const Lines& b) { return Cat({a, b}); };
  const Lines head = {"!PA3XYZ", "PD0ABC", "", "!!2"};
  // "NEE" and "nee" both suppress the preamble line, but "nee " with its trailing blank is
  // ordinary text and is written. The sysop lines come last, and for KX only: GP with sysop "JA"
  // gets just the head.
  const Case cases[] = {
      {"KX",
       {{kSlotSysop, "JA"}, {kSlotPreambleLine, "NEE"}},
       with(head, sysop)},
      {"KX",
       {{kSlotSysop, "JA"}, {kSlotPreambleLine, "Connect via PI8ZAA"}},
       with(with(head, {"Connect via PI8ZAA"}), sysop)},
      {"KX", {{kSlotSysop, "NEE"}, {kSlotPreambleLine, "nee"}}, head},
      {"KX",
       {{kSlotSysop, "NEE"}, {kSlotPreambleLine, "nee "}},
       with(head, {"nee "})},
      // Reverse does not touch a KX or GP preamble.
      {"KX", {{kSlotReverse, "PD1REV"}}, head},
      {"GP", {{kSlotSysop, "JA"}, {kSlotReverse, "PD1REV"}}, head},
      {"GP", {{kSlotPreambleLine, "Hallo GP"}}, with(head, {"Hallo GP"})},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Preamble(c.type, c.over), c.expected)
        << c.type << " " << c.over.size();
  }
}

TEST(WritePreambleTest, Qzbox) {
  const std::string cap = "!!2C:\\KX\\CAPTURE\\PD0ABC.CAP";
  // Sysop and PreambleLine play no part for a mailbox.
  EXPECT_EQ(
      Preamble("QZBOX", {{kSlotSysop, "JA"}, {kSlotPreambleLine, "Hallo"}}),
      (Lines{"!PA3XYZ", "PD0ABC", "PA3XYZ de QZBOX>", cap, "!!2"}));
  // A reverse call, even in lower case, adds the question, the RM and KM commands and a second
  // capture line. The call itself appears nowhere in the output, and the question keeps its
  // trailing blank.
  EXPECT_EQ(Preamble("QZBOX", {{kSlotReverse, "pd1rev"},
                               {kSlotReverseText, "Reverse? "}}),
            (Lines{"!PA3XYZ", "PD0ABC", "PA3XYZ de QZBOX>", "!!MReverse? ",
                   "!!N3", cap, "RM", "KM", cap, "!!2"}));
}

TEST(WritePreambleTest, BindsTheDoFileWhenTheCallerDidNot) {
  TestWorld w;
  w.ctx.profile.call = "PD0ABC";
  w.ctx.profile.programType = ProgramType::GP;
  w.ctx.profile.slot[kSlotMycall] = "PA3XYZ";
  w.ctx.profile.slot[kSlotPreambleLine] = "NEE";
  // No path has been set here, so it has to come from the profile's call.
  WritePreamble(w.ctx);
  w.ctx.doFile.out.Commit();
  EXPECT_EQ(w.ctx.doFile.path, "C:\\KX\\PD0ABC.KXD");
  EXPECT_EQ(w.tree.read("KX/PD0ABC.KXD"), "!PA3XYZ\r\nPD0ABC\r\n\r\n!!2\r\n");
}

// The tag is the CRC-32 of the record as the queue holds it (zlib's
// crc32 of "B\\FILES\\A.ZIP|100" and of "123456789").
TEST(QueuePopLineTest, OwnPathEfcCallAndTag) {
  TestWorld w;
  w.ctx.profile.call = "PD0ABC";
  EXPECT_EQ(QueuePopLine(w.ctx, "123456789"),
            "!!DC:\\HAULER\\HAULER.EXE EFC PD0ABC CBF43926");
  // The record, with its bar and size, stays out of the command; just its checksum goes in, as
  // eight upper-case hex digits.
  EXPECT_EQ(QueuePopLine(w.ctx, "B\\FILES\\A.ZIP|100"),
            "!!DC:\\HAULER\\HAULER.EXE EFC PD0ABC AAA85E25");
}

}  // namespace
}  // namespace hauler
