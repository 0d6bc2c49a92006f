// SPDX-License-Identifier: GPL-2.0-or-later
// The key script: parsing, one token a pass, clicks and running out.
#include "ui/headless.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/console.h"
#include "ui/keys.h"

namespace hauler {
namespace {

// Covers what the parser skips (comments, blank lines), what it forgives (letter case, blanks
// around a name, CR LF, no final line end) and the leading quote, which types the rest of its line
// one key per character.
TEST(KeyScriptTest, NamesCharactersAndTypedLines) {
  const auto t = ParseKeyScript(
      "# a comment\n"
      "Enter\r\n"
      "\n"
      "   \n"
      "esc\n"
      "  F10  \n"
      "Alt-X\n"
      "ctrl-y\n"
      "PgDn\n"
      "j\n"
      "\"Ab 1\n"
      "\"\xC3\xA9\n"  // UTF-8 e acute types CP437 0x82
      "Backspace");
  // "Ab 1" gives four entries, so the list has 13. 0x246A is a plain j, its scan code 0x24 in the
  // high byte and its ASCII code 0x6A in the low one. The e acute has no scan code, so its high
  // byte is 0.
  const std::vector<std::uint16_t> want = {
      kKeyEnter,      kKeyEsc, kKeyF10,        AltKey('X'),    CtrlKey('Y'),
      kKeyPgDn,       0x246A,  KeyOfChar('A'), KeyOfChar('b'), kKeySpace,
      KeyOfChar('1'), 0x0082,  kKeyBackspace};
  ASSERT_EQ(t.size(), want.size());
  for (size_t i = 0; i < t.size(); ++i) {
    EXPECT_EQ(t[i].kind, ScriptToken::kKey) << i;
    EXPECT_EQ(t[i].key, want[i]) << i;
  }
}

// Tokens keep the 1-based cells of the script, and both outer corners, 1 1 and 80 25, are
// accepted.
TEST(KeyScriptTest, Clicks) {
  const auto t = ParseKeyScript("click 1 1\nrclick 80 25\nCLICK 40 12\n");
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0].kind, ScriptToken::kClick);
  EXPECT_EQ(t[0].col, 1);
  EXPECT_EQ(t[0].row, 1);
  EXPECT_EQ(t[1].kind, ScriptToken::kRightClick);
  EXPECT_EQ(t[1].col, 80);
  EXPECT_EQ(t[1].row, 25);
  EXPECT_EQ(t[2].kind, ScriptToken::kClick);
}

TEST(KeyScriptTest, BadLinesNameTheirLine) {
  // The clicks go just past each edge: column 0 and 81, row 26. "Enter Esc" fails because a line
  // holds one key name only.
  const char* bad[] = {"Enterr",     "F11",       "F0",        "Ctrl-1",
                       "Alt-",       "click 10",  "click 0 5", "click 81 5",
                       "click 5 26", "click a b", "Enter Esc", "Fx"};
  for (const char* b : bad) {
    try {
      ParseKeyScript(std::string("Enter\n# x\n") + b + "\n");
      ADD_FAILURE() << "accepted: " << b;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("line 3"), std::string::npos)
          << e.what();
    }
  }
}

// The backend moves into the console, so it is reached through con afterwards. The cast holds
// because the constructor puts in no other type.
struct Headless {
  explicit Headless(const std::string& script)
      : con(std::make_unique<HeadlessBackend>(ParseKeyScript(script))) {}
  HeadlessBackend& backend() {
    return static_cast<HeadlessBackend&>(con.backend());
  }
  Console con;
};

// A look that finds no key returns false and makes the next token ready for the following look.
// That false ends the inner loop, so a program that drains its keys still gets them spread over
// its passes.
TEST(HeadlessTest, ALoopReadingEveryWaitingKeyTakesOneTokenAPass) {
  Headless h("\"abc\n");
  std::vector<std::string> passes;
  for (int pass = 0; pass < 4; ++pass) {
    std::string got;
    while (h.con.KeyPressed())
      got.push_back(static_cast<char>(h.con.ReadKey()));
    passes.push_back(got);
  }
  // The first look finds nothing and arms "a"; each later pass reads one.
  EXPECT_EQ(passes, (std::vector<std::string>{"", "a", "b", "c"}));
}

TEST(HeadlessTest, ABlockingReadTakesTheNextTokenAtOnce) {
  Headless h("x\nF1\nEnter\n");
  EXPECT_EQ(h.con.ReadKey(), 'x');
  // An extended key gives 0, then its scan code.
  EXPECT_EQ(h.con.ReadKey(), 0);
  // The scan code half of F1 is still waiting, so this look is true at once, without an empty look
  // first.
  EXPECT_TRUE(h.con.KeyPressed());
  EXPECT_EQ(h.con.ReadKey(), 0x3B);
  EXPECT_EQ(h.con.ReadKeyCode(), kKeyEnter);
}

// Every second poll is empty: it arms the token that the next poll returns.
TEST(HeadlessTest, PollKeyGivesBiosCodesOnePerPass) {
  Headless h("Up\nAlt-Q\n");
  EXPECT_EQ(h.con.PollKey(), std::nullopt);
  EXPECT_EQ(h.con.PollKey(), std::optional<std::uint16_t>(kKeyUp));
  EXPECT_EQ(h.con.PollKey(), std::nullopt);
  EXPECT_EQ(h.con.PollKey(), std::optional<std::uint16_t>(AltKey('Q')));
}

// The script's cell 10 5 arrives as column 9, row 4. The release reports no buttons, so only the
// press tells left from right.
TEST(HeadlessTest, ClicksGiveAPressAndAReleaseAtZeroBasedCells) {
  Headless h("click 10 5\nrclick 1 25\n");
  EXPECT_FALSE(h.con.PollMouse());  // arms the click
  auto press = h.con.PollMouse();
  auto release = h.con.PollMouse();
  ASSERT_TRUE(press && release);
  EXPECT_EQ(press->kind, MouseEvent::kPress);
  EXPECT_EQ(press->buttons, kMouseLeft);
  EXPECT_EQ(press->col, 9);
  EXPECT_EQ(press->row, 4);
  EXPECT_EQ(release->kind, MouseEvent::kRelease);
  EXPECT_EQ(release->buttons, 0);
  EXPECT_EQ(release->col, 9);
  EXPECT_EQ(release->row, 4);
  EXPECT_FALSE(h.con.PollMouse());
  press = h.con.PollMouse();
  ASSERT_TRUE(press);
  EXPECT_EQ(press->buttons, kMouseRight);
  EXPECT_EQ(press->col, 0);
  EXPECT_EQ(press->row, 24);
}

TEST(HeadlessTest, AWaitingClickIsNotTakenForAKey) {
  Headless h("click 3 3\nEnter\n");
  EXPECT_FALSE(h.con.KeyPressed());  // arms the click
  EXPECT_FALSE(h.con.KeyPressed());  // the click waits: nothing more armed
  // Both the press and the release must be taken before the mouse queue is empty and Enter can be
  // armed.
  EXPECT_TRUE(h.con.PollMouse());
  EXPECT_TRUE(h.con.PollMouse());
  EXPECT_FALSE(h.con.KeyPressed());  // both queues empty: Enter armed
  EXPECT_TRUE(h.con.KeyPressed());
  EXPECT_EQ(h.con.ReadKeyCode(), kKeyEnter);
}

// ReadKeyCode cannot return a click, so it goes on to Esc, and the click stays queued for a later
// PollMouse.
TEST(HeadlessTest, ABlockingReadPassesClicksToTheMouseQueue) {
  Headless h("click 3 4\nEsc\n");
  EXPECT_EQ(h.con.ReadKeyCode(), kKeyEsc);
  auto press = h.con.PollMouse();
  ASSERT_TRUE(press);
  EXPECT_EQ(press->kind, MouseEvent::kPress);
  EXPECT_EQ(press->col, 2);
}

// Reading the last token is still fine; it is the next need for input that throws.
TEST(HeadlessTest, NeedingInputWithTheScriptUsedUpEndsTheRun) {
  {
    Headless h("");
    EXPECT_THROW(h.con.ReadKey(), InputExhausted);
  }
  {
    Headless h("Enter\n");
    EXPECT_EQ(h.con.ReadKeyCode(), kKeyEnter);
    EXPECT_THROW(h.con.ReadKeyCode(), InputExhausted);
  }
  // A polling loop (keys or mouse) ends too, and does not spin for ever.
  for (bool mouse : {false, true}) {
    Headless h(mouse ? "click 1 1\n" : "a\n");
    // Declared outside the loop so that its value can be checked after the throw.
    int polls = 0;
    EXPECT_THROW(
        {
          for (; polls < 100000; ++polls) {
            // The key has to be read, or it would stay waiting and the script would never count as
            // used up. PollMouse takes its event itself.
            if (mouse ? h.con.PollMouse().has_value() : h.con.KeyPressed())
              if (!mouse) h.con.ReadKey();
          }
        },
        InputExhausted);
    // The loop's own limit only stops a run that never throws; this asks that the end comes soon.
    EXPECT_LT(polls, 1000);
  }
}

// Delay needs no input, so an empty script does not end the run here. The backend adds up the
// milliseconds: 4000 + 250 = 4250.
TEST(HeadlessTest, WaitsTakeNoTimeButAreCounted) {
  Headless h("");
  h.con.Delay(4000);
  h.con.Delay(250);
  EXPECT_EQ(h.backend().delayed, 4250);
}

}  // namespace
}  // namespace hauler
