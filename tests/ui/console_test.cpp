// SPDX-License-Identifier: GPL-2.0-or-later
// The console over the headless backend: the screen log, renders before
// every wait or look for input, the pointer's nesting.
#include "ui/console.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "support/temp_tree.h"
#include "ui/headless.h"
#include "ui/keys.h"

namespace hauler {
namespace {

using testing::TempTree;

// Counts renders; never has input.
class CountingBackend : public HeadlessBackend {
 public:
  using HeadlessBackend::HeadlessBackend;
  void Present(const Screen&) override { ++presents; }
  int presents = 0;
};

// The order of the members matters: path_ is initialised from tree_, and con_ comes last, so the
// console is destroyed before the tree removes the directory with the log in it.
class ConsoleLogTest : public ::testing::Test {
 protected:
  ConsoleLogTest() {
    // Each letter is a line of its own, so the script holds five key tokens, enough for the looks
    // for input below.
    auto b =
        std::make_unique<CountingBackend>(ParseKeyScript("a\nb\nc\nd\ne\n"));
    // The pointer is taken before the move, since the console owns the backend from then on. It is
    // valid only as long as con_ lives.
    backend_ = b.get();
    con_ = std::make_unique<Console>(std::move(b));
    con_->SetScreenLog(path_);
  }
  std::string Log() const { return tree_.read("screen.log"); }
  int Snapshots() const {
    const std::string log = Log();
    int n = 0;
    // A row is 80 characters and so never empty, which means two line feeds in a row occur only at
    // the end of a snapshot. Stepping by 2 passes the whole pair.
    for (size_t p = 0; (p = log.find("\n\n", p)) != std::string::npos; p += 2)
      ++n;
    return n;
  }
  TempTree tree_;
  std::string path_ = tree_.host("screen.log");
  CountingBackend* backend_ = nullptr;
  std::unique_ptr<Console> con_;
};

TEST_F(ConsoleLogTest, SnapshotIs25LinesOf80CharactersThenAnEmptyLine) {
  con_->screen.GotoXY(1, 1);
  con_->screen.Write("\xC9\xCD Box");
  con_->screen.GotoXY(1, 25);  // trailing blanks kept
  con_->screen.Write("x");
  con_->screen.GotoXY(80, 24);
  con_->screen.Write("!");
  con_->Delay(10);
  const std::string log = Log();
  std::istringstream in(log);
  std::string line;
  int lines = 0;
  std::string row24;
  while (lines < 25 && std::getline(in, line)) {
    // The count is 0-based here, so 23 is screen row 24, the one with the "!" in its last column.
    if (lines == 23) row24 = line;
    const std::u32string wide = [&] {
      std::u32string w;
      for (size_t i = 0; i < line.size();) {
        const auto b = static_cast<unsigned char>(line[i]);
        // The lead byte tells how many bytes to skip. U+2554 starts with 0xE2, below 0xF0, so it
        // takes three bytes and counts as one cell. Only the number of entries in w is used, not
        // their values.
        const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        w.push_back(b);
        i += static_cast<size_t>(n);
      }
      return w;
    }();
    EXPECT_EQ(wide.size(), 80u) << "line " << lines + 1;
    ++lines;
  }
  EXPECT_EQ(lines, 25);
  std::getline(in, line);
  EXPECT_EQ(line, "");
  // Ten bytes: two box characters of three bytes each and the four of " Box".
  EXPECT_EQ(log.substr(0, 10), "\u2554\u2550 Box");
  // The read position now stands just after the empty line, so it equals the size only if nothing
  // follows.
  EXPECT_EQ(log.size(), static_cast<size_t>(in.tellg()));  // one snapshot
  EXPECT_EQ(row24, std::string(79, ' ') + "!");
}

TEST_F(ConsoleLogTest, EveryWaitRendersAndLogsOnlyAChangedScreen) {
  con_->screen.Write("one");
  EXPECT_FALSE(con_->KeyPressed());
  EXPECT_EQ(Snapshots(), 1);
  EXPECT_EQ(backend_->presents, 1);
  con_->Delay(5);
  con_->PollMouse();
  EXPECT_EQ(Snapshots(), 1);    // nothing changed
  con_->screen.GotoXY(10, 10);  // the cursor alone changes no picture
  con_->Delay(5);
  EXPECT_EQ(Snapshots(), 1);
  con_->screen.Write("two");
  EXPECT_EQ(con_->ReadKey(), 'a');
  EXPECT_EQ(Snapshots(), 2);
  con_->screen.Write("3");
  con_->PollKey();
  EXPECT_EQ(Snapshots(), 3);
  con_->LogSnapshot(true);  // the end of the run: always
  EXPECT_EQ(Snapshots(), 4);
  // One render each for KeyPressed, the two Delays, PollMouse, ReadKey and PollKey. The forced
  // LogSnapshot adds a snapshot but no render.
  EXPECT_EQ(backend_->presents, 6);
  EXPECT_NE(Log().find("two3"), std::string::npos);
}

// With 0 as visible and -1 after StartMouse, the calls below give 0, 0, -1, -2, -1, 0.
TEST(ConsoleTest, PointerNestsAsAMouseDriversDoes) {
  Console con(std::make_unique<HeadlessBackend>());
  con.StartMouse();
  EXPECT_FALSE(con.PointerVisible());
  con.ShowPointer();
  EXPECT_TRUE(con.PointerVisible());
  con.ShowPointer();  // already visible: not counted
  con.HidePointer();
  EXPECT_FALSE(con.PointerVisible());
  con.HidePointer();
  con.ShowPointer();
  EXPECT_FALSE(con.PointerVisible());  // two hides need two shows
  con.ShowPointer();
  EXPECT_TRUE(con.PointerVisible());
}

}  // namespace
}  // namespace hauler
