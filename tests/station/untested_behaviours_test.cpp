// SPDX-License-Identifier: GPL-2.0-or-later
// Cases that each catch one fault the other station tests let through:
// zero texts in the queue conversion's number test, a mailbox with a
// single list command, catalogue headers without a backslash before "*.*",
// and the digit sample of a capture line.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/capture.h"
#include "dofile/convert.h"
#include "platform/atomic_file.h"
#include "support/fixture.h"
#include "util/crc32.h"

namespace hauler {
namespace {

using testing::TestWorld;
using Lines = std::vector<std::string>;

const std::string kPop = "!!DC:\\HAULER\\HAULER.EXE EFC NOCALL";
const std::string kCap = "!!2C:\\CAP\\NOCALL.CAP";

// Station NOCALL of the given type with its do-file open; Run converts
// and gives the do-file's lines.
struct Station {
  explicit Station(ProgramType type) {
    w.unattended();
    StationProfile& p = w.ctx.profile;
    p.call = "NOCALL";
    p.programType = type;
    p.slot[kSlotMycall] = "PA0ME";
    p.slot[kSlotCaptureDir] = "C:\\CAP\\";
    p.slot[kSlotBbsWaitText] = "BBS>";
  }
  Lines Run() {
    w.ctx.doFile.path = "C:\\KX\\NOCALL.KXD";
    w.ctx.doFile.out = AtomicFile(w.fs, w.ctx.doFile.path, "C:\\KX\\TEST.KD$");
    ConvertQueue(w.ctx);
    w.ctx.doFile.out.Commit();
    return w.lines("KX/NOCALL.KXD");
  }
  TestWorld w;
};

TEST(ConvertNumberText, ZeroInAnySpellingIsANumberJunkIsNone) {
  // A read record's size must read as a number: a size that reads as 0
  // is one (the job gets its block), a text that merely ends in 0 is not
  // (the record is dropped).
  const struct {
    const char* size;
    bool number;
  } cases[] = {
      {"0", true},   {"+0", true},  {"$00", true}, {"-0", true},
      {"X0", false}, {"0X", false}, {"$", false},  {"+", false},
  };
  for (const auto& c : cases) {
    Station s(ProgramType::KX);
    const std::string record = std::string("A7|") + c.size;
    s.w.tree.writeLines("HAULER/NOCALL.EFC", {record});
    const Lines lines = s.Run();
    const Lines block = {kCap, "R 7", kPop + " " + Crc32Text(record), kCap,
                         "!!2"};
    const bool hasBlock =
        lines.size() >= block.size() &&
        Lines(lines.begin(), lines.begin() + block.size()) == block;
    EXPECT_EQ(hasBlock, c.number) << c.size;
    EXPECT_EQ(s.w.lines("HAULER/NOCALL.EFC"),
              c.number ? Lines{record} : Lines{})
        << c.size;
    EXPECT_EQ(s.w.ctx.pass.files, c.number ? 1 : 0) << c.size;
  }
}

TEST(ConvertCatalogueRequest, MailboxWithExactlyOneListCommand) {
  Station s(ProgramType::QZBOX);
  s.w.ctx.profile.catalogs = {"L"};
  s.w.tree.write("HAULER/NOCALL.GO!", "");
  const std::string lst = "!!2C:\\HAULER\\NOCALL.LST";
  const Lines lines = s.Run();
  const Lines head = {"!!1BBS>", lst,   "L",
                      lst,       "!!2", "!!2C:\\HAULER\\NOCALL.STP"};
  ASSERT_GE(lines.size(), head.size());
  EXPECT_EQ(Lines(lines.begin(), lines.begin() + head.size()), head);
}

// A line with each text starting at its 1-based column.
std::string At(std::initializer_list<std::pair<int, std::string>> parts) {
  std::string s;
  for (const auto& [col, text] : parts) {
    const std::size_t from = std::size_t(col - 1);
    if (s.size() < from + text.size()) s.resize(from + text.size(), ' ');
    s.replace(from, text.size(), text);
  }
  return s;
}

// The DirList that capture processing leaves for a save file.
Lines CaptureDirList(const Lines& saveFile) {
  TestWorld w;
  w.unattended();
  w.ctx.profile.call = "NOCALL";
  w.ctx.profile.slot[kSlotMycall] = "MYCALL";
  w.ctx.profile.slot[kSlotReverse] = "NEE";
  w.proc.args = {"hauler", "C"};
  const std::string sep(8, '\xCD');
  w.tree.writeLines("HAULER/NOCALL.KXM",
                    {"KX", "C:\\UP\\", sep, "\\", "A", "DIR", sep});
  w.tree.writeLines("HAULER/NOCALL.STP", saveFile);
  ProcessCapture(w.ctx);
  return w.lines("HAULER/NOCALL.DIR");
}

// Layout A: name, size, date at 23, time at 32.
std::string LineA(const std::string& name) {
  return At({{1, name}, {15, "100"}, {23, "05/03/26"}, {32, "12:30:45"}});
}

TEST(CaptureCatalogueHeader, StarDotStarWithoutABackslashBeforeIt) {
  // The last four characters go, whatever stands before "*.*".
  const struct {
    const char* dir;
    const char* current;
  } cases[] = {
      {"A:*.*", "A\\"},
      {"\\DIR\\X*.*", "\\DIR\\"},
  };
  for (const auto& c : cases) {
    const std::string line = LineA("F.TXT");
    EXPECT_EQ(CaptureDirList({std::string("A>//CAT of ") + c.dir + "]", line}),
              Lines{" " + std::string(c.current) + line})
        << c.dir;
  }
}

TEST(CaptureDigitSample, LetterFirstIsNoNumberALoneDigitIs) {
  const std::string header = "A>//CAT of *.*]";
  // Layout A's sample columns are 23, 27, 29, 33 and 39; its "//::"
  // columns 25, 28, 34 and 37.
  const std::string marks = At({{25, "/"}, {28, "/"}, {34, ":"}, {37, ":"}});
  auto line = [&](const std::string& name,
                  std::initializer_list<std::pair<int, std::string>> sample) {
    std::string l = marks;
    l.resize(39, ' ');
    l.replace(0, name.size(), name);
    for (const auto& [col, ch] : sample) l[std::size_t(col - 1)] = ch[0];
    return l;
  };
  // "  Q25": blanks, then a letter where a sign or digit must stand.
  const std::string letterFirst =
      line("L.TXT", {{29, "Q"}, {33, "2"}, {39, "5"}});
  const std::string loneDigit = line("D.TXT", {{39, "5"}});
  EXPECT_EQ(CaptureDirList({header, letterFirst}), Lines{});
  EXPECT_EQ(CaptureDirList({header, loneDigit}), Lines{" \\" + loneDigit});
}

}  // namespace
}  // namespace hauler
