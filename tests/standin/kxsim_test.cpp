// SPDX-License-Identifier: GPL-2.0-or-later
// The stand-in's own rules: listing lines that capture processing can read,
// the timetable lines, and how a do-file's waits, watches, DOS lines and a
// dropped link end a session.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "standin/remote.h"
#include "standin/schedule.h"
#include "standin/terminal.h"
#include "support/temp_tree.h"

namespace kxsim {
namespace {

std::string Cols(const std::string& l, std::initializer_list<int> cols) {
  std::string out;
  for (int c : cols) out += c <= static_cast<int>(l.size()) ? l[c - 1] : '?';
  return out;
}
bool Digits(const std::string& s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

// The column samples that make capture processing take a line as a file
// entry, for every layout; directories show "Dir" where it looks.
TEST(ListingEntry, MatchesTheColumnsCaptureProcessingReads) {
  for (const char* name : {"A.TXT", "LONGNAME.ZIP", "X"}) {
    std::string a = ListingEntry('A', name, 123456, false);
    EXPECT_TRUE(Digits(Cols(a, {23, 27, 29, 33, 39}))) << a;
    EXPECT_EQ(Cols(a, {25, 28, 34, 37}), "//::") << a;
    EXPECT_GT(a.size(), 38u);
    EXPECT_NE(a.substr(13, 3), "Dir");
    std::string b = ListingEntry('B', name, 7, false);
    EXPECT_TRUE(Digits(Cols(b, {22, 26, 28, 32, 38}))) << b;
    EXPECT_EQ(Cols(b, {24, 27, 33, 36}), "//::") << b;
    EXPECT_EQ(b.size(), 38u);
    std::string c = ListingEntry('C', name, 99, false);
    EXPECT_TRUE(Digits(Cols(c, {25, 27, 28, 30}))) << c;
    EXPECT_EQ(Cols(c, {26, 29}), "--") << c;
    EXPECT_GT(c.size(), 28u);
    EXPECT_EQ(c.substr(0, c.find(' ')), name);  // the entry path's file name
  }
  EXPECT_EQ(ListingEntry('A', "FILES", 0, true).substr(13, 3), "Dir");
  EXPECT_EQ(ListingEntry('B', "FILES", 0, true).substr(12, 3), "Dir");
}

TEST(ParseSchedule, TakesTimedLinesOnly) {
  std::vector<AtLine> a = ParseSchedule(
      {"00:55:*!!C:\\HAULER\\HAULER.EXE C", "#\xff comment", "13:00:KX1.KXD",
       "24:00:BAD.KXD", "7:30:*!!X", "", "23:59:"});
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[0].minute, 55);
  EXPECT_EQ(a[0].action, "*!!C:\\HAULER\\HAULER.EXE C");
  EXPECT_EQ(a[1].minute, 13 * 60);
  EXPECT_EQ(a[1].action, "KX1.KXD");
}

// A link whose answers are scripted: each line sent takes the next one.
class ScriptedLink : public Link {
 public:
  std::deque<std::string> answers;
  std::vector<std::string> sent;
  int dropAfter = 0;
  Answer Next(const std::string& what) {
    sent.push_back(what);
    Answer a;
    if (!answers.empty()) {
      a.text = answers.front();
      answers.pop_front();
    }
    return a;
  }
  Answer Connect(const std::string& call, const std::string&) override {
    return Next("connect " + call);
  }
  Answer Line(const std::string& t) override { return Next(t); }
  Answer SendFile(const std::string& b) override { return Next("file " + b); }
  Answer SendText(const std::string& b) override { return Next("text " + b); }
  bool AfterLine(int n) override { return n != dropAfter; }
};

class Session : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.write("UP/A.TXT", "abc");
    fs_ = std::make_unique<hauler::DosFs>(
        std::map<char, std::string>{{'C', root_}});
    env_.kxDir = "C:\\";
    env_.remDir = "C:\\";
    env_.haulerDir = "C:\\";
  }
  int Run(const std::vector<std::string>& lines) {
    out_.str("");
    return RunDoFile(*fs_, env_, link_, lines, out_);
  }
  bool Exists(const std::string& rel) { return tree_.exists(rel); }
  hauler::testing::TempTree tree_;
  std::string root_ = tree_.root().string();
  std::unique_ptr<hauler::DosFs> fs_;
  TerminalEnv env_;
  ScriptedLink link_;
  std::ostringstream out_;
};

// The upload block's waits: met by the current answer or by the answer to
// the next line; the local file is deleted after the remote confirmed.
TEST_F(Session, WaitsAreMetNowOrByTheNextAnswer) {
  link_.answers = {"hello\r\nR>\r\n", "OK\r\n", "BIN-RX OK\r\nR>\r\n",
                   "CMD>\r\nR>\r\n", "bye\r\n"};
  EXPECT_EQ(Run({"!ME", "R", "", "!!1R>", "//WP A.TXT", "!!1OK",
                 "!!SC:\\UP\\A.TXT", "!!1BIN-RX", "!!DDEL C:\\UP\\A.TXT",
                 "!!1CMD>", "//E CMD>", "!!1", "//D"}),
            kRanToEnd)
      << out_.str();
  EXPECT_FALSE(Exists("UP/A.TXT"));
  EXPECT_EQ(link_.sent[2], "file abc");
}

// A wait that the next answer does not meet stops the session before any
// later DOS line runs.
TEST_F(Session, AWaitNeverMetStopsBeforeTheDelete) {
  link_.answers = {"R>\r\n", "OK\r\n", "Disk full\r\nR>\r\n"};
  EXPECT_EQ(Run({"!ME", "R", "", "!!2", "//WP A.TXT", "!!1OK",
                 "!!SC:\\UP\\A.TXT", "!!1BIN-RX", "!!DDEL C:\\UP\\A.TXT"}),
            kStoppedAtWait);
  EXPECT_TRUE(Exists("UP/A.TXT"));
  EXPECT_NE(out_.str().find("stopped at the wait for \"BIN-RX\" in line 8"),
            std::string::npos)
      << out_.str();
}

// A watched text in the answer skips the rest of the block up to its
// queue-pop line, which still runs (here: a program that does not exist,
// so the DOS line fails and says so).
TEST_F(Session, AWatchSkipsToTheQueuePopLine) {
  link_.answers = {"R>\r\n", "No files\r\nR>\r\n", "bye\r\n"};
  EXPECT_EQ(Run({"!ME", "R", "", "!!1//CAT of", "!!MNo files", "//CAT X.ZIP",
                 "!!1CHK>", "//E CHK>", "!!DDEL C:\\UP\\A.TXT",
                 "!!DC:\\NONE.EXE EFC R", "//D"}),
            kDosFailed);
  EXPECT_TRUE(Exists("UP/A.TXT"));
  EXPECT_EQ(link_.sent.size(), 3u);  // connect, //CAT, //D
  EXPECT_NE(out_.str().find("Bad command or file name: C:\\NONE.EXE"),
            std::string::npos);
}

TEST_F(Session, ADroppedLinkEndsTheSessionThere) {
  link_.answers = {"R>\r\n", "OK\r\n"};
  link_.dropAfter = 5;
  EXPECT_EQ(Run({"!ME", "R", "", "!!2", "//WP A.TXT", "!!1OK",
                 "!!DDEL C:\\UP\\A.TXT"}),
            kLinkLost);
  EXPECT_TRUE(Exists("UP/A.TXT"));
  EXPECT_NE(out_.str().find("link lost after line 5"), std::string::npos);
}

// COPY, IF EXIST and DEL as the download and closing blocks use them.
TEST_F(Session, DosLines) {
  std::ostringstream out;
  EXPECT_TRUE(RunDosCommand(*fs_, env_, "COPY C:\\UP\\A.TXT C:\\B.TXT", out));
  EXPECT_TRUE(Exists("B.TXT"));
  EXPECT_TRUE(
      RunDosCommand(*fs_, env_, "IF EXIST C:\\B.TXT DEL C:\\B.TXT", out));
  EXPECT_FALSE(Exists("B.TXT"));
  EXPECT_TRUE(
      RunDosCommand(*fs_, env_, "IF EXIST C:\\B.TXT DEL C:\\B.TXT", out));
  EXPECT_FALSE(RunDosCommand(*fs_, env_, "DEL C:\\B.TXT", out));
  EXPECT_FALSE(RunDosCommand(*fs_, env_, "COPY C:\\NONE C:\\B.TXT", out));
}

}  // namespace
}  // namespace kxsim
