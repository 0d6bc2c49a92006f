// SPDX-License-Identifier: GPL-2.0-or-later
#include "dofile/convert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "support/fixture.h"
#include "support/lines.h"
#include "util/crc32.h"

namespace hauler {
namespace {

using testing::Cat;
using testing::Lines;
using testing::TestWorld;

// The line that follows the jobs in the do-file, without its tag. In the file a blank and the
// checksum of the queue record come after it; Untagged checks and removes them, so expected blocks
// can use this constant as it is.
const std::string kPop = "!!DC:\\HAULER\\HAULER.EXE EFC NOCALL";
// Each message opens with this head and an empty line. The removal tests compare head and text as
// a whole, so a change of one character here shows there.
const std::string kHead =
    ">>> de HAULER 3.00          (Systeem Melding)\r\n\r\n";

// The lines that end each do-file, whatever was queued. Only the last one depends on the program
// type. A run without jobs gives exactly these four lines, so tests use them alone to say that no
// block was written.
Lines Closing(ProgramType t) {
  const char* last = t == ProgramType::GP   ? "//Q"
                     : t == ProgramType::KX ? "//D"
                                            : "B";
  return {"!!1", "!!DDEL C:\\KX\\NOCALL.KXD", "!!2", last};
}

// A station NOCALL with its do-file open, as the pass leaves it before the
// conversion.
struct Station {
  // Sets up the profile and a 100-byte file to send, for a cycle of Queue, Run and then checks on
  // the do-file, the queue written back, the messages and the pass counters. The wait texts come
  // back in the "!!1" lines of the blocks, and the capture directory differs from C:\REM, so
  // downloads get their copy lines. A maxBytes of 0 means no limit. The mode is unattended; a test
  // that wants status lines switches it before Run.
  explicit Station(ProgramType type, std::int32_t maxBytes = 0) {
    w.unattended();
    StationProfile& p = w.ctx.profile;
    p.call = "NOCALL";
    p.programType = type;
    p.maxBytes = maxBytes;
    p.slot[kSlotMycall] = "PA0ME";
    p.slot[kSlotReverse] = "NEE";
    p.slot[kSlotCaptureDir] = "C:\\CAP\\";
    p.slot[kSlotBbsWaitText] = "BBS>";
    p.slot[kSlotSendWaitText] = "SendWait";
    p.slot[kSlotTitleWaitText] = "TitleWait";
    p.slot[kSlotUploadWaitText] = "UpWait";
    w.tree.write("SEND/LOG.TXT", std::string(100, 'x'));
  }
  void Queue(const Lines& records) {
    w.tree.writeLines("HAULER/NOCALL.EFC", records);
  }
  // Run the conversion; the do-file's lines.
  Lines Run() {
    w.ctx.doFile.path = "C:\\KX\\NOCALL.KXD";
    // The do-file must be open before the conversion, which writes to it without opening it, and
    // committed after it, because the lines are then read back from the final path.
    w.ctx.doFile.out = AtomicFile(w.fs, w.ctx.doFile.path, "C:\\KX\\TEST.KD$");
    ConvertQueue(w.ctx);
    w.ctx.doFile.out.Commit();
    return Untagged(w.lines("KX/NOCALL.KXD"));
  }
  // The queue-pop lines with their tags checked and taken off: the nth
  // names the nth record written back (those with a block come first).
  Lines Untagged(Lines lines) const {
    // Tags are checked against the queue as the conversion left it, not as the test wrote it.
    // Without a queue file the list is empty, and a tagged line then fails the check below.
    const Lines queue =
        w.tree.exists("HAULER/NOCALL.EFC") ? QueueLines() : Lines{};
    // Counts the tagged lines only, and so is the index of the record that each one must name.
    // This holds because records with a block are written back before those without.
    std::size_t n = 0;
    for (std::string& line : lines) {
      if (!line.starts_with(kPop + " ")) continue;
      EXPECT_LT(n, queue.size()) << line;
      // EXPECT_LT reports a failure but lets the test go on, so this keeps the index inside the
      // queue.
      if (n < queue.size()) {
        // The tag starts after the command and one blank. It is the checksum of the whole record
        // text, so a record written back with any change would no longer match.
        EXPECT_EQ(line.substr(kPop.size() + 1), Crc32Text(queue[n])) << line;
      }
      ++n;
      line = kPop;
    }
    return lines;
  }
  Lines QueueLines() const { return w.lines("HAULER/NOCALL.EFC"); }
  // Messages to PA0ME are numbered from 000, so n = 1 reads REM/PA0ME.001. A missing file gives an
  // empty text, which tests use to say that no message was sent.
  std::string Message(int n = 0) const {
    char name[32];
    std::snprintf(name, sizeof name, "REM/PA0ME.%03d", n);
    return w.tree.exists(name) ? w.tree.read(name) : "";
  }
  TestWorld w;
};

// One record of each kind (A read, B download, C send, D command) for each program type, without a
// byte limit. Each is checked for its exact lines, its place in the queue and the counter it
// raises.
TEST(ConvertQueueTest, EachKindsBlockForEachProgramType) {
  // The same line opens and closes the capture around a read; the block of a D record frames its
  // command with the save path in the same way.
  const std::string cap = "!!2C:\\CAP\\NOCALL.CAP";
  const Lines read = {cap, "R 4711", kPop, cap, "!!2"};
  // In the "//WP" line the file name is in upper case and the directory is put before it, while
  // the "!!S" and "!!D" lines keep the local path as the record spells it. The KX record with
  // "log.txt" shows the difference.
  const Lines sendKx = {
      "!!1UpWait", "//WP \\FILES\\LOG.TXT",    "!!1OK", "!!SC:\\SEND\\LOG.TXT",
      "!!1BIN-RX", "!!DDEL C:\\SEND\\LOG.TXT", kPop};
  const std::string save = "!!2C:\\SAVE\\PAR.TXT";
  struct Case {
    ProgramType type;
    std::string record;
    Lines block;
  };
  const Case cases[] = {
      {ProgramType::KX, "A4711|2300", read},
      {ProgramType::GP, "A4711|2300", read},
      {ProgramType::QZBOX, "A4711|2300", read},
      {ProgramType::KX,
       "B\\FILES\\A.ZIP|1234",
       {"!!1//CAT of", "!!MNo files", "//CAT FILES\\A.ZIP", "!!1CHK>",
        "//E CHK>", "!!Y4", "!!1BIN-TX", "//RP FILES\\A.ZIP A.ZIP",
        "!!DCOPY C:\\REM\\A.ZIP C:\\CAP\\A.ZIP", "!!DDEL C:\\REM\\A.ZIP", "!!1",
        kPop}},
      {ProgramType::GP, "B\\FILES\\A.ZIP|1234", {}},
      {ProgramType::QZBOX,
       "B\\FILES\\A.ZIP|1234",
       {"!!1SendWait", "SP AUTO7P", "!!1TitleWait", "FILES\\A.ZIP", "!!1BBS>",
        "/EX", kPop}},
      {ProgramType::KX,
       "CC:\\SEND\\log.txt|\\files\\|J",
       {"!!1UpWait", "//WP \\FILES\\LOG.TXT", "!!1OK", "!!SC:\\SEND\\log.txt",
        "!!1BIN-RX", "!!DDEL C:\\SEND\\log.txt", kPop}},
      {ProgramType::GP, "CC:\\SEND\\LOG.TXT|\\FILES\\|J", sendKx},
      {ProgramType::QZBOX,
       "CC:\\SEND\\LOG.TXT|\\FILES\\|J",
       {"!!1\\>", "D", "!!1UpWait", "BPUT \\FILES\\LOG.TXT", "!!1BIN-RX",
        "!!SC:\\SEND\\LOG.TXT", "!!1\\>",
        "HAULER: Bestands overdracht compleet", "!!1BBS>", "F",
        "!!DDEL C:\\SEND\\LOG.TXT", kPop}},
      {ProgramType::KX,
       "D//PAR|C:\\SAVE\\PAR.TXT",
       {"!!1", save, "//PAR", "!!1CMD>", "//E CMD>", kPop, save, "!!2"}},
      {ProgramType::GP,
       "D//PAR|C:\\SAVE\\PAR.TXT",
       {save, "//PAR", "!!1CMD>", "//E CMD>", kPop, save, "!!2"}},
      {ProgramType::QZBOX,
       "D//PAR|C:\\SAVE\\PAR.TXT",
       {save, "//PAR", kPop, save, "!!2"}},
  };
  for (const auto& c : cases) {
    Station s(c.type);
    s.Queue({c.record});
    // The closing lines follow directly after the block. For a GP download the block is empty, so
    // only they remain.
    EXPECT_EQ(s.Run(), Cat({c.block, Closing(c.type)})) << c.record;
    // With a block or without (a GP download), the record stays queued.
    EXPECT_EQ(s.QueueLines(), Lines{c.record}) << c.record;
    // The temporary file used for rewriting the queue must not be left behind.
    EXPECT_FALSE(s.w.tree.exists("HAULER/NOCALL.~$$"));
    // Commands raise the count of actions; the other three kinds raise the count of files, a GP
    // download included although it writes no lines.
    const bool command = c.record[0] == 'D';
    EXPECT_EQ(s.w.ctx.pass.files, command ? 0 : 1) << c.record;
    EXPECT_EQ(s.w.ctx.pass.actions, command ? 1 : 0) << c.record;
  }
}

// A sysop's path keeps its leading backslash, other stations lose it. With the capture directory
// equal to C:\REM, the copy and delete lines fall away, for the file is already in place. The
// number after "!!Y" follows the lines between it and the last "!!1" of the block: 4 with copy and
// delete, 2 without.
TEST(ConvertQueueTest, DownloadSysopRuleAndCaptureDirEqualToRemDir) {
  struct Case {
    bool sysop;
    std::string captureDir;
    Lines block;
  };
  const Case cases[] = {
      {true,
       "C:\\CAP\\",
       {"!!1//CAT of", "!!MNo files", "//CAT \\FILES\\A.ZIP", "!!1CHK>",
        "//E CHK>", "!!Y4", "!!1BIN-TX", "//RP \\FILES\\A.ZIP A.ZIP",
        "!!DCOPY C:\\REM\\A.ZIP C:\\CAP\\A.ZIP", "!!DDEL C:\\REM\\A.ZIP", "!!1",
        kPop}},
      {false,
       "C:\\REM\\",
       {"!!1//CAT of", "!!MNo files", "//CAT FILES\\A.ZIP", "!!1CHK>",
        "//E CHK>", "!!Y2", "!!1BIN-TX", "//RP FILES\\A.ZIP A.ZIP", "!!1",
        kPop}},
  };
  for (const auto& c : cases) {
    Station s(ProgramType::KX);
    s.w.ctx.profile.sysop = c.sysop;
    s.w.ctx.profile.slot[kSlotCaptureDir] = c.captureDir;
    // A size of 0 is valid and gives a block.
    s.Queue({"B\\FILES\\A.ZIP|0"});
    EXPECT_EQ(s.Run(), Cat({c.block, Closing(ProgramType::KX)}));
  }
}

// With an empty target directory only a KX sysop gets a backslash before the name; a GP sysop does
// not. The file is deleted after sending for "J" and "JA" but not for "N" or a small "j", so the
// flag goes by its first letter and its case.
TEST(ConvertQueueTest, SendToTheCurrentDirectoryAndTheDeleteFlag) {
  struct Case {
    ProgramType type;
    bool sysop;
    std::string record;
    std::string wp;
    bool deletes;
  };
  const Case cases[] = {
      {ProgramType::KX, false, "CC:\\SEND\\LOG.TXT||JA", "//WP LOG.TXT", true},
      {ProgramType::KX, true, "CC:\\SEND\\LOG.TXT||J", "//WP \\LOG.TXT", true},
      {ProgramType::GP, true, "CC:\\SEND\\LOG.TXT||N", "//WP LOG.TXT", false},
      {ProgramType::KX, false, "CC:\\SEND\\LOG.TXT|UP|j", "//WP UP\\LOG.TXT",
       false},
  };
  for (const auto& c : cases) {
    Station s(c.type);
    s.w.ctx.profile.sysop = c.sysop;
    s.Queue({c.record});
    Lines block = {"!!1UpWait", c.wp, "!!1OK", "!!SC:\\SEND\\LOG.TXT",
                   "!!1BIN-RX"};
    // The delete line belongs between the end of the transfer and the line that removes the job,
    // so it is added before kPop.
    if (c.deletes) block.push_back("!!DDEL C:\\SEND\\LOG.TXT");
    block.push_back(kPop);
    EXPECT_EQ(s.Run(), Cat({block, Closing(c.type)})) << c.record;
  }
}

// What becomes of a record: it gets its block and stays queued, it stays queued without a block
// for a later pass, or it leaves the queue with a message.
enum Outcome { kBlock, kDeferred, kRemoved };

// The limit is weighed against the bytes already counted plus the size of the job. A job too big
// on its own is removed, as it could never pass; one that only fails because of earlier jobs
// waits.
TEST(ConvertQueueTest, ByteLimitTable) {
  struct Case {
    ProgramType type;
    std::int32_t maxBytes;
    std::int64_t uploaded;  // bytes of the uploads before the queue
    std::string record;
    Outcome outcome;
  };
  const ProgramType KX = ProgramType::KX, GP = ProgramType::GP,
                    QZ = ProgramType::QZBOX;
  // For reads, 899 + 100 = 999 passes and 900 + 100 = 1000 does not. A read of exactly 1000 is
  // deferred and one of 1001 removed. A download over the limit is removed for KX only; QZBOX and
  // GP defer it. For sends, 900 + 100 = 1000 passes, 901 + 100 = 1001 waits, and 100 against a
  // limit of 99 is removed.
  const Case cases[] = {
      // Reads and downloads stay strictly below the limit.
      {KX, 1000, 900, "A1|100", kDeferred},
      {KX, 1000, 899, "A1|100", kBlock},
      {KX, 1000, 0, "A1|1000", kDeferred},
      {KX, 1000, 0, "A1|1001", kRemoved},
      {QZ, 1000, 0, "A1|5000", kRemoved},
      {KX, 1000, 900, "B\\F\\A.ZIP|100", kDeferred},
      {KX, 1000, 999, "B\\F\\A.ZIP|0", kBlock},
      {KX, 1000, 1000, "B\\F\\A.ZIP|0", kDeferred},
      {KX, 1000, 0, "B\\F\\A.ZIP|5000", kRemoved},
      {QZ, 1000, 0, "B\\F\\A.ZIP|5000", kDeferred},
      {GP, 1000, 0, "B\\F\\A.ZIP|5000", kDeferred},
      // A send may reach the limit (the file has 100 bytes).
      {KX, 1000, 900, "CC:\\SEND\\LOG.TXT||N", kBlock},
      {KX, 1000, 901, "CC:\\SEND\\LOG.TXT||N", kDeferred},
      {QZ, 99, 0, "CC:\\SEND\\LOG.TXT||N", kRemoved},
      // No limit.
      {KX, 0, 5000000, "A1|5000", kBlock},
      {KX, 0, 5000000, "B\\F\\A.ZIP|5000", kBlock},
      {KX, 0, 5000000, "CC:\\SEND\\LOG.TXT||N", kBlock},
      // Commands are never weighed.
      {KX, 1000, 5000, "D//PAR|C:\\PAR.TXT", kBlock},
  };
  for (const auto& c : cases) {
    Station s(c.type, c.maxBytes);
    // Starts above 0, so that the check for 4 or 3 files shows that the conversion adds to the
    // count of the pass and does not set it anew.
    s.w.ctx.pass.files = 3;
    s.w.ctx.pass.bytes = c.uploaded;
    s.Queue({c.record});
    const Lines lines = s.Run();
    const std::string what = c.record + " max " + std::to_string(c.maxBytes) +
                             " uploaded " + std::to_string(c.uploaded);
    const bool popped =
        std::find(lines.begin(), lines.end(), kPop) != lines.end();
    const bool gpDownload = c.type == GP && c.record[0] == 'B';
    EXPECT_EQ(popped, c.outcome == kBlock && !gpDownload) << what;
    EXPECT_EQ(s.QueueLines(), c.outcome == kRemoved ? Lines{} : Lines{c.record})
        << what;
    // Only a removal is reported; a deferred job waits without a message.
    EXPECT_EQ(s.Message().empty(), c.outcome != kRemoved) << what;
    const bool counted = c.outcome == kBlock && c.record[0] != 'D';
    EXPECT_EQ(s.w.ctx.pass.files, 3 + (counted ? 1 : 0)) << what;
    // Deferred and removed jobs and commands must leave the byte count alone, or they would use up
    // room meant for later jobs.
    if (!counted) {
      EXPECT_EQ(s.w.ctx.pass.bytes, c.uploaded) << what;
    }
  }
}

TEST(ConvertQueueTest, NegativeSizesWeighAsZero) {
  // A size below 0 must not lower PassBytes and so let later jobs through.
  Station s(ProgramType::KX, 1000);
  s.w.ctx.pass.bytes = 900;
  // With 900 bytes counted, the first two weigh 0 and get blocks. The third would make 900 + 500 =
  // 1400 and waits. Had -5000 been added as it stands, the total would have dropped below zero and
  // let it pass.
  s.Queue({"A1|-5000", "B\\F\\B.ZIP|-1", "B\\F\\A.ZIP|500"});
  const Lines lines = s.Run();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), kPop), 2);
  // The records go back with their negative sizes as written; only the weighing treats them as 0.
  EXPECT_EQ(s.QueueLines(),
            (Lines{"A1|-5000", "B\\F\\B.ZIP|-1", "B\\F\\A.ZIP|500"}));
  EXPECT_EQ(s.w.ctx.pass.bytes, 900);
  EXPECT_EQ(s.w.ctx.pass.files, 2);
  EXPECT_EQ(s.Message(), "");
}

TEST(ConvertQueueTest, StatusLinesOnlyInTheInteractiveMode) {
  struct Case {
    ProgramType type;
    std::string record;
    bool goMarker;
    std::string status;  // the last status line of the conversion
  };
  const Case cases[] = {
      {ProgramType::KX, "A1|10", false, "EFC => Wegschrijven READ opdracht"},
      {ProgramType::KX, "B\\F\\A.ZIP|10", false,
       "EFC => Download gegevens wegschrijven"},
      // A GP download gets no lines, but it was accepted.
      {ProgramType::GP, "B\\F\\A.ZIP|10", false,
       "EFC => Download gegevens wegschrijven"},
      {ProgramType::QZBOX, "CC:\\SEND\\LOG.TXT||N", false,
       "EFC => Verzending wegschrijven"},
      {ProgramType::GP, "D//PAR|C:\\PAR.TXT", false,
       "EFC => Commando wegschrijven"},
      // Deferred: nothing after the opening of the queue.
      {ProgramType::KX, "A1|5000", false, "EFC File openen"},
      {ProgramType::KX, "A1|10", true, "EFC => Lister wegschrijven"},
  };
  for (const auto& c : cases) {
    for (bool interactive : {true, false}) {
      // The station starts unattended, so the switch to the interactive mode has to follow here,
      // before Run.
      Station s(c.type, 1000);
      if (interactive) s.w.interactive();
      // The conversion goes by the presence of this marker, so an empty file will do. Its status
      // line comes after those of the queue and is the one left standing.
      if (c.goMarker) s.w.tree.write("HAULER/NOCALL.GO!", "");
      s.Queue({c.record});
      s.Run();
      const std::string row = s.w.con.screen.RowText(25);
      if (interactive) {
        // The 2 covers the 0xFE sign and the blank before the text. Only the start of the row is
        // compared, since the rest of it is not part of the message.
        EXPECT_EQ(row.substr(0, c.status.size() + 2), "\xFE " + c.status)
            << c.record;
      } else {
        EXPECT_EQ(row, std::string(80, ' ')) << c.record;
      }
    }
  }
}

// The text for a read names the number, for a download the remote path, and for a send the local
// file name in upper case without its directory.
TEST(ConvertQueueTest, RemovalMessagesNameTheJobAndTheLimit) {
  struct Case {
    ProgramType type;
    std::string record;
    std::string text;
  };
  const Case cases[] = {
      {ProgramType::KX, "A12|5000",
       "Dowloaden van bericht #12 bij NOCALL is onmogelijk!\r\n"
       "Dit bericht is: 5000 Bytes, het limiet staat ingesteld op: 1000 "
       "Bytes.\r\nDownload opdracht is verwijdert.\r\n"},
      {ProgramType::KX, "B\\FILES\\BIG.ZIP|5000",
       "Dowloaden van file \\FILES\\BIG.ZIP bij NOCALL is onmogelijk!\r\n"
       "Deze file is: 5000 Bytes, het limiet staat ingesteld op: 1000 "
       "Bytes.\r\nDownload opdracht is verwijdert.\r\n"},
      {ProgramType::GP, "Cc:\\send\\log.txt||N",
       "Verzenden van bestand: LOG.TXT bij NOCALL onmogelijk!\r\n"
       "Dit bestand is: 2000 Bytes, het limiet staat ingesteld op 1000 "
       "Bytes.\r\nVerzend opdracht is verwijdert.\r\n"},
  };
  for (const auto& c : cases) {
    Station s(c.type, 1000);
    // Replaces the 100-byte file, so that the send exceeds the limit of 1000 as well. Its size
    // comes from the file on disk, as the record has none.
    s.w.tree.write("SEND/LOG.TXT", std::string(2000, 'x'));
    // The command after the oversized job must survive: a removal takes out its own record and
    // nothing behind it.
    s.Queue({c.record, "D//PAR|C:\\PAR.TXT"});
    s.Run();
    EXPECT_EQ(s.Message(), kHead + c.text) << c.record;
    EXPECT_EQ(s.QueueLines(), Lines{"D//PAR|C:\\PAR.TXT"});
  }
  // Two removals: the second message takes the next number.
  Station s(ProgramType::KX, 1000);
  s.Queue({"A12|5000", "A13|6000"});
  s.Run();
  EXPECT_NE(s.Message(0).find("#12"), std::string::npos);
  EXPECT_NE(s.Message(1).find("#13"), std::string::npos);
}

// Lines that cannot be read as a job vanish without a message: blank ones, one with a leading
// blank, an unknown kind, a size that is missing or no number, too few bars. So does a send whose
// file no longer exists. This differs from a removal for size or for a name that is not valid,
// which is reported.
TEST(ConvertQueueTest, DroppedLinesAndVanishedSends) {
  Station s(ProgramType::KX, 1000);
  s.Queue({"", "   ", " D//PAR|X", "XYZ", "A12|abc", "A|", "Bno-bar",
           "D//nobar", "CC:\\SEND\\LOG.TXT|N", "CC:\\SEND\\GONE.TXT||J"});
  EXPECT_EQ(s.Run(), Closing(ProgramType::KX));
  EXPECT_EQ(s.QueueLines(), Lines{});
  // The queue file stays although it has no records left; it is emptied and not deleted.
  EXPECT_TRUE(s.w.tree.exists("HAULER/NOCALL.EFC"));
  EXPECT_EQ(s.w.ctx.pass.files, 0);
  EXPECT_EQ(s.w.ctx.pass.bytes, 0);
  EXPECT_EQ(s.Message(), "");
}

TEST(ConvertQueueTest, ZeroInAnySpellingIsANumberJunkIsNone) {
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
  const std::string cap = "!!2C:\\CAP\\NOCALL.CAP";
  for (const auto& c : cases) {
    Station s(ProgramType::KX);
    const std::string record = std::string("A7|") + c.size;
    s.Queue({record});
    const Lines lines = s.Run();
    const Lines block = {cap, "R 7", kPop, cap, "!!2"};
    // The size is compared first because a dropped record leaves only the four closing lines; an
    // iterator five places on would lie past the end.
    const bool hasBlock =
        lines.size() >= block.size() &&
        Lines(lines.begin(), lines.begin() + block.size()) == block;
    EXPECT_EQ(hasBlock, c.number) << c.size;
    EXPECT_EQ(s.QueueLines(), c.number ? Lines{record} : Lines{}) << c.size;
    EXPECT_EQ(s.w.ctx.pass.files, c.number ? 1 : 0) << c.size;
  }
}

// The name ends up in a DOS command line, so a blank, wildcard, semicolon, slash, control
// character, a bare ".." or no name at all takes the record out of the queue. A message says so,
// even though the size of 0 is within any limit.
TEST(ConvertQueueTest, NamesThatCannotStandInADosCommandAreRemoved) {
  for (const char* record :
       {"B\\FILES\\A B.ZIP|0", "B\\FILES\\*.*|0", "B\\FILES\\|0",
        "B\\FILES\\A;DEL.ZIP|0", "BFILES/A.ZIP|0", "B\\FILES\\..|0",
        "B\\FILES\\A\x07.ZIP|0", "B|0"}) {
    Station s(ProgramType::KX);
    s.Queue({record});
    EXPECT_EQ(s.Run(), Closing(ProgramType::KX)) << record;
    EXPECT_EQ(s.QueueLines(), Lines{}) << record;
    EXPECT_NE(s.Message().find("niet geldig"), std::string::npos) << record;
    EXPECT_EQ(s.w.ctx.pass.files, 0) << record;
  }
  // A send whose local path holds a wildcard: no search, no lines.
  for (const char* record : {"CC:\\SEND\\*.TXT||J", "CC:\\SEND\\LOG?.TXT||J",
                             "CC:\\SEND\\||J", "CC:\\SEND\\LOG.TXT;X||J"}) {
    Station s(ProgramType::KX);
    s.Queue({record});
    EXPECT_EQ(s.Run(), Closing(ProgramType::KX)) << record;
    EXPECT_EQ(s.QueueLines(), Lines{}) << record;
    EXPECT_NE(s.Message().find("niet geldig"), std::string::npos) << record;
    // Rejecting the record must not touch the file, although the flag "J" asks for its deletion
    // after sending.
    EXPECT_TRUE(s.w.tree.exists("SEND/LOG.TXT"));
  }
}

// The running total decides in queue order: BIG makes 900, A7 would make 1100 and waits, SMALL
// makes 950, HUGE alone is over the limit and is removed, the send of 50 makes exactly 1000 and
// may, and LATE would make 1010 and waits. Commands pass at any point. The queue then holds the
// five records with blocks, followed by the two waiting ones, each group in its old order.
TEST(ConvertQueueTest, WritesBackBlocksFirstThenRecordsWithoutBlock) {
  Station s(ProgramType::KX, 1000);
  // 50 bytes and not 100, so that the send fits exactly into what BIG and SMALL leave of the
  // limit.
  s.w.tree.write("SEND/LOG.TXT", std::string(50, 'x'));
  s.Queue({"B\\FILES\\BIG.ZIP|900", "A7|200", "DCMD|C:\\X.TXT",
           "B\\FILES\\SMALL.ZIP|50", "B\\FILES\\HUGE.ZIP|5000",
           "CC:\\SEND\\LOG.TXT||N", "B\\FILES\\LATE.ZIP|10",
           "D//PAR|C:\\PAR.TXT"});
  const Lines lines = s.Run();
  EXPECT_EQ(s.QueueLines(),
            (Lines{"B\\FILES\\BIG.ZIP|900", "DCMD|C:\\X.TXT",
                   "B\\FILES\\SMALL.ZIP|50", "CC:\\SEND\\LOG.TXT||N",
                   "D//PAR|C:\\PAR.TXT", "A7|200", "B\\FILES\\LATE.ZIP|10"}));
  EXPECT_EQ(std::count(lines.begin(), lines.end(), kPop), 5);
  EXPECT_EQ(s.w.ctx.pass.files, 3);
  EXPECT_EQ(s.w.ctx.pass.bytes, 1000);
  EXPECT_EQ(s.w.ctx.pass.actions, 2);
}

// A missing queue is a normal case: nothing is counted and no queue file is created.
TEST(ConvertQueueTest, NoQueueWritesOnlyTheClosingBlock) {
  for (ProgramType t : {ProgramType::KX, ProgramType::GP, ProgramType::QZBOX}) {
    Station s(t);
    EXPECT_EQ(s.Run(), Closing(t));
    EXPECT_FALSE(s.w.tree.exists("HAULER/NOCALL.EFC"));
    EXPECT_EQ(s.w.ctx.pass.actions, 0);
  }
}

// Each list line that starts with a number becomes a read job with its number and size, appended
// after the jobs already queued. The heading and the "total" line have no number there, and 102 is
// left out because its call is the station's own PA0ME, compared without regard to case.
TEST(ConvertQueueTest, QzboxMessageListBecomesReadJobs) {
  Station s(ProgramType::QZBOX);
  StationProfile& p = s.w.ctx.profile;
  // Columns count from 1 and mark where a field may begin; leading blanks are passed over, as in "
  // 101", whose digits start at column 3.
  p.numberColumn = 1;
  p.callColumn = 8;
  p.sizeColumn = 15;
  s.Queue({"D//PAR|C:\\PAR.TXT"});
  s.w.tree.writeLines(
      "HAULER/NOCALL.LST",
      {"Msg#   From   Size", "  101  PB1ABC  1200", "  102  pa0me   300 ", "",
       "  103  PB2XYZ  77777", "total  3"});
  const std::string cap = "!!2C:\\CAP\\NOCALL.CAP";
  const Lines lines = s.Run();
  // The list is used up by the conversion, so its messages are not queued a second time by the
  // next one.
  EXPECT_FALSE(s.w.tree.exists("HAULER/NOCALL.LST"));
  EXPECT_EQ(s.QueueLines(),
            (Lines{"D//PAR|C:\\PAR.TXT", "A101|1200", "A103|77777"}));
  const Lines expected =
      Cat({{"!!2C:\\PAR.TXT", "//PAR", kPop, "!!2C:\\PAR.TXT", "!!2", cap,
            "R 101", kPop, cap, "!!2", cap, "R 103", kPop, cap, "!!2"},
           Closing(ProgramType::QZBOX)});
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(s.w.ctx.pass.bytes, 1200 + 77777);
}

TEST(ConvertQueueTest, MessageListWithoutMarkersAndWithoutQueue) {
  // Columns 1, 31 and 0: the size field is the number field.
  Station s(ProgramType::QZBOX);
  // Only "42" gives a job, with 42 as number and as size. The queue file is created for it, as
  // there was none before.
  s.w.tree.writeLines("HAULER/NOCALL.LST", {"42", "header line"});
  s.Run();
  EXPECT_EQ(s.QueueLines(), Lines{"A42|42"});
  // A KX station's list file is no concern of the conversion.
  Station k(ProgramType::KX);
  // Only a QZBOX station reads such a list. Here the same file stays where it is and produces no
  // queue.
  k.w.tree.writeLines("HAULER/NOCALL.LST", {"42"});
  k.Run();
  EXPECT_TRUE(k.w.tree.exists("HAULER/NOCALL.LST"));
  EXPECT_FALSE(k.w.tree.exists("HAULER/NOCALL.EFC"));
}

TEST(ConvertQueueTest, CatalogueRequestBlockPerProgramType) {
  const std::string stp = "!!2C:\\HAULER\\NOCALL.STP";
  const std::string lst = "!!2C:\\HAULER\\NOCALL.LST";
  // The marker is deleted by a line in the do-file and not by the conversion, so the request stays
  // open until that line has run. The check at the end of the test expects the marker to be there
  // still.
  const Lines tail = {
      "!!DIF EXIST C:\\HAULER\\NOCALL.GO! DEL C:\\HAULER\\NOCALL.GO!", stp,
      "!!2"};
  struct Case {
    ProgramType type;
    std::vector<std::string> catalogs;
    Lines block;
  };
  // A bare drive such as "C:" gets "\*.*" for KX, while GP's "CD:" and a plain directory go out
  // unchanged. Between two catalogues the save line is repeated. An empty entry still gives a
  // "//CAT " line, unlike an empty list, which leaves only the tail. For QZBOX one pair of
  // message-list lines encloses all list commands, and with no commands the pair is left out.
  const Case cases[] = {
      {ProgramType::KX,
       {"C:", "\\FILES"},
       {stp, "!!1", "//CAT C:\\*.*", "!!1DS>", "//E DS>", stp, "!!1",
        "//CAT \\FILES", "!!1DS>", "//E DS>"}},
      {ProgramType::KX, {""}, {stp, "!!1", "//CAT ", "!!1DS>", "//E DS>"}},
      {ProgramType::GP,
       {"CD:"},
       {stp, "!!1", "//CAT CD:", "!!1DS>", "//E DS>"}},
      {ProgramType::KX, {}, {}},
      {ProgramType::QZBOX,
       {"L", "LB"},
       {"!!1BBS>", lst, "L", "LB", lst, "!!2", stp, "!!1\\>", "D", "NEW",
        "!!1BBS>", "F"}},
      // A single list command is framed by the message list as well.
      {ProgramType::QZBOX,
       {"L"},
       {"!!1BBS>", lst, "L", lst, "!!2", stp, "!!1\\>", "D", "NEW", "!!1BBS>",
        "F"}},
      {ProgramType::QZBOX, {}, {stp, "!!1\\>", "D", "NEW", "!!1BBS>", "F"}},
  };
  for (const auto& c : cases) {
    Station s(c.type);
    s.w.ctx.profile.catalogs = c.catalogs;
    s.w.tree.write("HAULER/NOCALL.GO!", "");
    EXPECT_EQ(s.Run(), Cat({c.block, tail, Closing(c.type)}));
    // One request counts as one action, however many catalogues it asks for.
    EXPECT_EQ(s.w.ctx.pass.actions, 1);
    EXPECT_TRUE(s.w.tree.exists("HAULER/NOCALL.GO!"));
  }
}

TEST(ConvertQueueTest, ReverseHandOverOnlyForAKxSysop) {
  struct Case {
    ProgramType type;
    bool sysop;
    bool handOver;
  };
  const Case cases[] = {{ProgramType::KX, true, true},
                        {ProgramType::KX, false, false},
                        {ProgramType::GP, true, false},
                        {ProgramType::QZBOX, true, false}};
  for (const auto& c : cases) {
    Station s(c.type);
    // Reverse forwarding is on and has a call in all four cases, so the program type and the sysop
    // flag alone decide.
    s.w.ctx.profile.reverseOn = true;
    s.w.ctx.profile.reverseCall = "PB0REV";
    s.w.ctx.profile.sysop = c.sysop;
    Lines expected = Closing(c.type);
    // The hand-over goes in after the first closing line "!!1" and before the line that deletes
    // the do-file. It counts as an action of the pass.
    if (c.handOver)
      expected.insert(expected.begin() + 1, "//ESC DO PB0REV.KXD");
    EXPECT_EQ(s.Run(), expected);
    EXPECT_EQ(s.w.ctx.pass.actions, c.handOver ? 1 : 0);
  }
}

}  // namespace
}  // namespace hauler
