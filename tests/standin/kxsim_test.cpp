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
  std::vector<Delivery> files;  // come with the answer to line filesWith
  std::size_t filesWith = 1;
  int dropAfter = 0;
  Answer Next(const std::string& what) {
    sent.push_back(what);
    Answer a;
    if (!answers.empty()) {
      a.text = answers.front();
      answers.pop_front();
    }
    if (sent.size() == filesWith + 1) a.files = files;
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
    tree_.mkdir("KX");
    tree_.mkdir("REM");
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

// What a remote sends reaches the transcript with its control characters
// made visible: no escape sequence reaches the terminal it is read on.
TEST_F(Session, RemoteTextHasItsControlCharactersMadeVisible) {
  link_.answers = {"\x1b]0;owned\x07R>\r\n",
                   std::string("a\x1b[2J\0b\x7f\r\n", 10)};
  link_.files = {{"\x1b[31mX", "x"}};
  Run({"!ME", "R", "", "!!1", "//E x", "!!1never"});
  std::string t = out_.str();
  EXPECT_EQ(t.find('\x1b'), std::string::npos);
  EXPECT_EQ(t.find('\x07'), std::string::npos);
  EXPECT_EQ(t.find('\0'), std::string::npos);
  EXPECT_NE(t.find("< ^[]0;owned^GR>"), std::string::npos) << t;
  EXPECT_NE(t.find("< a^[[2J^@b^?"), std::string::npos) << t;
  EXPECT_NE(t.find("^[[31mX"), std::string::npos) << t;
}

// A received file whose name is no valid DOS name (a NUL, a line end, a
// path) is refused and reported, never stored under another name; the
// session's code says a file was not stored.
TEST_F(Session, AReceivedFileWithABadNameIsRefusedAndReported) {
  env_.remDir = "C:\\REM\\";
  for (const std::string& name : std::vector<std::string>{
           std::string("A.TXT\0B", 7), "A.TXT\r\nB", "..\\A.TXT", "A/B", ""}) {
    link_ = ScriptedLink{};
    link_.answers = {"R>\r\n", "BIN-TX OK\r\nR>\r\n"};
    link_.files = {{name, "payload"}};
    EXPECT_EQ(Run({"!ME", "R", "", "!!1R>", "//RP X", "!!1BIN-TX"}),
              kNothingToRun)
        << out_.str();
    EXPECT_NE(out_.str().find("! received file refused"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_empty(tree_.host("REM"))) << name;
    EXPECT_FALSE(Exists("A.TXT"));
  }
  // A name that leads out of REMDIR through a link there is refused too.
  std::filesystem::create_symlink(tree_.host("UP/A.TXT"),
                                  tree_.host("REM/L.TXT"));
  link_ = ScriptedLink{};
  link_.answers = {"R>\r\n", "BIN-TX OK\r\nR>\r\n"};
  link_.files = {{"L.TXT", "payload"}};
  EXPECT_EQ(Run({"!ME", "R", "", "!!1R>", "//RP X", "!!1BIN-TX"}),
            kNothingToRun)
      << out_.str();
  EXPECT_EQ(tree_.read("UP/A.TXT"), "abc");
  link_.files = {{"GOOD.TXT", "payload"}};
  link_.answers = {"R>\r\n", "BIN-TX OK\r\nR>\r\n"};
  link_.sent.clear();
  EXPECT_EQ(Run({"!ME", "R", "", "!!1R>", "//RP X", "!!1BIN-TX"}), kRanToEnd);
  EXPECT_EQ(tree_.read("REM/GOOD.TXT"), "payload");
}

// The terminal works in KXDIR: a command's reply file (a capture) without
// a directory lands there, not in kxsim's own working directory.
TEST_F(Session, AReplyFileWithoutADirectoryLandsInKxdir) {
  env_.kxDir = "C:\\KX\\";
  link_.answers = {"R>\r\n", "TXDELAY 25\r\nR>\r\n"};
  std::string name = "KXSIMREP.TXT";
  EXPECT_EQ(Run({"!ME", "R", "", "!!2" + name, "//PAR", "!!2",
                 "!!DCOPY " + name + " \\COPY.TXT"}),
            kRanToEnd)
      << out_.str();
  EXPECT_NE(tree_.read("KX/" + name).find("TXDELAY 25"), std::string::npos);
  EXPECT_TRUE(Exists("COPY.TXT"));
  EXPECT_FALSE(std::filesystem::exists(name));
  EXPECT_EQ(env_.Local("C:X.TXT"), "C:\\KX\\X.TXT");
  EXPECT_EQ(env_.Local("D:X.TXT"), "D:\\X.TXT");
  EXPECT_EQ(env_.Local("C:\\X.TXT"), "C:\\X.TXT");
}

// A file larger than the link carries is not sent, and the session says
// so.
TEST_F(Session, AFileOverTheLinksLimitIsNotSent) {
  tree_.write("UP/BIG.ZIP", std::string(kMaxFileBytes + 1, 'b'));
  link_.answers = {"R>\r\n", "OK\r\n"};
  EXPECT_EQ(Run({"!ME", "R", "", "!!1R>", "//WP BIG.ZIP", "!!1OK",
                 "!!SC:\\UP\\BIG.ZIP"}),
            kNothingToRun)
      << out_.str();
  EXPECT_EQ(link_.sent.size(), 2u);  // connect, //WP
  EXPECT_NE(out_.str().find("! file larger than 1048576 bytes"),
            std::string::npos);
}

// The call line must be a station name: nothing else is connected to.
TEST_F(Session, ACallLineThatIsNoStationNameConnectsNowhere) {
  for (const std::string call : {"..", "..\\OTHER", "KX1/..", "TOOLONGCALL"}) {
    link_.sent.clear();
    EXPECT_EQ(Run({"!ME", call, "", "//CAT *.*"}), kLinkLost) << call;
    EXPECT_TRUE(link_.sent.empty()) << call;
    EXPECT_NE(out_.str().find("not a station name"), std::string::npos);
  }
}

// What the world could not do ends the session with code 4 and a "!"
// line: a mailbox without its folder stored nothing (before: exit 0).
TEST_F(Session, AMessageTheMailboxCannotStoreIsNoSuccess) {
  tree_.write("world/QZ1.INI", "type = QZBOX\nprompt = QZ>\n");
  tree_.mkdir("world/QZ1");
  tree_.write("UP/M.TXT", "text\r\n");
  InProcessLink link(*fs_, tree_.host("world"), "C:\\");
  out_.str("");
  EXPECT_EQ(RunDoFile(*fs_, env_, link,
                      {"!ME", "QZ1", "", "!!1QZ>", "SP PD0ABC", "Titel",
                       "!!?C:\\UP\\M.TXT \\Z\\r", "!!1QZ>", "B"},
                      out_),
            kNothingToRun)
      << out_.str();
  EXPECT_NE(out_.str().find("! no mailbox folder"), std::string::npos)
      << out_.str();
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
