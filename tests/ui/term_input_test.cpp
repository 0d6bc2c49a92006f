// SPDX-License-Identifier: GPL-2.0-or-later
// The terminal input decoder: every sequence of its tables, sequences split
// across reads, what it drops, and the mouse reports.
#include "ui/term_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/keys.h"

namespace hauler {
namespace {

using namespace std::string_literals;

std::vector<std::uint16_t> Keys(std::initializer_list<std::string_view> parts,
                                bool flush = true) {
  TerminalInput in;
  for (auto p : parts) in.Feed(p);
  if (flush) in.Flush();
  return {in.keys.begin(), in.keys.end()};
}

struct KeyCase {
  std::string bytes;
  std::vector<std::uint16_t> keys;
};

void ExpectKeys(const std::vector<KeyCase>& cases) {
  for (const auto& c : cases) {
    std::string shown;
    for (unsigned char ch : c.bytes)
      shown += ch < 32 ? "^" + std::string(1, static_cast<char>(ch + 64))
                       : std::string(1, static_cast<char>(ch));
    EXPECT_EQ(Keys({c.bytes}), c.keys) << shown;
  }
}

TEST(TerminalInputTest, KeysAsBiosCodes) {
  ExpectKeys({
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
  });
}

// Every row of the decoder's tables, and the gaps between them.
TEST(TerminalInputTest, EverySequenceOfTheTables) {
  ExpectKeys({
      // The finals shared by ESC [ and ESC O.
      {"\x1bOB\x1bOC\x1b[P\x1b[Q\x1b[R\x1b[S",
       {kKeyDown, kKeyRight, kKeyF1, 0x3C00, 0x3D00, 0x3E00}},
      {"\x1bOQ\x1bOR", {0x3C00, 0x3D00}},
      // ESC [ only: Shift-Tab; unknown finals give nothing.
      {"\x1b[Z\x1b[1;2Z", {kKeyShiftTab, kKeyShiftTab}},
      {"\x1b[?25x\x1b[G", {}},
      // ESC O only: the keypad's Enter and digits.
      {"\x1bOM\x1bOp\x1bOt\x1bOy",
       {kKeyEnter, KeyOfChar('0'), KeyOfChar('4'), KeyOfChar('9')}},
      {"\x1bOZ\x1bOz\x1bOo", {}},
      // ESC [ n ~ with every number it knows; a modifier is dropped.
      {"\x1b[12~\x1b[13~\x1b[14~\x1b[18~\x1b[19~\x1b[20~",
       {0x3C00, 0x3D00, 0x3E00, 0x4100, 0x4200, 0x4300}},
      {"\x1b[3;5~\x1b[5;2~", {kKeyDel, kKeyPgUp}},
      {"\x1b[0~\x1b[9~\x1b[10~\x1b[16~\x1b[22~\x1b[99999~", {}},
      // The linux console's F1..F5; other letters give nothing.
      {"\x1b[[B\x1b[[C\x1b[[D", {0x3C00, 0x3D00, 0x3E00}},
      {"\x1b[[F\x1b[[a", {}},
      // Control bytes: NUL is Ctrl-@, the others Ctrl+letter or themselves.
      {"\0"s, {kKeyCtrlAt}},
      {"\x19\x0b", {kKeyCtrlY, CtrlKey('k')}},
      {"\x1c\x1d", {KeyOfChar(0x1C), KeyOfChar(0x1D)}},
  });
}

TEST(TerminalInputTest, WhatIsDroppedOrTakenAsItStands) {
  ExpectKeys({
      // Flushed with nothing more: ESC O is Alt-O, ESC [ is Esc then '['.
      {"\x1bO", {AltKey('o')}},
      {"\x1b[", {kKeyEsc, KeyOfChar('[')}},
      // An unfinished CSI, or one with a byte that ends no CSI, is dropped.
      {"\x1b[1;2", {}},
      {"\x1b[1\x1f"
       "a",
       {KeyOfChar('a')}},
      // ESC and a character that is no letter: Esc, then the character.
      {"\x1b"
       "1\x1b\t",
       {kKeyEsc, KeyOfChar('1'), kKeyEsc, kKeyTab}},
      // Bytes that begin no UTF-8 sequence, and a cut sequence at the end.
      {"\x80\xff"
       "b\xe2\x96",
       {KeyOfChar('b')}},
  });
  // A CSI that runs on for more than 64 bytes is dropped without a final.
  EXPECT_EQ(Keys({"\x1b[" + std::string(70, '1'), "A"}),
            std::vector<std::uint16_t>{KeyOfChar('A')});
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
  // Every split of a sequence gives the same key as the whole one.
  for (const std::string seq :
       {"\x1b[21~", "\x1bOy", "\x1b[[E", "\x1b[1;5A", "\xe2\x96\x91"}) {
    const auto whole = Keys({seq});
    ASSERT_EQ(whole.size(), 1u) << seq;
    for (std::size_t cut = 1; cut < seq.size(); ++cut)
      EXPECT_EQ(Keys({seq.substr(0, cut), seq.substr(cut)}), whole)
          << seq << " cut at " << cut;
    EXPECT_TRUE(Keys({seq.substr(0, seq.size() - 1)}, false).empty()) << seq;
  }
  // Input thrown away forgets its unfinished start.
  in.Feed("\x1b[2");
  in.DropUnfinished();
  EXPECT_FALSE(in.Unfinished());
  in.Feed("~");
  EXPECT_EQ(in.keys.back(), KeyOfChar('~'));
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

// X10 reports (ESC [ M and three bytes offset by 32), the middle button,
// a release of all buttons, and SGR reports that are malformed.
TEST(TerminalInputTest, X10MouseAndMalformedReports) {
  TerminalInput in;
  in.Feed(
      "\x1b[M !!"          // left press at 1,1
      "\x1b[M!+&"          // middle press at 11,6
      "\x1b[M#+&"          // release: nothing held
      "\x1b[<0;0;5M"       // column 0 lies off the screen
      "\x1b[<0;1;2;3M"     // four numbers
      "\x1b[<0;1M"         // two numbers
      "\x1b[<0;1;2X"       // no M or m
      "\x1b[<0;999999;1M"  // out of range
      "\x1b[M!");          // cut: waits for its rest
  ASSERT_EQ(in.mouse.size(), 3u);
  EXPECT_EQ(in.mouse[0].kind, MouseEvent::kPress);
  EXPECT_EQ(in.mouse[0].buttons, kMouseLeft);
  EXPECT_EQ(in.mouse[0].col, 0);
  EXPECT_EQ(in.mouse[0].row, 0);
  EXPECT_EQ(in.mouse[1].kind, MouseEvent::kPress);
  EXPECT_EQ(in.mouse[1].buttons, kMouseLeft | kMouseMiddle);
  EXPECT_EQ(in.mouse[1].col, 10);
  EXPECT_EQ(in.mouse[1].row, 5);
  EXPECT_EQ(in.mouse[2].kind, MouseEvent::kRelease);
  EXPECT_EQ(in.mouse[2].buttons, 0);
  EXPECT_TRUE(in.Unfinished());
  in.Flush();  // taken as it stands: dropped
  EXPECT_EQ(in.mouse.size(), 3u);
  EXPECT_TRUE(in.keys.empty());
}

}  // namespace
}  // namespace hauler
