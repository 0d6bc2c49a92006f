// SPDX-License-Identifier: GPL-2.0-or-later
#include "util/text_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hauler {
namespace {

// Copies each line into a string of its own, so the result does not depend on how long the views
// handed to the callback stay valid.
std::vector<std::string> Split(std::string_view t, std::size_t limit) {
  std::vector<std::string> out;
  ForEachTextLine(t, limit, [&](std::string_view l) { out.emplace_back(l); });
  return out;
}

TEST(ForEachTextLineTest, EndsLinesAtLfCrLfOrCrAndTheTextAtCtrlZ) {
  using V = std::vector<std::string>;
  // A CR directly followed by LF ends one line, not two: "\r\r\n\n" is CR, CRLF, LF and so gives
  // three empty lines. A text that ends in a line end gets no extra empty line, and what exceeds
  // the limit is dropped, not carried into a next line.
  const struct {
    std::string text;
    std::size_t limit;
    V lines;
  } cases[] = {
      {"", 255, {}},
      {"a", 255, {"a"}},
      {"a\r\nb\r\n", 255, {"a", "b"}},
      {"a\nb\rc\r\n\r\nd", 255, {"a", "b", "c", "", "d"}},
      {"\r\r\n\n", 255, {"", "", ""}},
      {"one\r\ntwo\x1Athree\r\n", 255, {"one", "two"}},
      {"\x1A", 255, {}},
      {"tail\r", 255, {"tail"}},
      {std::string(300, 'x') + "\r\n" + std::string(10, 'y'),
       255,
       {std::string(255, 'x'), std::string(10, 'y')}},
      {"abc\r\nde", 2, {"ab", "de"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Split(c.text, c.limit), c.lines) << "'" << c.text << "'";
}

TEST(ForEachTextLineTest, PiecesSplitAsTheWholeText) {
  const std::string texts[] = {
      "a\r\nb\r\n", "a\nb\rc\r\n\r\nd",
      "\r\r\n\n",   "one\r\ntwo\x1Athree\r\n",
      "\x1A",       "tail\r",
      "x\r\x1A\ny", std::string(300, 'x') + "\r\n" + std::string(10, 'y'),
  };
  for (const std::string& t : texts)
    for (std::size_t limit :
         {std::size_t(255), std::size_t(2), std::size_t(0)}) {
      std::vector<std::string> whole;
      ForEachTextLine(t, limit,
                      [&](std::string_view l) { whole.emplace_back(l); });
      // Cut once at every place, and into pieces of one character.
      for (std::size_t cut = 0; cut <= t.size() + 1; ++cut) {
        // A cut at 2 splits "a\r\nb\r\n" between CR and LF, so the splitter must remember the CR
        // across Feed calls or an empty line would appear.
        std::vector<std::string> split;
        TextLineSplitter lines(limit);
        auto take = [&](std::string_view l) { split.emplace_back(l); };
        if (cut <= t.size()) {
          lines.Feed(std::string_view(t).substr(0, cut), take);
          lines.Feed(std::string_view(t).substr(cut), take);
        } else {
          // Reached once per text and limit, when cut is t.size() + 1.
          for (char c : t) lines.Feed(std::string_view(&c, 1), take);
        }
        // Feed cannot know that the text is over, so an unterminated last line such as "d" can
        // only come from here.
        lines.Finish(take);
        EXPECT_EQ(split, whole) << "'" << t << "' " << limit << " " << cut;
      }
    }
}

}  // namespace
}  // namespace hauler
