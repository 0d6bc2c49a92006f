// SPDX-License-Identifier: GPL-2.0-or-later
// Cases that each catch one fault the other file-layer tests let
// through: an append onto a Ctrl-Z at the first of the last 128 bytes, a
// trailing "*" that matches nothing, and the errors of a failed rename.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "platform/dosfs.h"
#include "support/fixture.h"

namespace hauler {
namespace {

using hauler::testing::TempTree;

TEST(AppendOverCtrlZ, TheFirstOfTheLast128Bytes) {
  const struct {
    std::string before, after;
  } cases[] = {
      {"\x1A", "B 2\r\n"},  // a file that is only Ctrl-Z
      {std::string(72, 'a') + "\x1A" + std::string(127, 'z'),
       std::string(72, 'a') + "\r\nB 2\r\n"},
  };
  TempTree tree;
  DosFs dos({{'C', tree.root().string()}});
  for (const auto& c : cases) {
    tree.write("Q.EFC", c.before);
    TextWriter w = dos.Append("C:\\Q.EFC");
    w.WriteLine("B 2");
    w.Close();
    EXPECT_EQ(tree.read("Q.EFC"), c.after) << c.before.size();
  }
}

TEST(MatchDosPatternStar, TrailingStarMatchesNothing) {
  EXPECT_TRUE(MatchDosPattern("ABC*", "ABC"));
  EXPECT_TRUE(MatchDosPattern("abc*", "ABC"));
  EXPECT_TRUE(MatchDosPattern("A*C*", "AC"));
  EXPECT_FALSE(MatchDosPattern("ABC*", "AB"));
}

// The error of a failed operation: its DOS number and the path it names.
std::pair<int, std::string> ErrorOf(const std::function<void()>& op) {
  try {
    op();
  } catch (const IoError& e) {
    return {e.code(), e.path()};
  }
  return {0, ""};
}

TEST(RenameErrors, AMissingSourceAndAFailedRenameEachRaiseTheirOwn) {
  TempTree tree;
  DosFs dos({{'C', tree.root().string()}});
  tree.write("KX/F.TXT", "f");
  // The source is missing: its own error, naming the source.
  EXPECT_EQ(ErrorOf([&] { dos.Rename("C:\\KX\\NONE", "C:\\KX\\X"); }),
            std::make_pair(int(kDosFileNotFound), std::string("C:\\KX\\NONE")));
  // The rename itself fails (no such target directory): the target's
  // error, and the source stays.
  EXPECT_EQ(ErrorOf([&] { dos.Rename("C:\\KX\\F.TXT", "C:\\NODIR\\X"); }),
            std::make_pair(int(kDosPathNotFound), std::string("C:\\NODIR\\X")));
  EXPECT_EQ(tree.read("KX/F.TXT"), "f");
}

}  // namespace
}  // namespace hauler
