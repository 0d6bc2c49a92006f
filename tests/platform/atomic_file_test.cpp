// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/atomic_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "platform/fault.h"
#include "support/fixture.h"

namespace hauler {
namespace {

using testing::TempTree;

struct AtomicFileTest : ::testing::Test {
  AtomicFileTest() { tree.mkdir("D"); }
  ~AtomicFileTest() override { fault::Disarm(); }
  std::set<std::string> Names() const {
    std::set<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(tree.host("D")))
      out.insert(e.path().filename().string());
    return out;
  }
  TempTree tree;
  DosFs fs{{{'C', tree.root().string()}}};
};

TEST_F(AtomicFileTest, CommitReplacesAndAbandonLeavesTheOldFile) {
  tree.write("D/T.TXT", "old\r\n");
  {
    AtomicFile f(fs, "C:\\D\\T.TXT", "C:\\D\\T.$");
    f.WriteLine("new");
    EXPECT_EQ(tree.read("D/T.TXT"), "old\r\n");  // nothing under the name yet
    f.Commit();
  }
  EXPECT_EQ(tree.read("D/T.TXT"), "new\r\n");
  EXPECT_EQ(Names(), std::set<std::string>{"T.TXT"});
  // Abandoned (an early return, an exception): the temporary goes.
  try {
    AtomicFile f(fs, "C:\\D\\T.TXT", "C:\\D\\T.$");
    f.WriteLine("half");
    throw std::runtime_error("turn failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(tree.read("D/T.TXT"), "new\r\n");
  EXPECT_EQ(Names(), std::set<std::string>{"T.TXT"});
}

TEST_F(AtomicFileTest, CommitNewNeverOverwrites) {
  tree.write("D/M.001", "first");
  AtomicFile f(fs, "C:\\D\\M.001", "C:\\D\\M.MS$");
  f.Write("second");
  EXPECT_FALSE(f.CommitNew());
  EXPECT_EQ(tree.read("D/M.001"), "first");
  AtomicFile g(fs, "C:\\D\\M.002", "C:\\D\\M.MS$");
  g.Write("second");
  EXPECT_TRUE(g.CommitNew());
  EXPECT_EQ(tree.read("D/M.002"), "second");
  EXPECT_EQ(Names(), (std::set<std::string>{"M.001", "M.002"}));
}

// Every operation of a replacement failing in turn, then cut: the target
// is old or new, never partial; after an error the temporary is gone,
// after a power cut it lies where it was (nothing runs after a cut).
TEST_F(AtomicFileTest, FaultAtEveryOperationOfAReplacement) {
  const std::vector<std::string> lines(5000, "a line of the new file");
  std::string whole;
  for (const auto& l : lines) whole += l + "\r\n";
  fault::Arm(0, fault::Mode::kError);
  tree.write("D/T.TXT", "old");
  ReplaceFile(fs, "C:\\D\\T.TXT", "C:\\D\\T.$", lines);
  const long total = fault::Operations();
  // create, two writes (the text is larger than a chunk), sync, rename,
  // directory sync.
  EXPECT_EQ(total, 6) << ::testing::PrintToString(fault::Log());
  for (auto mode : {fault::Mode::kError, fault::Mode::kPowerCut}) {
    for (long n = 1; n <= total; ++n) {
      tree.write("D/T.TXT", "old");
      fault::Arm(n, mode);
      bool threw = false;
      try {
        ReplaceFile(fs, "C:\\D\\T.TXT", "C:\\D\\T.$", lines);
      } catch (const IoError& e) {
        threw = mode == fault::Mode::kError;
        EXPECT_EQ(e.code(), kDosWriteError);
      } catch (const fault::PowerCut& c) {
        threw = mode == fault::Mode::kPowerCut;
        EXPECT_EQ(c.operation, n);
      }
      fault::Disarm();
      EXPECT_TRUE(threw) << n;
      const std::string now = tree.read("D/T.TXT");
      EXPECT_TRUE(now == "old" || now == whole) << n;
      EXPECT_EQ(now == whole, n >= 6) << n;  // renamed before the dir sync
      if (mode == fault::Mode::kError || n >= 6) {
        EXPECT_FALSE(tree.exists("D/T.$")) << n;
      } else if (n > 1) {
        EXPECT_TRUE(tree.exists("D/T.$")) << "power cut at " << n;
      }
      std::error_code ec;
      std::filesystem::remove(tree.host("D/T.$"), ec);
    }
  }
}

// After a power cut nothing more happens: no write, no delete.
TEST_F(AtomicFileTest, NothingHappensAfterAPowerCut) {
  tree.write("D/A.TXT", "a");
  fault::Arm(1, fault::Mode::kPowerCut);
  EXPECT_THROW(fs.Delete("C:\\D\\A.TXT"), fault::PowerCut);
  EXPECT_TRUE(fault::PoweredOff());
  EXPECT_THROW(fs.Create("C:\\D\\B.TXT"), fault::PowerCut);
  EXPECT_THROW(fs.Rename("C:\\D\\A.TXT", "C:\\D\\C.TXT"), fault::PowerCut);
  fault::Disarm();
  EXPECT_EQ(Names(), std::set<std::string>{"A.TXT"});
}

// The screen log grows by appends of bytes as given (no CR LF, no Ctrl-Z
// rule), each one passing the fault point; a failure only says false.
TEST_F(AtomicFileTest, LogAppenderAddsBytesAndNeverThrows) {
  const LogAppender log(tree.host("D/screen.log"));
  fault::Arm(0, fault::Mode::kError);
  EXPECT_TRUE(log.Append("one\n"));
  tree.write("D/screen.log", tree.read("D/screen.log") + "\x1A");
  EXPECT_TRUE(log.Append("two\n\n"));
  EXPECT_EQ(tree.read("D/screen.log"), "one\n\x1Atwo\n\n");
  EXPECT_EQ(fault::Log(),
            (std::vector<std::string>{"append " + tree.host("D/screen.log"),
                                      "append " + tree.host("D/screen.log")}));
  fault::Arm(1, fault::Mode::kError);
  EXPECT_FALSE(log.Append("lost\n"));
  EXPECT_EQ(tree.read("D/screen.log"), "one\n\x1Atwo\n\n");
  EXPECT_FALSE(LogAppender(tree.host("D")).Append("x"));  // a directory
  EXPECT_FALSE(LogAppender().Append("x"));
  fault::Arm(1, fault::Mode::kPowerCut);
  EXPECT_THROW(log.Append("cut\n"), fault::PowerCut);
  fault::Disarm();
  EXPECT_EQ(tree.read("D/screen.log"), "one\n\x1Atwo\n\n");
}

}  // namespace
}  // namespace hauler
