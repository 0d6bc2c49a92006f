// SPDX-License-Identifier: GPL-2.0-or-later
#include "dofile/efc_queue.h"

#include <gtest/gtest.h>

#include "profiles/station_files.h"
#include "support/fixture.h"
#include "util/text.h"

namespace hauler {
namespace {

using testing::TestWorld;

// The first letter gives the kind and is left out of the result. A send is cut at its first and
// its last bar, so "CC:\A.TXT|a|b|N" gives "C:\A.TXT", "A|B\" and 'N'.
TEST(SplitQueueRecordTest, SplitsEachKindAtItsBars) {
  struct Case {
    std::string line;
    QueueRecordKind kind;
    std::string first, second;
    char flag;
  };
  const Case cases[] = {
      {"DR 12|C:\\SAVE\\R12.TXT", QueueRecordKind::kCommand, "R 12",
       "C:\\SAVE\\R12.TXT", 0},
      // A command holding a bar: the split is at the last one.
      {"D//X a|b|C:\\S.TXT", QueueRecordKind::kCommand, "//X a|b", "C:\\S.TXT",
       0},
      {"D//PAR|", QueueRecordKind::kCommand, "//PAR", "", 0},
      {"B\\FILES\\A.ZIP|1234", QueueRecordKind::kDownload, "\\FILES\\A.ZIP",
       "1234", 0},
      {"B\\FILES\\A.ZIP|abc", QueueRecordKind::kDownload, "\\FILES\\A.ZIP",
       "abc", 0},
      {"A4711|2300", QueueRecordKind::kRead, "4711", "2300", 0},
      // The remote directory passes through NormaliseDir again; only the
      // character after the last bar is the flag.
      {"CC:\\SEND\\LOG.TXT||J", QueueRecordKind::kSend, "C:\\SEND\\LOG.TXT",
       "\\", 'J'},
      {"CC:\\SEND\\LOG.TXT|files/in x|JA", QueueRecordKind::kSend,
       "C:\\SEND\\LOG.TXT", "FILES/INX\\", 'J'},
      {"CC:\\A.TXT|\\UP\\|", QueueRecordKind::kSend, "C:\\A.TXT", "\\UP\\", 0},
      {"CC:\\A.TXT|a|b|N", QueueRecordKind::kSend, "C:\\A.TXT", "A|B\\", 'N'},
  };
  for (const auto& c : cases) {
    auto r = SplitQueueRecord(c.line);
    ASSERT_TRUE(r) << c.line;
    EXPECT_EQ(r->kind, c.kind) << c.line;
    EXPECT_EQ(r->first, c.first) << c.line;
    EXPECT_EQ(r->second, c.second) << c.line;
    EXPECT_EQ(r->deleteFlag, c.flag) << c.line;
  }
}

// The letter must come first and in upper case, and a send needs two bars where the other kinds
// need one. "D//PAR" fails for want of a bar, while "D//PAR|" is a command with an empty second
// part.
TEST(SplitQueueRecordTest, LinesThatAreNoRecords) {
  for (const char* line : {"", "   ", " DR 12|X", "dR 12|X", "E1|2", "X",
                           "Bno-bar", "D//PAR", "A12", "CC:\\ONE\\BAR.TXT|J"}) {
    EXPECT_FALSE(SplitQueueRecord(line)) << line;
  }
}

// Only the send writer changes its parts: the directory loses its blanks, gains a closing
// backslash and goes to upper case, as does the flag.
TEST(QueueRecordLinesTest, WritersFormTheirRecords) {
  EXPECT_EQ(ReadRecord("4711", "2300"), "A4711|2300");
  EXPECT_EQ(DownloadRecord("\\FILES\\A.ZIP", "0"), "B\\FILES\\A.ZIP|0");
  EXPECT_EQ(CommandRecord("//PAR", "c:\\par.txt"), "D//PAR|c:\\par.txt");
  EXPECT_EQ(SendRecord("C:\\SEND\\LOG.TXT", "files in", "j"),
            "CC:\\SEND\\LOG.TXT|FILESIN\\|J");
  // A lone backslash is the remote's current directory.
  EXPECT_EQ(SendRecord("C:\\LOG.TXT", "\\", "n"), "CC:\\LOG.TXT||N");
  EXPECT_EQ(SendRecord("C:\\LOG.TXT", "", "N"), "CC:\\LOG.TXT||N");
  EXPECT_EQ(
      StationFiles({"C:\\KX\\", "C:\\REM\\", "C:\\HAULER\\"}, "NOCALL").queue,
      "C:\\HAULER\\NOCALL.EFC");
}

TEST(AppendQueueRecordTest, CreatesTheQueueAndKeepsTheOrder) {
  TestWorld w;
  const std::string queue = "C:\\HAULER\\NOCALL.EFC";
  AppendQueueRecord(w.fs, queue, "DR 1|C:\\R1.TXT");
  EXPECT_EQ(w.tree.read("HAULER/NOCALL.EFC"), "DR 1|C:\\R1.TXT\r\n");
  AppendQueueRecord(w.fs, queue, "B\\FILES\\A.ZIP|0");
  // Another letter case must still reach the same queue and not start a second file.
  AppendQueueRecord(w.fs, "c:\\hauler\\nocall.efc", "A7|100");
  EXPECT_EQ(w.lines("HAULER/NOCALL.EFC"),
            (std::vector<std::string>{"DR 1|C:\\R1.TXT", "B\\FILES\\A.ZIP|0",
                                      "A7|100"}));
}

// The program's own batches add only what does not wait yet; an
// operator's record goes in as given, also when it waits already.
TEST(NotYetQueuedTest, OnlyWhatDoesNotWaitYetEachOnce) {
  using Lines = std::vector<std::string>;
  const std::string longPath = "\\" + std::string(300, 'X');
  struct Case {
    Lines queue, records, added;
  };
  const Case cases[] = {
      {{}, {"A1|10", "A2|20"}, {"A1|10", "A2|20"}},
      {{"A1|10", "D//PAR|P.TXT"}, {"A1|10", "A2|20"}, {"A2|20"}},
      // The same download listed twice is queued once.
      {{}, {"B\\F\\A.ZIP|5", "B\\F\\A.ZIP|5"}, {"B\\F\\A.ZIP|5"}},
      // Another size or case is another record.
      {{"B\\F\\A.ZIP|5"},
       {"B\\F\\A.ZIP|6", "B\\F\\a.zip|5"},
       {"B\\F\\A.ZIP|6", "B\\F\\a.zip|5"}},
      // A record too long for a queue line is compared as it reads back.
      {{Cut(DownloadRecord(longPath, "1"))},
       {DownloadRecord(longPath, "1")},
       {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NotYetQueued(c.queue, c.records), c.added)
        << ::testing::PrintToString(c.records);

  TestWorld w;
  const std::string queue = "C:\\HAULER\\NOCALL.EFC";
  AppendQueueRecord(w.fs, queue, "A1|10");
  AppendQueueRecord(w.fs, queue, "A1|10");
  EXPECT_EQ(w.lines("HAULER/NOCALL.EFC"), (Lines{"A1|10", "A1|10"}));
}

TEST(AppendQueueRecordTest, MissingDirectoryIsAnIoError) {
  TestWorld w;
  EXPECT_THROW(AppendQueueRecord(w.fs, "C:\\NONE\\NOCALL.EFC", "A1|1"),
               IoError);
}

}  // namespace
}  // namespace hauler
