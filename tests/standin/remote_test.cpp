// SPDX-License-Identifier: GPL-2.0-or-later
// The remote stations take no orders from outside: a call is a station
// name or refused, a path from a line never leads out of the station's
// store, a mailbox refuses what it cannot number or keep and says so.
#include "standin/remote.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "standin/terminal.h"
#include "support/temp_tree.h"

namespace kxsim {
namespace {

class World : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.mkdir("HAULER");
    tree_.write("world/KX1/FILES/A.TXT", "inside");
    tree_.write("world/OTHER/SECRET.TXT", "another station's");
    tree_.write("world/OTHER.INI", "type = KX\n");
    tree_.write("outside/PASSWD", "the host's");
    tree_.mkdir("world/KX1/INCOMING");
    tree_.mkdir("world/QZ1.MAI");
    tree_.mkdir("world/QZ1/FILES");
    tree_.write("world/QZ1.INI", "type = QZBOX\n");
  }
  std::unique_ptr<Remote> Station(const std::string& call,
                                  const std::string& ini = "") {
    if (!ini.empty()) tree_.write("world/" + call + ".INI", ini);
    return std::make_unique<Remote>(
        fs_, world_, LoadStationSettings(fs_, world_, "C:\\HAULER\\", call));
  }
  // Writes a message through the mailbox's send commands.
  Answer Post(Remote& r, const std::string& text) {
    r.Line("SP PD0ABC");
    r.Line("Titel");
    return r.SendText(text);
  }
  void Link(const std::string& rel, const std::string& to) {
    std::filesystem::create_symlink(tree_.host(to), tree_.host(rel));
  }
  hauler::testing::TempTree tree_;
  hauler::DosFs fs_{{{'C', tree_.root().string()}}};
  std::string world_ = tree_.host("world");
};

// A call from outside that is no station name (a DOS file name's base)
// is refused: no settings, no store, no listing of the world.
TEST_F(World, ACallThatIsNoStationNameIsRefused) {
  InProcessLink link(fs_, world_, "C:\\HAULER\\");
  for (const std::string& call : std::vector<std::string>{
           "..", "", ".", "../OTHER", "KX1/..", "KX1\\..\\OTHER", "A B",
           std::string("KX1\0X", 5), "KX1\r\n", "TOOLONGCALL", "KX1.MAI",
           "*"}) {
    Answer a = link.Connect(call, "PA3XYZ");
    EXPECT_TRUE(a.hangup) << call;
    EXPECT_NE(a.text.find("REFUSED"), std::string::npos) << call;
    EXPECT_THROW(link.Line("//CAT *.*"), LinkLost) << call;
  }
  // An own call with a line end would write lines into message headers.
  EXPECT_TRUE(link.Connect("QZ1", "PA3XYZ\r\nStatus: R").hangup);
  Answer ok = link.Connect("kx1", "PA3XYZ");
  EXPECT_FALSE(ok.hangup);
  EXPECT_NE(ok.text.find("CONNECTED to KX1"), std::string::npos);
}

// Every path of a line stays inside the store; ".." is no name, and a
// link in the store that points out of it leads nowhere.
TEST_F(World, APathFromALineNeverLeavesTheStore) {
  Link("world/KX1/OUT", "outside");
  Link("world/KX1/FILES/PW.TXT", "outside/PASSWD");
  auto r = Station("KX1", "layout = C\n");
  for (const std::string rp :
       {"..\\OTHER\\SECRET.TXT X.TXT", "\\..\\..\\outside\\PASSWD X.TXT",
        "OUT\\PASSWD X.TXT", "FILES\\PW.TXT X.TXT", "C:..\\OTHER.INI X.TXT",
        "FILES\\A.TXT ..\\X.TXT"}) {
    Answer a = r->Line("//RP " + rp);
    EXPECT_TRUE(a.files.empty()) << rp;
    EXPECT_NE(a.text.find("Fout"), std::string::npos) << rp;
  }
  EXPECT_EQ(r->Line("//RP FILES\\A.TXT A.TXT").files.size(), 1u);
  for (const std::string cat : {"..\\*.*", "OUT\\*.*", "OUT\\PASSWD",
                                "..\\OTHER\\*.*", "FILES\\PW.TXT"}) {
    Answer a = r->Line("//CAT " + cat);
    EXPECT_NE(a.text.find("No files"), std::string::npos) << cat << a.text;
  }
  for (const std::string wp : {"..\\..\\outside\\NEW.TXT", "OUT\\NEW.TXT",
                               "..\\OTHER\\NEW.TXT", "FILES\\PW.TXT"}) {
    EXPECT_NE(r->Line("//WP " + wp).text.find("Fout"), std::string::npos) << wp;
    r->SendFile("hostile");
  }
  EXPECT_EQ(tree_.read("outside/PASSWD"), "the host's");
  EXPECT_FALSE(tree_.exists("outside/NEW.TXT"));
  EXPECT_FALSE(tree_.exists("world/OTHER/NEW.TXT"));
  // The file area's listing of the whole store follows no link out.
  auto q = Station("QZ1");
  Link("world/QZ1/FILES/OUT", "outside");
  Link("world/QZ1/FILES/LOOP", "world/QZ1");  // inside, but a loop
  tree_.write("world/QZ1/FILES/B.TXT", "b");
  q->Line("D");
  std::string all = q->Line("NEW").text;
  EXPECT_EQ(all.find("PASSWD"), std::string::npos) << all;
  EXPECT_NE(all.find("C:\\FILES:\r\nB.TXT"), std::string::npos) << all;
}

// A name with a NUL or a line end is refused as the target of a write
// order: before, the file was acknowledged and stored under the name cut
// at the NUL, or with the control characters in it.
TEST_F(World, AWriteOrderForANameThatIsNoDosNameIsRefused) {
  auto r = Station("KX1");
  for (const std::string& name : std::vector<std::string>{
           std::string("INCOMING\\A.TXT\0X", 16), "INCOMING\\A.TXT\r\nX",
           "INCOMING\\A\x1b.TXT", "INCOMING\\", "\\"}) {
    Answer a = r->Line("//WP " + name);
    EXPECT_NE(a.text.find("Fout"), std::string::npos) << name;
    EXPECT_NE(r->SendFile("data").text.find("Fout: geen schrijfopdracht"),
              std::string::npos);
  }
  EXPECT_TRUE(std::filesystem::is_empty(tree_.host("world/KX1/INCOMING")));
  r->Line("//WP INCOMING\\A.TXT");
  EXPECT_NE(r->SendFile("data").text.find("BIN-RX OK"), std::string::npos);
  EXPECT_EQ(tree_.read("world/KX1/INCOMING/A.TXT"), "data");
}

// No file larger than any link carries is sent or taken.
TEST_F(World, AFileOverTheLinksLimitIsRefused) {
  tree_.write("world/KX1/FILES/BIG.ZIP", std::string(kMaxFileBytes + 1, 'b'));
  auto r = Station("KX1");
  Answer a = r->Line("//RP FILES\\BIG.ZIP BIG.ZIP");
  EXPECT_TRUE(a.files.empty());
  EXPECT_NE(a.text.find("Fout: bestand te groot"), std::string::npos);
  r->Line("//WP INCOMING\\BIG.ZIP");
  r->SendFile(std::string(kMaxFileBytes + 1, 'b'));
  EXPECT_FALSE(tree_.exists("world/KX1/INCOMING/BIG.ZIP"));
}

// Layout C's drive header is "C:" and the directory with one backslash,
// however the request writes the directory.
TEST_F(World, LayoutCHeaderHasOneBackslash) {
  auto r = Station("KX1", "layout = C\n");
  for (const auto& [request, header] :
       std::vector<std::pair<std::string, std::string>>{
           {"\\FILES\\*.*", "C:\\FILES:"},
           {"FILES\\*.*", "C:\\FILES:"},
           {"C:\\FILES\\*.*", "C:\\FILES:"},
           {"\\*.*", "C:\\:"},
           {"*.*", "C:\\:"}}) {
    std::string text = r->Line("//CAT " + request).text;
    EXPECT_NE(text.find("\r\n" + header + "\r\n"), std::string::npos)
        << request << "\n"
        << text;
    EXPECT_EQ(text.find("C:\\\\"), std::string::npos) << request;
  }
}

// Message numbers: the next after the highest, refused past the largest
// an 8-character name holds (before: a signed overflow, and the release
// build stored the message as number 1).
TEST_F(World, MessageNumbersNeverOverflow) {
  auto r = Station("QZ1");
  tree_.write("world/QZ1.MAI/99999998.MSG", "From: A\r\nTo: B\r\n\r\nx\r\n");
  Answer a = Post(*r, "one\r\n");
  EXPECT_TRUE(a.problems.empty());
  EXPECT_NE(a.text.find("Bericht 99999999 opgeslagen"), std::string::npos);
  EXPECT_TRUE(tree_.exists("world/QZ1.MAI/99999999.MSG"));
  for (const std::string highest :
       {"99999999", "2147483647", "99999999999999"}) {
    tree_.write("world/QZ1.MAI/" + highest + ".MSG", "From: A\r\n\r\nx\r\n");
    Answer b = Post(*r, "two\r\n");
    ASSERT_EQ(b.problems.size(), 1u) << highest;
    EXPECT_NE(b.problems[0].find("not stored"), std::string::npos);
    EXPECT_NE(b.text.find("Fout"), std::string::npos);
    EXPECT_FALSE(tree_.exists("world/QZ1.MAI/00001.MSG"));
    EXPECT_FALSE(tree_.exists("world/QZ1.MAI/00000.MSG"));
  }
}

// A mailbox without its folder refuses the message and says so to the run
// (before: "Fout: geen berichtenmap" to the terminal only, and success).
TEST_F(World, AMailboxWithoutItsFolderRefusesAndSaysSo) {
  std::filesystem::remove(tree_.host("world/QZ1.MAI"));
  auto r = Station("QZ1");
  Answer a = Post(*r, "text\r\n");
  ASSERT_EQ(a.problems.size(), 1u);
  EXPECT_NE(a.problems[0].find("no mailbox folder"), std::string::npos);
  EXPECT_NE(a.problems[0].find("PD0ABC"), std::string::npos);
}

// Message files outside the mailbox (a link) or with names that are no
// numbers are not read.
TEST_F(World, OnlyNumberedMessageFilesInsideTheMailboxAreRead) {
  tree_.write("outside/00007.MSG", "From: X\r\nTo: PA3XYZ\r\n\r\nsecret\r\n");
  Link("world/QZ1.MAI/00007.MSG", "outside/00007.MSG");
  tree_.write("world/QZ1.MAI/NOTE.MSG", "From: X\r\n\r\nnote\r\n");
  tree_.write("world/QZ1.MAI/00003.MSG",
              "From: PD0ABC\r\nTo: PA3XYZ\r\nTitle: T\r\nStatus: N\r\n\r\n"
              "hello\r\n");
  auto r = Station("QZ1");
  r->Connect("PA3XYZ");
  std::string read = r->Line("RM").text;
  EXPECT_NE(read.find("hello"), std::string::npos);
  EXPECT_EQ(read.find("secret"), std::string::npos);
  EXPECT_EQ(r->Line("R 7").text.find("secret"), std::string::npos);
  // Read by its addressee: marked R in the same file.
  EXPECT_NE(tree_.read("world/QZ1.MAI/00003.MSG").find("Status: R"),
            std::string::npos);
}

}  // namespace
}  // namespace kxsim
