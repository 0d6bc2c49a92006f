// SPDX-License-Identifier: GPL-2.0-or-later
// Held pane lines leave the screen exactly as writing each line at once
// does: cells, window, cursor and attribute, for runs shorter and longer
// than the pane, from every start row, over what the screen held before.
#include "ui/held_lines.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "ui/windows.h"

namespace hauler {
namespace {

// Both screens alike in everything a reader can see.
void ExpectSame(const Screen& held, const Screen& direct,
                const std::string& where) {
  EXPECT_EQ(held.ReadRect({1, 1, Screen::kCols, Screen::kRows}),
            direct.ReadRect({1, 1, Screen::kCols, Screen::kRows}))
      << where;
  EXPECT_EQ(held.ClipWindow(), direct.ClipWindow()) << where;
  EXPECT_EQ(held.WhereX(), direct.WhereX()) << where;
  EXPECT_EQ(held.WhereY(), direct.WhereY()) << where;
  EXPECT_EQ(held.TextAttr(), direct.TextAttr()) << where;
  EXPECT_EQ(held.bells, direct.bells) << where;
}

TEST(HeldLinesTest, TheScreenEndsAsWithEveryLineWritten) {
  const Rect panes[] = {{31, 5, 73, 21}, {2, 2, 10, 4}, {5, 10, 20, 10}};
  std::mt19937 random(2026);
  auto pick = [&](int n) { return static_cast<int>(random() % unsigned(n)); };
  for (const Rect& pane : panes) {
    const int height = pane.y2 - pane.y1 + 1;
    const int width = pane.x2 - pane.x1 + 1;
    for (int row = 0; row <= height + 1; ++row)
      for (int count = 0; count <= 3 * height + 2; ++count) {
        const std::string where = "pane " + std::to_string(pane.x1) + " row " +
                                  std::to_string(row) + " count " +
                                  std::to_string(count);
        Screen held, direct;
        for (Screen* s : {&held, &direct}) s->SetTextAttr(0x17);
        // What the screen held before: the same noise on both.
        for (int r = 1; r <= Screen::kRows; ++r)
          for (int c = 1; c <= Screen::kCols; ++c) {
            const Cell cell{std::uint8_t('A' + pick(26)),
                            std::uint8_t(pick(256))};
            held.Put(c, r, cell);
            direct.Put(c, r, cell);
          }
        HeldLines lines(pane);
        // A run of held lines starts at start in the attribute of the run.
        int start = row;
        bool first = true;
        std::uint8_t attr = 0x17;
        for (int i = 0; i < count; ++i) {
          // Mostly lines that fit; now and then one that wraps or holds a
          // bell, a backspace or a line end, which the caller writes.
          std::string text(std::size_t(pick(width)), ' ');
          for (char& c : text) c = char('a' + pick(26));
          if (pick(8) == 0) text.assign(std::size_t(width), 'w');
          if (pick(8) == 0 && !text.empty())
            text[std::size_t(pick(int(text.size())))] = "\a\b\n\r"[pick(4)];
          if (first) attr = pick(4) == 0 ? 0x4E : 0x17;
          auto write = [&](Screen& s) {
            if (first) {
              WindowOn(s, pane);
              s.GotoXY(1, start);
            }
            s.SetTextAttr(attr);
            s.WriteLn(text);
            s.SetTextAttr(0x17);
          };
          write(direct);
          if (lines.Hold(start, attr, "", text)) {
            first = false;
            continue;
          }
          // Not held: what is held goes first, then the line itself.
          lines.Flush(held);
          write(held);
          first = true;
          start = held.WhereY();
        }
        lines.Flush(held);
        if (count == 0) continue;
        ExpectSame(held, direct, where);
      }
  }
}

TEST(HeldLinesTest, HoldsOnlyWhatWritesPlainly) {
  HeldLines lines({1, 1, 10, 5});
  EXPECT_TRUE(lines.Hold(2, 7, "  ", "1234567"));
  EXPECT_FALSE(lines.Hold(2, 7, "  ", "12345678"));  // reaches column 10
  EXPECT_FALSE(lines.Hold(2, 7, "", "a\ab"));
  EXPECT_FALSE(lines.Hold(2, 7, "\b", ""));
  EXPECT_TRUE(lines.holding());
  EXPECT_EQ(lines.Row(), 3);
  Screen s;
  lines.Flush(s);
  EXPECT_FALSE(lines.holding());
  EXPECT_EQ(s.Text(2, 1, 10), "  1234567 ");
  EXPECT_EQ(s.At(1, 2).attr, 7);
  EXPECT_EQ(s.WhereY(), 3);
}

}  // namespace
}  // namespace hauler
