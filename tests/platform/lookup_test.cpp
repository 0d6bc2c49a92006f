// SPDX-License-Identifier: GPL-2.0-or-later
// Name lookups without listings: the answers follow every change made to a
// folder from outside between two lookups, and a look that fails is an
// error, never "not found".
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/dosfs.h"
#include "platform/piece_reader.h"
#include "support/fixture.h"

namespace hauler {
namespace {

using hauler::testing::Names;
using hauler::testing::TempTree;
namespace fs = std::filesystem;

// Drive C: on a temporary tree, with every listing counted.
class LookupTest : public ::testing::Test {
 protected:
  // The members are ready before this body runs: tree comes first because dos takes its root from
  // it, and the counters and fault settings the hook reads are set by then too.
  LookupTest() : dos({{'C', tree.root().string()}}) {
    tree.mkdir("KX");
    // The hook's return value is the errno the look is to fail with, and 0 lets it go on. A
    // listing is counted before the fault is considered, so one made to fail counts too.
    dos.SetLookHook([this](LookOp op, const std::string& path) {
      if (op == LookOp::kList) ++listings;
      return op == failOp && path == failPath ? failErrno : 0;
    });
  }
  // The path is relative to the tree, and an empty one means the root itself. The fault hits each
  // matching look, not just the next one, until failErrno is set back to 0.
  void FailAt(LookOp op, const std::string& rel, int err) {
    failOp = op;
    failPath = rel.empty() ? tree.root().string() : tree.host(rel);
    failErrno = err;
  }
  // A result of 0 means that nothing was thrown. Only IoError is turned into a code; another
  // exception passes through and fails the test.
  int CodeOf(const std::function<void()>& op) {
    try {
      op();
    } catch (const IoError& e) {
      return e.code();
    }
    return 0;
  }
  TempTree tree;
  DosFs dos;
  int listings = 0;
  LookOp failOp = LookOp::kStatus;
  std::string failPath;
  int failErrno = 0;
};

TEST_F(LookupTest, OutsideChangesAreSeenAtTheNextLookup) {
  const std::string kx = tree.host("KX");
  EXPECT_FALSE(dos.FileExists("C:\\KX\\A.TXT"));  // the directory's index
  // The lookup above may list KX to build its index, so the count starts after it.
  listings = 0;
  // Each step changes the folder as another program would, at once (well
  // within one tick of the directory's time stamp), then looks again.
  struct Step {
    const char* change;
    std::function<void()> act;
    // Each of these begins with the six characters C:\KX\, which the ToHost check skips with + 6:
    // when nothing is found, C:\KX\A.TXT must map to A.TXT inside the host's KX.
    const char* lookup;  // a name that is not there in this case
    // Host spellings in the order Search must give them. The first is also the one ToHost must
    // pick, so with A.Txt and a.txt both present the path ends in A.Txt.
    std::vector<std::string> found;
    // False with a name in found means that the name is a directory.
    bool file;
  };
  // The steps form a chain: each one starts from the folder the step before it left, so they can't
  // be reordered or dropped singly.
  const Step steps[] = {
      {"appears in lower case",
       [&] { tree.write("KX/a.txt", "1"); },
       "C:\\KX\\A.TXT",
       {"a.txt"},
       true},
      {"changes case",
       [&] { fs::rename(kx + "/a.txt", kx + "/A.Txt"); },
       "C:\\KX\\a.TXT",
       {"A.Txt"},
       true},
      {"a second spelling appears",
       [&] { tree.write("KX/a.txt", "2"); },
       "C:\\KX\\A.TXT",
       {"A.Txt", "a.txt"},
       true},
      {"one spelling vanishes",
       [&] { fs::remove(kx + "/A.Txt"); },
       "C:\\KX\\A.TXT",
       {"a.txt"},
       true},
      {"moved away",
       [&] { fs::rename(kx + "/a.txt", tree.host("a.txt")); },
       "C:\\KX\\A.TXT",
       {},
       false},
      {"moved back in upper case",
       [&] { fs::rename(tree.host("a.txt"), kx + "/A.TXT"); },
       "C:\\KX\\a.txt",
       {"A.TXT"},
       true},
      {"replaced by a directory",
       [&] {
         // The file has to go first. On a host that tells case apart, A.TXT and a.Txt could stand
         // side by side, and the search would find both.
         fs::remove(kx + "/A.TXT");
         fs::create_directory(kx + "/a.Txt");
       },
       "C:\\KX\\A.TXT",
       {"a.Txt"},
       false},
      {"vanishes",
       [&] { fs::remove(kx + "/a.Txt"); },
       "C:\\KX\\A.TXT",
       {},
       false},
  };
  for (const auto& s : steps) {
    s.act();
    SCOPED_TRACE(s.change);
    // kAttrAny lets the step that leaves a directory under the name still report it.
    EXPECT_EQ(Names(dos.Search(s.lookup, kAttrAny)), s.found);
    EXPECT_EQ(dos.FileExists(s.lookup), s.file);
    // A name that is not there keeps the case given.
    EXPECT_EQ(dos.ToHost(s.lookup),
              kx + "/" + (s.found.empty() ? s.lookup + 6 : s.found.front()));
    EXPECT_EQ(DirExists(dos, s.lookup), !s.found.empty() && !s.file);
  }
  EXPECT_EQ(listings, 0) << "a name lookup listed the directory";
}

TEST_F(LookupTest, ADirectoryReplacedUnderItsNameIsListedAfresh) {
  tree.write("KX/OLD.TXT", "");
  // This miss and the hit after it are asked before the swap, so that anything remembered about
  // the old KX would show up as a wrong answer below.
  EXPECT_FALSE(dos.FileExists("C:\\KX\\new.txt"));
  EXPECT_TRUE(dos.FileExists("C:\\KX\\old.txt"));
  // The whole folder swapped for another one, and its parent moved.
  fs::rename(tree.host("KX"), tree.host("GONE"));
  tree.write("KX/NEW.TXT", "");
  EXPECT_TRUE(dos.FileExists("C:\\KX\\new.txt"));
  EXPECT_FALSE(dos.FileExists("C:\\KX\\old.txt"));
  tree.write("P/KX/ONE.TXT", "");
  EXPECT_TRUE(dos.FileExists("C:\\P\\KX\\one.txt"));
  // Moving P leaves the KX inside it untouched, yet the path C:\P\KX now leads to another
  // directory. An answer kept by path alone would still find one.txt.
  fs::rename(tree.host("P"), tree.host("Q"));
  tree.write("P/KX/TWO.TXT", "");
  EXPECT_FALSE(dos.FileExists("C:\\P\\KX\\one.txt"));
  EXPECT_TRUE(dos.FileExists("C:\\P\\KX\\two.txt"));
  fs::remove_all(tree.host("P"));
  EXPECT_FALSE(dos.FileExists("C:\\P\\KX\\two.txt"));
  // With the parent folders gone too, the search comes back empty instead of throwing.
  EXPECT_TRUE(dos.Search("C:\\P\\KX\\TWO.TXT", kAttrAny).empty());
}

TEST_F(LookupTest, OneDirectoryUnderTwoPathsAndManyDirectories) {
  // Drive D: reaches KX through a link: a change is seen under both names.
  fs::create_directory_symlink(tree.host("KX"), tree.host("LINK"));
  DosFs two({{'C', tree.root().string()}, {'D', tree.host("LINK")}});
  EXPECT_FALSE(two.FileExists("C:\\KX\\X.TXT"));
  EXPECT_FALSE(two.FileExists("D:\\X.TXT"));
  tree.write("KX/x.txt", "");
  EXPECT_TRUE(two.FileExists("C:\\KX\\X.TXT"));
  EXPECT_TRUE(two.FileExists("D:\\X.TXT"));
  fs::remove(tree.host("KX/x.txt"));
  // The drives are asked in the opposite order this time, so neither relies on the other having
  // looked first.
  EXPECT_FALSE(two.FileExists("D:\\X.TXT"));
  EXPECT_FALSE(two.FileExists("C:\\KX\\X.TXT"));

  // More directories than the index keeps: those that gave way are listed
  // again, and answer rightly.
  for (int i = 0; i < 100; ++i)
    EXPECT_FALSE(dos.FileExists("C:\\D" + std::to_string(i) + "\\F.TXT"))
        << i;  // the directories do not exist yet
  for (int i = 0; i < 100; ++i) {
    tree.write("D" + std::to_string(i) + "/g.txt", "");
    EXPECT_FALSE(dos.FileExists("C:\\D" + std::to_string(i) + "\\F.TXT"));
  }
  // By now each directory has been looked at while it held only g.txt. The new f.txt must be found
  // whether or not that earlier index is still kept.
  for (int i = 0; i < 100; ++i) {
    tree.write("D" + std::to_string(i) + "/f.txt", "");
    EXPECT_TRUE(dos.FileExists("C:\\D" + std::to_string(i) + "\\F.TXT")) << i;
  }
}

TEST_F(LookupTest, PlainNamesAreFoundWithoutListing) {
  for (int i = 0; i < 300; ++i)
    tree.write("KX/S" + std::to_string(i) + ".KXM", "");
  tree.write("KX/low.efc", "");
  listings = 0;
  for (int i = 0; i < 300; ++i) {
    const std::string n = "C:\\KX\\s" + std::to_string(i);
    EXPECT_TRUE(dos.FileExists(n + ".kxm"));
    EXPECT_FALSE(dos.FileExists(n + ".STP"));
    // The name comes back as the host spells it: asking for s7.KXM gives S7.KXM.
    EXPECT_EQ(dos.FindFirst(n + ".KXM", kAttrArchive)->name,
              "S" + std::to_string(i) + ".KXM");
    EXPECT_FALSE(dos.Attributes(n + ".GO!"));
  }
  EXPECT_EQ(dos.ToHost("C:\\KX\\LOW.EFC"), tree.host("KX/low.efc"));
  // One listing at most for some 1200 lookups, hits and misses alike: the index is built once and
  // serves them all.
  EXPECT_LE(listings, 1);
  // A pattern is a listing by nature.
  listings = 0;
  // low.efc is in the folder as well, but the pattern leaves it out.
  EXPECT_EQ(dos.Search("C:\\KX\\*.KXM", kAttrArchive).size(), 300u);
  EXPECT_EQ(listings, 1);
}

TEST_F(LookupTest, ALookThatFailsIsAnErrorNotAbsence) {
  tree.write("KX/HERE.TXT", "text\r\n");
  tree.write("KX/UP/F.TXT", "");
  struct Case {
    const char* what;
    LookOp op;
    const char* rel;  // the host path whose look fails
    int err;
    std::function<void()> call;
    // The DOS code expected from the call, or 0 if it must not throw.
    int code;
  };
  // EACCES must come out as access denied, EIO and ENOMEM as a read error. ENOENT alone is no
  // error: the file is simply not there.
  const Case cases[] = {
      {"a plain name, the directory's status", LookOp::kStatus, "KX", EIO,
       [&] { dos.FileExists("C:\\KX\\MISSING.TXT"); }, kDosReadError},
      {"a plain name, the entry's status", LookOp::kStatus, "KX/HERE.TXT",
       EACCES, [&] { dos.FindFirst("C:\\KX\\HERE.TXT", 0); }, kDosAccessDenied},
      {"a pattern, the listing", LookOp::kList, "KX", EACCES,
       [&] { dos.Search("C:\\KX\\*.*", kAttrAny); }, kDosAccessDenied},
      {"a pattern, an entry's status", LookOp::kStatus, "KX/HERE.TXT", EIO,
       [&] { dos.Search("C:\\KX\\*.TXT", 0); }, kDosReadError},
      {"a directory on the way", LookOp::kStatus, "KX/UP", EACCES,
       [&] { dos.FileExists("C:\\KX\\UP\\F.TXT"); }, kDosAccessDenied},
      {"a path, a component", LookOp::kStatus, "KX", ENOMEM,
       [&] { dos.ToHost("C:\\KX\\HERE.TXT"); }, kDosReadError},
      {"attributes", LookOp::kStatus, "KX/HERE.TXT", EACCES,
       [&] { dos.Attributes("C:\\KX\\here.txt"); }, kDosAccessDenied},
      {"bytes of a file", LookOp::kStatus, "KX/HERE.TXT", EIO,
       [&] { dos.ReadBytes("C:\\KX\\HERE.TXT"); }, kDosReadError},
      {"a directory check", LookOp::kStatus, "KX/UP", EIO,
       [&] { DirExists(dos, "C:\\KX\\UP\\"); }, kDosReadError},
      {"a drive's root", LookOp::kStatus, "", EACCES,
       [&] { DirExists(dos, "C:\\"); }, kDosAccessDenied},
      {"opening a file", LookOp::kOpen, "KX/HERE.TXT", EACCES,
       [&] { dos.ReadLines("C:\\KX\\here.txt"); }, kDosAccessDenied},
      {"reading a file", LookOp::kRead, "KX/HERE.TXT", EIO,
       [&] { dos.ReadBytes("C:\\KX\\HERE.TXT"); }, kDosReadError},
      // A file read in pieces fails as one read whole.
      {"a file in pieces, its status", LookOp::kStatus, "KX/HERE.TXT", EIO,
       [&] { PieceReader in(dos, "C:\\KX\\HERE.TXT"); }, kDosReadError},
      {"a file in pieces, opening it", LookOp::kOpen, "KX/HERE.TXT", EACCES,
       [&] { PieceReader in(dos, "C:\\KX\\here.txt"); }, kDosAccessDenied},
      {"a file in pieces, reading it", LookOp::kRead, "KX/HERE.TXT", EIO,
       [&] {
         std::string s;
         PieceReader(dos, "C:\\KX\\HERE.TXT").ReadRest(s);
       },
       kDosReadError},
      // Absence reported by the host is absence.
      {"absent", LookOp::kStatus, "KX/HERE.TXT", ENOENT,
       [&] { EXPECT_FALSE(dos.FileExists("C:\\KX\\HERE.TXT")); }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Once with the index of KX fresh, once with it built earlier.
    for (int round = 0; round < 2; ++round) {
      if (round == 1) {
        // This lookup must come before FailAt, or a fault set on KX would strike here, outside
        // CodeOf.
        EXPECT_FALSE(dos.FileExists("C:\\KX\\NONE.TXT"));
      }
      FailAt(c.op, c.rel, c.err);
      EXPECT_EQ(CodeOf(c.call), c.code) << "round " << round;
      // Disarmed here so that the next round's warm-up lookup, and the check after the loop, run
      // without a fault.
      failErrno = 0;
    }
  }
  // None of the failures above may be remembered as absence.
  EXPECT_TRUE(dos.FileExists("C:\\KX\\here.txt"));
}

TEST_F(LookupTest, AnUnreadableDirectoryIsAnError) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every directory";
  // With mode 0 the directory can be neither listed nor entered. The mode is put back at the end,
  // because even its owner couldn't empty it otherwise.
  tree.write("KX/LOCKED/F.TXT", "");
  ::chmod(tree.host("KX/LOCKED").c_str(), 0);
  EXPECT_EQ(CodeOf([&] { dos.Search("C:\\KX\\LOCKED\\*.*", 0); }),
            kDosAccessDenied);
  // A plain name needs no listing by nature, but it must report the refusal too and not answer
  // false.
  EXPECT_EQ(CodeOf([&] { dos.FileExists("C:\\KX\\LOCKED\\F.TXT"); }),
            kDosAccessDenied);
  ::chmod(tree.host("KX/LOCKED").c_str(), 0755);
}

}  // namespace
}  // namespace hauler
