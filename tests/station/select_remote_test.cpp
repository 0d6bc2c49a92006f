// SPDX-License-Identifier: GPL-2.0-or-later
// Remote file selection: answers by key and mouse, Esc, showAll, the
// unattended AutoSelect, the rewritten DirList and the queued downloads.
#include "catalogue/select_remote.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/dirlist.h"
#include "support/fixture.h"
#include "ui/headless.h"

namespace hauler {
namespace {

using testing::TestWorld;

// The fixture takes its input as one text with a token to a line: a quote and a character for a
// typed key, a name such as Enter or Esc, or a click with column and row.
std::string Script(const std::vector<std::string>& tokens) {
  std::string s;
  for (const auto& t : tokens) s += t + "\n";
  return s;
}

// New entry number n: \FILES\Fn.ZIP of n*100 bytes.
std::string Entry(int n, char mark = ' ') {
  // The first character is the entry's state, blank for new and '+' for seen. The rest does not
  // depend on it, so Entry(n, '+') is exactly what Entry(n) must look like in the DirList after it
  // was offered.
  return std::string(1, mark) + "\\FILES\\F" + std::to_string(n) + ".ZIP   " +
         std::to_string(n * 100) + " 05-03-26 12:00";
}
std::string Record(int n) {
  // The queue line expected for Entry(n): for 3 it is "B\FILES\F3.ZIP|300", the path without its
  // mark and the size without the date.
  return "B\\FILES\\F" + std::to_string(n) + ".ZIP|" + std::to_string(n * 100);
}

struct SelectWorld : TestWorld {
  explicit SelectWorld(const std::vector<std::string>& keys = {})
      : TestWorld(Script(keys)) {
    // The call names the files used below, NOCALL.DIR for the list and NOCALL.EFC for the queue;
    // changing it here alone would cut the helpers off from the code they test.
    ctx.profile.call = "NOCALL";
    ctx.profile.programType = ProgramType::KX;
    interactive();
  }
  void List(const std::vector<std::string>& lines) {
    tree.writeLines("HAULER/NOCALL.DIR", lines);
  }
  std::vector<std::string> dirList() const {
    return lines("HAULER/NOCALL.DIR");
  }
  std::vector<std::string> queue() const { return lines("HAULER/NOCALL.EFC"); }
};

// The answer decides only about the queue. The skipped second entry gets its '+' just like the two
// selected ones.
TEST(SelectRemoteTest, SVSQueuesTheFirstAndTheThird) {
  SelectWorld w({"\"S", "\"V", "\"S"});
  w.List({Entry(1), Entry(2), Entry(3)});
  SelectRemoteFiles(w.ctx, false);
  EXPECT_EQ(w.queue(), (std::vector<std::string>{Record(1), Record(3)}));
  EXPECT_EQ(w.dirList(), (std::vector<std::string>{Entry(1, '+'), Entry(2, '+'),
                                                   Entry(3, '+')}));
  EXPECT_FALSE(w.tree.exists("HAULER/NOCALL.$$$"));
  // CheckNewEntries sets newFiles from the rewritten list, and with no blank mark left it must be
  // false.
  CheckNewEntries(w.ctx);
  EXPECT_FALSE(w.ctx.newFiles);
}

// A click has the column first and then the row. SELECT covers columns 21 to 26 of row 20 and
// VOLGENDE 40 to 47, both ends included; columns 27 and 48 and row 19 are just outside. Input that
// is no answer is passed over and the same entry waits for the next key, so those cases end with a
// real answer.
TEST(SelectRemoteTest, AnswersByKeyAndMouse) {
  struct Case {
    std::vector<std::string> keys;
    bool queued;
  } cases[] = {
      {{"\"s"}, true},
      {{"Enter"}, true},
      {{"click 21 20"}, true},
      {{"click 26 20"}, true},
      {{"rclick 23 20"}, true},
      {{"\"v"}, false},
      {{"Space"}, false},
      {{"click 40 20"}, false},
      {{"click 47 20"}, false},
      {{"\"x", "F1", "\"S"}, true},
      // Del reads as character 0 and scan code 'S': no answer.
      {{"Del", "\"V"}, false},
      {{"click 27 20", "click 21 19", "click 48 20", "\"V"}, false},
  };
  for (const auto& c : cases) {
    SelectWorld w(c.keys);
    w.List({Entry(1)});
    SelectRemoteFiles(w.ctx, false);
    EXPECT_EQ(w.queue(), c.queued ? std::vector<std::string>{Record(1)}
                                  : std::vector<std::string>{})
        << c.keys.front();
    EXPECT_EQ(w.dirList(), std::vector<std::string>{Entry(1, '+')});
  }
}

TEST(SelectRemoteTest, SeenEntriesOnlyWithShowAll) {
  const std::vector<std::string> list = {Entry(1, '+'), Entry(2),
                                         Entry(3, '+')};
  {
    // One key is enough, since only entry 2 is offered. A question about a seen entry would run
    // out of input and throw InputExhausted.
    SelectWorld w({"\"S"});
    w.List(list);
    SelectRemoteFiles(w.ctx, false);
    EXPECT_EQ(w.queue(), std::vector<std::string>{Record(2)});
    EXPECT_EQ(w.dirList(), (std::vector<std::string>{
                               Entry(1, '+'), Entry(2, '+'), Entry(3, '+')}));
  }
  {
    // With showAll the seen entries are offered too, so three answers are needed. New records go
    // after what the queue already holds, and a duplicate is not filtered out.
    SelectWorld w({"\"S", "\"V", "\"S"});
    w.tree.writeLines("HAULER/NOCALL.EFC", {Record(1)});
    w.List(list);
    SelectRemoteFiles(w.ctx, true);
    // A seen entry is queued again.
    EXPECT_EQ(w.queue(),
              (std::vector<std::string>{Record(1), Record(1), Record(3)}));
  }
}

// The entry on which Esc is pressed counts as seen but is not queued. Those after it keep their
// blank mark, so they are offered again next time and newFiles stays true.
TEST(SelectRemoteTest, EscOnTheSecondOfFive) {
  SelectWorld w({"\"S", "Esc"});
  w.List({Entry(1), Entry(2), Entry(3), Entry(4), Entry(5)});
  SelectRemoteFiles(w.ctx, false);
  EXPECT_EQ(w.queue(), std::vector<std::string>{Record(1)});
  EXPECT_EQ(w.dirList(),
            (std::vector<std::string>{Entry(1, '+'), Entry(2, '+'), Entry(3),
                                      Entry(4), Entry(5)}));
  CheckNewEntries(w.ctx);
  EXPECT_TRUE(w.ctx.newFiles);

  // The list area (columns 2 to 78 from row 6): the first entry repainted
  // yellow, the second as offered, the rest listed after the Esc.
  const Screen& s = w.con.screen;
  for (int n = 1; n <= 5; ++n)
    EXPECT_EQ(s.Text(5 + n, 2, 78).substr(0, Entry(n).size() - 1),
              Entry(n).substr(1))
        << n;
  // At takes the column first and then the row, whereas Text takes the row and then a range of
  // columns. The attribute has the background in its high digit and the foreground in its low one:
  // 1E is yellow on blue, 1B light cyan on blue.
  EXPECT_EQ(s.At(2, 6).attr, 0x1E);
  EXPECT_EQ(s.At(2, 7).attr, 0x1B);
  EXPECT_EQ(s.Text(11, 2, 78), std::string(77, ' '));
}

// The world has no keys, so any question would throw. The unchanged screen version shows that
// nothing was painted either. Entry 2, already seen, is not queued again.
TEST(SelectRemoteTest, UnattendedAutoSelectQueuesEverythingNewSilently) {
  SelectWorld w;
  w.unattended();
  w.ctx.profile.autoSelect = true;
  w.List({Entry(1), Entry(2, '+'), Entry(3)});
  auto before = w.con.screen.version();
  SelectRemoteFiles(w.ctx, false);
  EXPECT_EQ(w.con.screen.version(), before);
  EXPECT_EQ(w.queue(), (std::vector<std::string>{Record(1), Record(3)}));
  EXPECT_EQ(w.dirList(), (std::vector<std::string>{Entry(1, '+'), Entry(2, '+'),
                                                   Entry(3, '+')}));
}

// V and Space pass an entry over in the other tests; with AutoSelect on, both entries are queued
// all the same.
TEST(SelectRemoteTest, InteractiveAutoSelectQueuesWhateverTheAnswer) {
  SelectWorld w({"\"V", "Space"});
  w.ctx.profile.autoSelect = true;
  w.List({Entry(1), Entry(2)});
  SelectRemoteFiles(w.ctx, false);
  EXPECT_EQ(w.queue(), (std::vector<std::string>{Record(1), Record(2)}));
}

// Both cases end before the first paint and create no file. For the GP station the entry also
// keeps its blank mark, so it has not been used up as seen.
TEST(SelectRemoteTest, GpStationOrNoListDoesNothing) {
  {
    SelectWorld w({"\"S"});
    w.ctx.profile.programType = ProgramType::GP;
    w.List({Entry(1)});
    auto before = w.con.screen.version();
    SelectRemoteFiles(w.ctx, false);
    EXPECT_EQ(w.con.screen.version(), before);
    EXPECT_EQ(w.dirList(), std::vector<std::string>{Entry(1)});
    EXPECT_FALSE(w.tree.exists("HAULER/NOCALL.EFC"));
  }
  {
    SelectWorld w({"\"S"});
    auto before = w.con.screen.version();
    SelectRemoteFiles(w.ctx, false);
    EXPECT_EQ(w.con.screen.version(), before);
    EXPECT_FALSE(w.tree.exists("HAULER/NOCALL.EFC"));
    EXPECT_FALSE(w.tree.exists("HAULER/NOCALL.DIR"));
  }
}

// The size is the word after the name and becomes 0 unless it is a usable number: nothing there, a
// date in its place and a negative value all give 0. The entry is queued nevertheless, and a path
// with a drive letter follows the B unchanged.
TEST(SelectRemoteTest, QzboxLikeKxAndSizesOfAnyListing) {
  SelectWorld w({"\"S", "\"S", "\"S"});
  w.ctx.profile.programType = ProgramType::QZBOX;
  w.List({" \\FILES\\NOSIZE.TXT", " \\FILES\\DATED.TXT 05-03-26",
          " C:\\UP\\NEG.TXT -5 x"});
  SelectRemoteFiles(w.ctx, false);
  EXPECT_EQ(w.queue(), (std::vector<std::string>{"B\\FILES\\NOSIZE.TXT|0",
                                                 "B\\FILES\\DATED.TXT|0",
                                                 "BC:\\UP\\NEG.TXT|0"}));
}

TEST(SelectRemoteTest, FrameAnswerBarAndStatusLine) {
  SelectWorld w({"\"V"});
  w.List({Entry(1)});
  SelectRemoteFiles(w.ctx, false);
  const Screen& s = w.con.screen;
  EXPECT_NE(s.RowText(5).find(" SELECT from NOCALL "), std::string::npos);
  EXPECT_EQ(s.Text(20, 21, 26), "SELECT");
  EXPECT_EQ(s.Text(20, 40, 47), "VOLGENDE");
  EXPECT_EQ(s.Text(20, 2, 78).size(), 77u);
  // The key letter S is yellow on red and the rest white on red; columns 2 and 78 are checked as
  // well because the bar has to fill the whole width inside the frame.
  EXPECT_EQ(s.At(21, 20).attr, 0x4E);  // yellow initial on red
  EXPECT_EQ(s.At(22, 20).attr, 0x4F);
  EXPECT_EQ(s.At(2, 20).attr, 0x4F);
  EXPECT_EQ(s.At(78, 20).attr, 0x4F);
  EXPECT_NE(s.RowText(25).find(
                "Selecteer met S of <ENTER> Ga verder met V of <SPATIE>"),
            std::string::npos);
  EXPECT_FALSE(w.con.PointerVisible());
}

TEST(SelectRemoteTest, ListAreaScrollsAndHighlightsTheAnsweredRow) {
  // Parentheses are needed here: they make 15 copies of the key, one for each entry.
  std::vector<std::string> keys(15, "\"S");
  SelectWorld w(keys);
  std::vector<std::string> list;
  for (int n = 1; n <= 15; ++n) list.push_back(Entry(n));
  w.List(list);
  SelectRemoteFiles(w.ctx, false);
  const Screen& s = w.con.screen;
  // 13 rows, the last one kept free: entries 4 to 15 on rows 6 to 17.
  EXPECT_EQ(s.Text(6, 2, 30), Entry(4).substr(1, 29));
  // The area runs from row 6 to 18 and row 18 stays blank, which leaves 12 rows for text. Of 15
  // entries the first 3 have scrolled off, so entry 15 is on row 17, in yellow once it is
  // answered.
  EXPECT_EQ(s.Text(17, 2, 30), Entry(15).substr(1, 29));
  EXPECT_EQ(s.At(2, 17).attr, 0x1E);
  EXPECT_EQ(s.Text(18, 2, 78), std::string(77, ' '));
  EXPECT_EQ(w.queue().size(), 15u);
}

// The first entry was selected before the input ran out, yet it has neither a '+' nor a queue
// record. Answers are thus written to the two files only after the questions have ended, and an
// exception in between changes neither.
TEST(SelectRemoteTest, KeysRunningOutLeaveListAndQueueAsTheyWere) {
  SelectWorld w({"\"S"});
  w.List({Entry(1), Entry(2)});
  EXPECT_THROW(SelectRemoteFiles(w.ctx, false), InputExhausted);
  EXPECT_EQ(w.dirList(), (std::vector<std::string>{Entry(1), Entry(2)}));
  EXPECT_EQ(w.tree.read("HAULER/NOCALL.EFC"), "");
}

}  // namespace
}  // namespace hauler
