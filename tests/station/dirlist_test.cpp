// SPDX-License-Identifier: GPL-2.0-or-later
// The remote directory list: the new-entry test, the size and path of an
// entry, and the known-entry index against the plain rescan of the file.
#include "catalogue/dirlist.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/fixture.h"

namespace hauler {
namespace {

using testing::TestWorld;

// What the plain rescan answers: some stored line of two or more
// characters has a text (from column 2) that begins the candidate's text.
bool RescanKnows(const std::vector<std::string>& stored,
                 const std::string& candidate) {
  // The size checks come first because compare throws when its start position lies past the end,
  // as position 1 does for an empty string. Starting at 1 on both sides leaves the mark out of the
  // comparison.
  for (const auto& s : stored)
    if (s.size() >= 2 && candidate.size() >= 2 &&
        candidate.compare(1, s.size() - 1, s, 1) == 0 &&
        candidate.size() >= s.size())
      return true;
  return false;
}

struct NewEntriesCase {
  const char* name;
  std::optional<std::string> bytes;  // nullopt: no DirList at all
  bool expected;
};

class CheckNewEntriesTest : public ::testing::TestWithParam<NewEntriesCase> {};

TEST_P(CheckNewEntriesTest, SetsNewFilesFromTheMarks) {
  TestWorld w;
  w.ctx.profile.call = "NOCALL";
  // A missing file and an empty one are separate cases: nullopt writes nothing, "" creates a file
  // of zero bytes.
  if (GetParam().bytes) w.tree.write("HAULER/NOCALL.DIR", *GetParam().bytes);
  // Starting from the opposite value proves that CheckNewEntries sets the flag both ways and does
  // not merely leave it alone.
  w.ctx.newFiles = !GetParam().expected;
  CheckNewEntries(w.ctx);
  EXPECT_EQ(w.ctx.newFiles, GetParam().expected);
}

// A blank in the first column marks an entry as new, and one such line is enough, even a last line
// without a line end or a line that is nothing but the blank. The names become part of the test
// names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Marks, CheckNewEntriesTest,
    ::testing::Values(
        NewEntriesCase{"Missing", std::nullopt, false},
        NewEntriesCase{"Empty", "", false},
        NewEntriesCase{"AllSeen", "+\\A.ZIP 1\r\n+\\B.ZIP 2\r\n", false},
        NewEntriesCase{"OnlyTheLastIsNew",
                       "+\\A.ZIP 1\r\n+\\B.ZIP 2\r\n \\C.ZIP", true},
        NewEntriesCase{"SingleBlank", "+\\A.ZIP 1\r\n \r\n", true},
        NewEntriesCase{"EmptyLinesDoNotCount", "+\\A.ZIP 1\r\n\r\n\r\n",
                       false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ListingSizeTest, SecondWordAsNumber) {
  // The second word has to be a number as a whole: 12x and the date 05-03-26 give 0, while a sign
  // is accepted. 99999999999 does not fit 32 bits and gives 0 instead of a wrapped value.
  struct Case {
    std::string text;
    std::int32_t size;
  } cases[] = {
      {"README.TXT   750 05-03-26", 750},
      {"README.TXT", 0},
      {"README.TXT   ", 0},
      {"A.ZIP 05-03-26 12:00", 0},
      {"A.ZIP -12 x", -12},
      {"A.ZIP +7", 7},
      {"A.ZIP 12x 1", 0},
      {"", 0},
      {" 42 x", 42},  // an empty first word
      {"A.ZIP 99999999999", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ListingSize(c.text), c.size) << "'" << c.text << "'";
}

TEST(EntryTest, PathAndSizeOfALine) {
  struct Case {
    std::string line, path;
    std::int32_t size;
  } cases[] = {
      {"+\\FILES\\GAME.ZIP   300 05-03-26", "\\FILES\\GAME.ZIP", 300},
      {" \\FILES\\GAME.ZIP", "\\FILES\\GAME.ZIP", 0},
      {" C:\\UP\\A.TXT 12", "C:\\UP\\A.TXT", 12},
      {"+", "", 0},
      {"", "", 0},
      {"  \\A.TXT 5", "", 0},  // the text starts with a blank
  };
  // Path and size are read from column 2 on. For the line with two blanks the first word is
  // therefore empty and the second is \A.TXT, which is no number, so the path is empty and the
  // size 0.
  for (const auto& c : cases) {
    EXPECT_EQ(EntryPath(c.line), c.path) << "'" << c.line << "'";
    EXPECT_EQ(EntrySize(c.line), c.size) << "'" << c.line << "'";
  }
}

TEST(DirListIndexTest, AnswersAsTheRescanDoes) {
  // The stored lone backslash makes known every candidate whose text starts with a backslash.
  // C:\X.TXT, the single blank and the empty line are left as the unknown ones.
  const std::vector<std::string> stored = {
      " \\FILES\\A.ZIP   300 05-03-26", "+\\FILES\\B.ZIP", " \\OTHER\\C.TXT 1",
      "+\\",  // a lone backslash is a two-character line: a real prefix
  };
  const std::vector<std::string> candidates = {
      " \\FILES\\A.ZIP   300 05-03-26",
      " \\FILES\\A.ZIP   300 05-03-26 extra",  // longer, begins with it
      " \\FILES\\A.ZIP   300",                 // shorter: not known
      "+\\FILES\\B.ZIP   12",                  // the mark is ignored
      " \\FILES\\B.ZI",
      " \\OTHER\\C.TXT 10",  // begins with "\OTHER\C.TXT 1"
      " C:\\X.TXT",
      " \\ANY",  // begins with "\"
      " ",
      "",
  };
  TestWorld w;
  // The tree's HAULER directory is C:\HAULER to the code under test, so this is the file the index
  // opens next.
  w.tree.writeLines("HAULER/NOCALL.DIR", stored);
  DirListIndex list(w.fs, "C:\\HAULER\\NOCALL.DIR");
  for (const auto& c : candidates)
    EXPECT_EQ(list.IsKnownEntry(c), RescanKnows(stored, c)) << "'" << c << "'";
}

TEST(DirListIndexTest, ShortStoredLinesMatchNothing) {
  // Read literally, an empty line or a lone mark would make every later
  // file of the station known and none would ever be appended.
  TestWorld w;
  w.tree.writeLines("HAULER/NOCALL.DIR", {"", "+", " "});
  DirListIndex list(w.fs, "C:\\HAULER\\NOCALL.DIR");
  EXPECT_FALSE(list.IsKnownEntry(" \\FILES\\A.ZIP 1"));
  EXPECT_FALSE(list.IsKnownEntry(" x"));
}

TEST(DirListIndexTest, AppendsAreKnownAtOnceAndWrittenAtClose) {
  TestWorld w;
  w.tree.write("HAULER/NOCALL.DIR", "+\\OLD.ZIP 1\r\n");
  DirListIndex list(w.fs, "C:\\HAULER\\NOCALL.DIR");
  list.AppendEntry(" \\NEW.ZIP 2");
  list.AppendEntry(" \\NEXT.ZIP 3");
  // Appended entries follow the same rule as stored ones: a longer candidate that begins with the
  // entry is known, and the mark does not matter.
  EXPECT_TRUE(list.IsKnownEntry(" \\NEW.ZIP 2 more"));
  EXPECT_TRUE(list.IsKnownEntry("+\\NEXT.ZIP 3"));
  // Until the end of the capture the file is as it was.
  EXPECT_EQ(w.tree.read("HAULER/NOCALL.DIR"), "+\\OLD.ZIP 1\r\n");
  list.Close();
  EXPECT_EQ(w.tree.read("HAULER/NOCALL.DIR"),
            "+\\OLD.ZIP 1\r\n \\NEW.ZIP 2\r\n \\NEXT.ZIP 3\r\n");
  // A second close writes nothing again; a later append only itself.
  list.Close();
  // The index stays usable after Close and still knows the entries it has already written.
  list.AppendEntry(" \\LAST.ZIP 4");
  EXPECT_TRUE(list.IsKnownEntry(" \\NEW.ZIP 2"));
  list.Close();
  EXPECT_EQ(w.tree.read("HAULER/NOCALL.DIR"),
            "+\\OLD.ZIP 1\r\n \\NEW.ZIP 2\r\n \\NEXT.ZIP 3\r\n"
            " \\LAST.ZIP 4\r\n");
}

TEST(DirListIndexTest, KnowsOrAppendsIsKnowsThenAppend) {
  // At the end: candidates of two characters, the shortest that is looked
  // up (the second " x" is known), and one that begins with such a line.
  const std::vector<std::string> candidates = {
      " \\A.ZIP 1",
      " \\A.ZIP 1 more",
      " \\B.ZIP",
      " \\A.ZIP",
      "+\\B.ZIP 2",
      " ",
      "",
      " " + std::string(300, 'L'),
      " " + std::string(260, 'L'),
      " \\C",
      " \\B.ZIP",
      " x",
      " x",
      " \\",
      " \\D.ZIP",
  };
  for (const std::string& stored :
       {std::string(), std::string("+\\OLD 1\r\n")}) {
    TestWorld w;
    w.tree.write("HAULER/ONE.DIR", stored);
    w.tree.write("HAULER/TWO.DIR", stored);
    DirListIndex one(w.fs, "C:\\HAULER\\ONE.DIR");
    DirListIndex two(w.fs, "C:\\HAULER\\TWO.DIR");
    for (const std::string& c : candidates) {
      const bool known = one.IsKnownEntry(c);
      if (!known) one.AppendEntry(c);
      EXPECT_EQ(two.KnowsOrAppends(c), known) << "'" << c << "'";
    }
    one.Close();
    two.Close();
    EXPECT_EQ(w.tree.read("HAULER/TWO.DIR"), w.tree.read("HAULER/ONE.DIR"));
  }
}

TEST(DirListIndexTest, AppendEndsALastLineWithoutLineEnd) {
  TestWorld w;
  w.tree.write("HAULER/NOCALL.DIR", "+\\OLD.ZIP 1");
  DirListIndex list(w.fs, "C:\\HAULER\\NOCALL.DIR");
  // The unfinished last line counts as an entry. The append has to end it first, or both entries
  // would run together on one line.
  EXPECT_TRUE(list.IsKnownEntry(" \\OLD.ZIP 1"));
  list.AppendEntry(" \\NEW.ZIP 2");
  list.Close();
  EXPECT_EQ(w.tree.read("HAULER/NOCALL.DIR"),
            "+\\OLD.ZIP 1\r\n \\NEW.ZIP 2\r\n");
}

TEST(DirListIndexTest, AppendOverwritesAFinalCtrlZ) {
  TestWorld w;
  // Ctrl-Z ends a DOS text file. If it stayed in front of the appended entry, a reader that stops
  // there would not see the new line.
  w.tree.write("HAULER/NOCALL.DIR", "+\\OLD.ZIP 1\r\n\x1a");
  DirListIndex list(w.fs, "C:\\HAULER\\NOCALL.DIR");
  list.AppendEntry(" \\NEW.ZIP 2");
  list.Close();
  EXPECT_EQ(w.tree.read("HAULER/NOCALL.DIR"),
            "+\\OLD.ZIP 1\r\n \\NEW.ZIP 2\r\n");
}

TEST(DirListIndexTest, StoredLinesAreCutAt255) {
  TestWorld w;
  // The line has 302 characters, of which the first 255 count. A candidate of exactly that length
  // is known; with 254 it is shorter than the stored text and is not.
  std::string longLine = " \\" + std::string(300, 'A');
  w.tree.writeLines("HAULER/NOCALL.DIR", {longLine});
  DirListIndex list(w.fs, "C:\\HAULER\\NOCALL.DIR");
  EXPECT_TRUE(list.IsKnownEntry(longLine.substr(0, 255)));
  EXPECT_FALSE(list.IsKnownEntry(longLine.substr(0, 254)));
}

TEST(DirListIndexTest, ManyEntriesOfManyLengths) {
  // Texts of every length, each known through itself and through longer
  // candidates only.
  TestWorld w;
  std::vector<std::string> stored;
  // Stores lengths 1, 4, 7 up to 199, each a run of one letter picked by n % 26. The shortest run
  // is 1 for b, 25 for z and 52 for a, so the candidates below become known from those lengths on.
  for (int n = 1; n < 200; n += 3)
    stored.push_back(" " + std::string(n, 'a' + n % 26));
  w.tree.writeLines("HAULER/NOCALL.DIR", stored);
  DirListIndex list(w.fs, "C:\\HAULER\\NOCALL.DIR");
  // Going up to 209 also tests candidates longer than the longest stored text.
  for (int n = 1; n < 210; ++n)
    for (char c : {'a', 'b', 'z'}) {
      std::string cand = " " + std::string(n, c);
      EXPECT_EQ(list.IsKnownEntry(cand), RescanKnows(stored, cand)) << n << c;
    }
}

TEST(DirListIndexTest, AppendingToAReadOnlyListFails) {
  TestWorld w;
  w.tree.write("HAULER/NOCALL.DIR", "");
  std::filesystem::permissions(w.tree.host("HAULER/NOCALL.DIR"),
                               std::filesystem::perms::owner_read);
  DirListIndex list(w.fs, "C:\\HAULER\\NOCALL.DIR");
  // The append itself must not throw, since it leaves the file untouched; the error appears when
  // Close writes.
  list.AppendEntry(" \\A.ZIP");
  EXPECT_THROW(list.Close(), IoError);
}

}  // namespace
}  // namespace hauler
