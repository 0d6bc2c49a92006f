// SPDX-License-Identifier: GPL-2.0-or-later
// hauler-jobs rm: every position, with and without a standing do-file whose
// queue-pop lines name their records, and the refusals that change nothing.
#include <gtest/gtest.h>
#if HAULER_TEST_ZLIB
#include <zlib.h>
#endif

#include <cstdio>
#include <filesystem>
#include <map>

#include "jobs/jobs.h"
#include "platform/file_lock.h"
#include "station/profile_lines.h"
#include "support/fixture.h"
#include "util/crc32.h"

namespace hauler {
namespace {

using testing::LayoutA;
using testing::Settings;
using testing::TestWorld;
using Lines = std::vector<std::string>;

// The tag as the queue-pop line names it, from zlib's CRC-32 where it is
// installed.
std::string ZlibTag(const std::string& record) {
#if HAULER_TEST_ZLIB
  const auto crc = crc32(0L, reinterpret_cast<const Bytef*>(record.data()),
                         static_cast<uInt>(record.size()));
  // Eight digits plus the closing zero. The %08lX pads a small CRC with leading zeros, so each tag
  // is eight characters wide and can be compared as text in RunPops.
  char buf[9];
  std::snprintf(buf, sizeof buf, "%08lX", static_cast<unsigned long>(crc));
  return buf;
#else
  // Without zlib the tag comes from Crc32Text itself, so in such a build only the fixed values in
  // the first test pin the algorithm.
  return Crc32Text(record);
#endif
}

TEST(QueuePopTagText, IsZlibsCrc32InEightUpperCaseHexDigits) {
  // The empty record, bytes above 0x7F and 255 times 0xFF are here because a CRC loop that takes
  // char as signed goes wrong on just such bytes.
  for (const std::string& r :
       {std::string(), std::string("A1|10"),
        std::string("B\\FILES\\A.ZIP|1234"),
        std::string("D//PAR|C:\\SAVE\\\x82\xE1.TXT"), std::string(255, '\xFF')})
    EXPECT_EQ(Crc32Text(r), ZlibTag(r)) << r;
  EXPECT_EQ(Crc32Text("123456789"), "CBF43926");  // the check value
  EXPECT_EQ(Crc32Text(""), "00000000");
  EXPECT_EQ(Crc32Text("The quick brown fox jumps over the lazy dog"),
            "414FA339");
}

// Jobs are numbered from 1, so job n is kQueue[n - 1]; the tests rely on this order.
const Lines kQueue = {"A1|10", "B\\F\\A.ZIP|20", "D//PAR|C:\\X.TXT",
                      "B\\F\\WAIT.ZIP|900"};
// The first three got a block in the standing do-file; the last waits.
constexpr int kWithBlock = 3;
const std::string kPop = "!!DC:\\HAULER\\HAULER.EXE EFC ST1";

struct RemoveTest : ::testing::Test {
  RemoveTest() {
    w.unattended();
    testing::WriteProfile(w, "ST1.KXM", LayoutA(Settings("KX"), {}));
    w.tree.writeLines("HAULER/ST1.EFC", kQueue);
  }
  // Writes one block for each of the first three records, in queue order. Untagged pops are the
  // bare command, with nothing to say which record they mean.
  void StandingDoFile(bool tagged) {
    Lines d = {"!PA3XYZ", "ST1", "", "!!2"};
    for (int i = 0; i < kWithBlock; ++i) {
      d.push_back("R " + std::to_string(i));
      d.push_back(tagged ? kPop + " " + ZlibTag(kQueue[i]) : kPop);
    }
    d.insert(d.end(), {"!!1", "!!DDEL C:\\KX\\ST1.KXD", "!!2", "//D"});
    w.tree.writeLines("KX/ST1.KXD", d);
  }
  // The do-file's queue-pop lines as the terminal runs them: each removes
  // the first record with its tag.
  void RunPops() {
    Lines q = w.lines("HAULER/ST1.EFC");
    for (const std::string& l : w.lines("KX/ST1.KXD")) {
      // The space in the prefix skips untagged pops. Such a line ends where kPop ends, and the
      // substr below would throw for a start one past its end.
      if (!l.starts_with(kPop + " ")) continue;
      const std::string tag = l.substr(kPop.size() + 1);
      for (auto it = q.begin(); it != q.end(); ++it)
        if (ZlibTag(*it) == tag) {
          // The erase invalidates the iterator, so the loop must stop here. It also keeps one pop
          // to one record: of two equal records the second stays. A tag that matches nothing
          // removes nothing.
          q.erase(it);
          break;
        }
    }
    w.tree.writeLines("HAULER/ST1.EFC", q);
  }
  TestWorld w;
};

TEST_F(RemoveTest, EveryPositionWithoutADoFile) {
  for (std::size_t n = 1; n <= kQueue.size(); ++n) {
    w.tree.writeLines("HAULER/ST1.EFC", kQueue);
    // The call is given in lower case, while the message below must name it as ST1.
    const auto o = jobs::RemoveJob(w.ctx, "st1", std::to_string(n), false);
    EXPECT_EQ(o.code, 0) << o.error;
    Lines expected = kQueue;
    expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(n - 1));
    EXPECT_EQ(w.lines("HAULER/ST1.EFC"), expected);
    EXPECT_EQ(o.out, "removed job " + std::to_string(n) +
                         " of ST1: " + kQueue[n - 1] + "\n");
    EXPECT_FALSE(w.tree.exists("HAULER/ST1.$J$"));
  }
}

// A pass holds the station's turn: rm waits, says so once, and past the
// bound removes nothing, the do-file left standing as well.
TEST_F(RemoveTest, WaitsForTheStationAndGivesUpChangingNothing) {
  StandingDoFile(true);
  w.ctx.lockWaitSeconds = 3;
  int said = 0;
  w.ctx.sayWaiting = [&](const std::string&) { ++said; };
  FileLock pass(w.fs, "C:\\HAULER\\ST1.LCK", w.clock, 0);
  EXPECT_THROW(jobs::RemoveJob(w.ctx, "ST1", "1", true), LockTimeout);
  EXPECT_EQ(w.lines("HAULER/ST1.EFC"), kQueue);
  EXPECT_TRUE(w.tree.exists("KX/ST1.KXD"));
  EXPECT_FALSE(w.tree.exists("HAULER/ST1.$J$"));
  EXPECT_EQ(said, 1);
  pass.Release();
  EXPECT_EQ(jobs::RemoveJob(w.ctx, "ST1", "1", true).code, 0);
  EXPECT_EQ(w.lines("HAULER/ST1.EFC").size(), kQueue.size() - 1);
}

TEST_F(RemoveTest, EveryPositionWithATaggedDoFileItsPopsTakeTheOtherJobs) {
  for (std::size_t n = 1; n <= kQueue.size(); ++n) {
    w.tree.writeLines("HAULER/ST1.EFC", kQueue);
    StandingDoFile(true);
    const auto o = jobs::RemoveJob(w.ctx, "ST1", std::to_string(n), false);
    ASSERT_EQ(o.code, 0) << o.error;
    // True for jobs 1 to 3 and false for job 4. Just one of the two messages may appear in each
    // round.
    const bool hadBlock = n <= kWithBlock;
    EXPECT_EQ(o.out.find("still holds this job") != std::string::npos, hadBlock)
        << o.out;
    EXPECT_EQ(o.out.find("does not hold this job") != std::string::npos,
              !hadBlock)
        << o.out;
    EXPECT_TRUE(w.tree.exists("KX/ST1.KXD"));
    RunPops();
    // The jobs with a block are gone, the removed one with them; only the
    // waiting job stays, unless it was the one removed.
    const Lines left = w.lines("HAULER/ST1.EFC");
    // For n = 1 the queue holds jobs 2, 3 and 4 when the three pops run. The first pop's tag finds
    // no record and the others take 2 and 3, so job 4 stays. Pops that just took the head of the
    // queue would have lost it.
    EXPECT_EQ(left, hadBlock ? Lines{kQueue[3]} : Lines{}) << n;
  }
}

TEST_F(RemoveTest, WithDoFileRemovesADoFileThatHoldsTheJob) {
  StandingDoFile(true);
  auto o = jobs::RemoveJob(w.ctx, "ST1", "4", true);  // no block: stays
  EXPECT_EQ(o.code, 0);
  EXPECT_TRUE(w.tree.exists("KX/ST1.KXD"));
  // Job 4 was the last, so taking it out moved no other: position 2 is still kQueue[1], which has
  // a block.
  o = jobs::RemoveJob(w.ctx, "ST1", "2", true);
  EXPECT_EQ(o.code, 0);
  EXPECT_FALSE(w.tree.exists("KX/ST1.KXD"));
  EXPECT_NE(o.out.find("removed the do-file C:\\KX\\ST1.KXD"),
            std::string::npos);
  EXPECT_EQ(w.lines("HAULER/ST1.EFC"), (Lines{kQueue[0], kQueue[2]}));
}

TEST_F(RemoveTest, UntaggedPopLinesAreNamedAndRemovedOnRequest) {
  StandingDoFile(false);
  auto o = jobs::RemoveJob(w.ctx, "ST1", "4", false);
  EXPECT_NE(o.out.find("name no records"), std::string::npos) << o.out;
  EXPECT_TRUE(w.tree.exists("KX/ST1.KXD"));
  o = jobs::RemoveJob(w.ctx, "ST1", "1", true);
  EXPECT_FALSE(w.tree.exists("KX/ST1.KXD"));
}

TEST_F(RemoveTest, ABadNumberOrCallChangesNothing) {
  StandingDoFile(true);
  const std::string queue = w.tree.read("HAULER/ST1.EFC");
  const std::string doFile = w.tree.read("KX/ST1.KXD");
  const std::vector<std::pair<std::string, std::string>> bad = {
      {"ST1", "0"},  {"ST1", "5"},  {"ST1", "x"},  {"ST1", ""},
      {"ST1", "-1"}, {"ST1", "1a"}, {"NOPE", "1"}, {"", "1"}};
  for (const auto& [call, n] : bad) {
    const auto o = jobs::RemoveJob(w.ctx, call, n, true);
    EXPECT_EQ(o.code, jobs::kExitNoInput) << call << " " << n;
    EXPECT_FALSE(o.error.empty());
    EXPECT_TRUE(o.out.empty());
    EXPECT_EQ(w.tree.read("HAULER/ST1.EFC"), queue);
    EXPECT_EQ(w.tree.read("KX/ST1.KXD"), doFile);
  }
  w.tree.write("HAULER/ST1.EFC", "");
  std::filesystem::remove(w.tree.root() / "HAULER/ST1.EFC");
  EXPECT_EQ(jobs::RemoveJob(w.ctx, "ST1", "1", false).code, jobs::kExitNoInput);
}

}  // namespace
}  // namespace hauler
