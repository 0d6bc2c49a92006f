// The console over the headless backend: the screen log, renders before
// every wait or look for input, the pointer's nesting.
#include "ui/console.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "ui/headless.h"
#include "ui/keys.h"
#include "ui/terminal.h"

namespace hauler {
namespace {

// Counts renders; never has input.
class CountingBackend : public HeadlessBackend {
 public:
  using HeadlessBackend::HeadlessBackend;
  void Present(const Screen&) override { ++presents; }
  int presents = 0;
};

class ConsoleLogTest : public ::testing::Test {
 protected:
  ConsoleLogTest() {
    path_ = (std::filesystem::temp_directory_path() /
             ("hauler-screenlog-" + std::to_string(::getpid()) + ".txt"))
                .string();
    std::filesystem::remove(path_);
    auto b =
        std::make_unique<CountingBackend>(ParseKeyScript("a\nb\nc\nd\ne\n"));
    backend_ = b.get();
    con_ = std::make_unique<Console>(std::move(b));
    con_->SetScreenLog(path_);
  }
  ~ConsoleLogTest() override { std::filesystem::remove(path_); }
  std::string Log() const {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  int Snapshots() const {
    const std::string log = Log();
    int n = 0;
    for (size_t p = 0; (p = log.find("\n\n", p)) != std::string::npos; p += 2)
      ++n;
    return n;
  }
  std::string path_;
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
    if (lines == 23) row24 = line;
    const std::u32string wide = [&] {
      std::u32string w;
      for (size_t i = 0; i < line.size();) {
        const auto b = static_cast<unsigned char>(line[i]);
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
  EXPECT_EQ(log.substr(0, 10), "\u2554\u2550 Box");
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
  EXPECT_EQ(backend_->presents, 6);
  EXPECT_NE(Log().find("two3"), std::string::npos);
}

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

namespace hauler {
namespace {

std::vector<std::uint16_t> Keys(std::initializer_list<std::string_view> parts,
                                bool flush = true) {
  TerminalInput in;
  for (auto p : parts) in.Feed(p);
  if (flush) in.Flush();
  return {in.keys.begin(), in.keys.end()};
}

TEST(TerminalInputTest, KeysAsBiosCodes) {
  struct Case {
    const char* bytes;
    std::vector<std::uint16_t> keys;
  };
  const Case cases[] = {
      {"\x1b[A\x1b[B\x1b[C\x1b[D", {kKeyUp, kKeyDown, kKeyRight, kKeyLeft}},
      {"\x1bOA\x1bOD", {kKeyUp, kKeyLeft}},
      {"\x1b[H\x1b[F\x1b[1~\x1b[4~\x1b[7~\x1b[8~\x1bOH\x1bOF",
       {kKeyHome, kKeyEnd, kKeyHome, kKeyEnd, kKeyHome, kKeyEnd, kKeyHome,
        kKeyEnd}},
      {"\x1b[5~\x1b[6~\x1b[2~\x1b[3~", {kKeyPgUp, kKeyPgDn, kKeyIns, kKeyDel}},
      {"\x1bOP\x1bOS\x1b[15~\x1b[17~\x1b[21~",
       {kKeyF1, 0x3E00, 0x3F00, 0x4000, kKeyF10}},
      {"\x1b[[A\x1b[[E\x1b[11~", {kKeyF1, 0x3F00, kKeyF1}},  // linux, old xterm
      {"\x1b[1;5A", {kKeyUp}},  // modifiers dropped
      {"\r\n\x7f\x08\t",
       {kKeyEnter, kKeyEnter, kKeyBackspace, kKeyBackspace, kKeyTab}},
      {"\x01\x03\x1a", {CtrlKey('A'), CtrlKey('C'), CtrlKey('Z')}},
      {"\x1bx\x1bQ", {AltKey('x'), AltKey('q')}},
      {"aZ 9", {KeyOfChar('a'), KeyOfChar('Z'), kKeySpace, KeyOfChar('9')}},
      {"\xc3\xa9\xe2\x96\x91", {0x0082, 0x00B0}},  // UTF-8 back to CP437
      {"\xe2\x82\xac", {}},                        // no CP437 glyph: dropped
      {"\x1b", {kKeyEsc}},
      {"\x1b\x1b[A", {kKeyEsc, kKeyUp}},
  };
  for (const auto& c : cases) EXPECT_EQ(Keys({c.bytes}), c.keys) << c.bytes;
}

TEST(TerminalInputTest, SequencesSplitAcrossReadsWaitForTheirRest) {
  TerminalInput in;
  in.Feed("\x1b");
  EXPECT_TRUE(in.Unfinished());
  EXPECT_TRUE(in.keys.empty());
  in.Feed("[");
  in.Feed("6");
  EXPECT_TRUE(in.keys.empty());
  in.Feed("~\xc3");
  EXPECT_EQ(in.keys, (std::deque<std::uint16_t>{kKeyPgDn}));
  in.Feed("\xa9");
  EXPECT_FALSE(in.Unfinished());
  EXPECT_EQ(in.keys.back(), 0x0082);
  // ESC followed by nothing more is Esc.
  in.Feed("\x1b");
  in.Flush();
  EXPECT_EQ(in.keys.back(), kKeyEsc);
  EXPECT_FALSE(in.Unfinished());
}

TEST(TerminalInputTest, SgrMouseWithTheButtonsHeld) {
  TerminalInput in;
  in.Feed(
      "\x1b[<0;10;5M\x1b[<32;11;5M\x1b[<2;11;5M\x1b[<0;11;5m"
      "\x1b[<2;12;6m\x1b[<64;1;1M");
  in.Flush();
  ASSERT_EQ(in.mouse.size(), 5u);  // the wheel is no event
  const MouseEvent want[] = {
      {MouseEvent::kPress, kMouseLeft, 9, 4},
      {MouseEvent::kMove, kMouseLeft, 10, 4},
      {MouseEvent::kPress, kMouseLeft | kMouseRight, 10, 4},
      {MouseEvent::kRelease, kMouseRight, 10, 4},
      {MouseEvent::kRelease, 0, 11, 5},
  };
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(in.mouse[i].kind, want[i].kind) << i;
    EXPECT_EQ(in.mouse[i].buttons, want[i].buttons) << i;
    EXPECT_EQ(in.mouse[i].col, want[i].col) << i;
    EXPECT_EQ(in.mouse[i].row, want[i].row) << i;
  }
  EXPECT_TRUE(in.keys.empty());
}

}  // namespace
}  // namespace hauler
