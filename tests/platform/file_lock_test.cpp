// SPDX-License-Identifier: GPL-2.0-or-later
// The lock primitive and the writes that must stay safe while programs
// overlap: bounded waits on the injected clock, lock files that are never
// trusted for more than their lock, appends that land at the end, and
// temporaries that follow no link.
#include "platform/file_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/atomic_file.h"
#include "platform/fault.h"
#include "support/fixture.h"

namespace hauler {
namespace {

using testing::TempTree;
namespace fsys = std::filesystem;

struct LockTest : ::testing::Test {
  ~LockTest() override { fault::Disarm(); }
  bool IsLink(const std::string& rel) const {
    return fsys::is_symlink(tree.host(rel));
  }
  void Link(const std::string& target, const std::string& rel) const {
    fsys::create_symlink(target, tree.host(rel));
  }
  TempTree tree;
  DosFs fs{{{'C', tree.root().string()}}};
  FixedClock clock{{2026, 3, 5}, 10};
};

TEST(LockWait, AcceptedForms) {
  const struct {
    const char* text;
    std::optional<int> seconds;
  } cases[] = {
      {"", kDefaultLockWaitSeconds},
      {"0", 0},
      {"5", 5},
      {"0060", 60},
      {"86400", 86400},
      {"86401", std::nullopt},
      {"999999", std::nullopt},
      {"-1", std::nullopt},
      {"+5", std::nullopt},
      {"1.5", std::nullopt},
      {"10s", std::nullopt},
      {" 5", std::nullopt},
      {"abc", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ParseLockWait(c.text), c.seconds) << c.text;
}

TEST_F(LockTest, HeldElsewhereWaitsSaysSoOnceAndGivesUpAtTheBound) {
  FileLock first(fs, "C:\\A.LCK", clock, 60);
  ASSERT_TRUE(first.held());
  EXPECT_TRUE(tree.exists("A.LCK"));
  // A second open of the file is another holder, as another program is.
  int said = 0;
  try {
    FileLock second(fs, "C:\\A.LCK", clock, 3, [&] { ++said; });
    FAIL() << "the lock is held";
  } catch (const LockTimeout& e) {
    EXPECT_EQ(e.path(), "C:\\A.LCK");
    EXPECT_NE(std::string(e.what()).find("C:\\A.LCK"), std::string::npos);
  }
  EXPECT_EQ(said, 1);
  EXPECT_GE(clock.slept, 3000);
  EXPECT_LT(clock.slept, 3100);
  // 0: one try, no wait and nothing said.
  clock.slept = 0;
  EXPECT_THROW(FileLock(fs, "C:\\A.LCK", clock, 0, [&] { ++said; }),
               LockTimeout);
  EXPECT_EQ(said, 1);
  EXPECT_EQ(clock.slept, 0);
  // Let go, it is had at once; the file stays, empty.
  first.Release();
  FileLock again(fs, "C:\\A.LCK", clock, 0);
  EXPECT_TRUE(again.held());
  EXPECT_EQ(tree.read("A.LCK"), "");
}

TEST_F(LockTest, AKilledHolderLetsGo) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SystemClock real;
    FileLock held(fs, "C:\\A.LCK", real, 0);
    (void)!write(ready[1], "x", 1);
    pause();
    _exit(0);
  }
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  EXPECT_THROW(FileLock(fs, "C:\\A.LCK", clock, 1), LockTimeout);
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  close(ready[0]);
  close(ready[1]);
  // Nothing of the dead holder is trusted: the same file, free again.
  FileLock after(fs, "C:\\A.LCK", clock, 0);
  EXPECT_TRUE(after.held());
}

TEST_F(LockTest, ALinkOrAFifoAtTheLocksNameIsAnErrorThatNamesIt) {
  Link(tree.host("VICTIM"), "L.LCK");
  try {
    FileLock l(fs, "C:\\L.LCK", clock, 1);
    FAIL() << "a link is followed";
  } catch (const IoError& e) {
    EXPECT_NE(std::string(e.what()).find("C:\\L.LCK"), std::string::npos);
  }
  EXPECT_FALSE(tree.exists("VICTIM"));
  ASSERT_EQ(mkfifo(tree.host("F.LCK").c_str(), 0644), 0);
  EXPECT_THROW(FileLock(fs, "C:\\F.LCK", clock, 1), IoError);
}

TEST_F(LockTest, OpeningTheLockFilePassesTheFaultPoint) {
  fault::Arm(1, fault::Mode::kError);
  EXPECT_THROW(FileLock(fs, "C:\\A.LCK", clock, 1), IoError);
  EXPECT_FALSE(tree.exists("A.LCK"));
  fault::Arm(0, fault::Mode::kError);
  { FileLock l(fs, "C:\\A.LCK", clock, 1); }
  EXPECT_EQ(fault::Log(), std::vector<std::string>{"lock C:\\A.LCK"});
}

// An append holds the file's own lock from its look at the end to its
// last write, so another append waits for it; and it writes at the end as
// the file is then, after what a writer that takes no lock added meanwhile.
TEST_F(LockTest, AnAppendHoldsTheFileAndWritesAtItsEndAsItIsThen) {
  tree.write("Q.EFC", "one\r\n\x1a");
  const std::string host = tree.host("Q.EFC");
  int ready[2], go[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(go), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    TextWriter w = fs.Append("C:\\Q.EFC");
    w.WriteLine("two");
    char c = 'x';
    (void)!write(ready[1], &c, 1);
    (void)!read(go[0], &c, 1);
    w.Close();
    _exit(0);
  }
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  const int probe = open(host.c_str(), O_RDONLY);
  EXPECT_NE(flock(probe, LOCK_EX | LOCK_NB), 0);
  const int other = open(host.c_str(), O_WRONLY | O_APPEND);
  ASSERT_EQ(write(other, "ext\r\n", 5), 5);
  close(other);
  ASSERT_EQ(write(go[1], "x", 1), 1);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(flock(probe, LOCK_EX | LOCK_NB), 0);
  close(probe);
  for (int fd : {ready[0], ready[1], go[0], go[1]}) close(fd);
  EXPECT_EQ(tree.read("Q.EFC"), "one\r\next\r\ntwo\r\n");
}

TEST_F(LockTest, NoWriteFollowsALinkAtATemporarysName) {
  tree.write("VICTIM", "precious\r\n");
  const std::string victim = tree.host("VICTIM");
  for (const std::string& target : {victim, tree.host("ABSENT")}) {
    SCOPED_TRACE(target);
    Link(target, "T.$");
    try {
      AtomicFile f(fs, "C:\\T.TXT", "C:\\T.$");
      FAIL() << "a temporary was opened through a link";
    } catch (const IoError& e) {
      EXPECT_NE(std::string(e.what()).find("C:\\T.$"), std::string::npos);
    }
    // A link to a file stands for one; a dangling one is refused.
    try {
      EnsureFileExists(fs, "C:\\T.$");
      EXPECT_EQ(target, victim);
    } catch (const IoError&) {
      EXPECT_NE(target, victim);
    }
    EXPECT_THROW(fs.Append("C:\\T.$"), IoError);
    EXPECT_TRUE(IsLink("T.$"));
    fsys::remove(tree.host("T.$"));
  }
  EXPECT_EQ(tree.read("VICTIM"), "precious\r\n");
  EXPECT_FALSE(tree.exists("ABSENT"));
  // A log the operator made a link may be followed.
  Link(victim, "LOG");
  TextWriter log = fs.Append("C:\\LOG", Links::kFollow);
  log.Write("line\n");
  log.Close();
  EXPECT_EQ(tree.read("VICTIM"), "precious\r\nline\n");
}

// A leftover temporary that shares its file with another name (a hard
// link) is removed, never written into; a leftover link is left to the
// writer, which refuses it.
TEST_F(LockTest, ALeftoverTemporaryIsReplacedNotWrittenThrough) {
  tree.write("VICTIM", "precious\r\n");
  ASSERT_EQ(link(tree.host("VICTIM").c_str(), tree.host("T.$").c_str()), 0);
  AtomicFile f(fs, "C:\\T.TXT", "C:\\T.$");
  f.WriteLine("new");
  f.Commit();
  EXPECT_EQ(tree.read("T.TXT"), "new\r\n");
  EXPECT_EQ(tree.read("VICTIM"), "precious\r\n");

  tree.write("OLD.$", "half");
  Link(tree.host("VICTIM"), "L.$");
  RemoveLeftover(fs, "C:\\OLD.$");
  RemoveLeftover(fs, "C:\\L.$");
  RemoveLeftover(fs, "C:\\NONE.$");
  EXPECT_FALSE(tree.exists("OLD.$"));
  EXPECT_TRUE(IsLink("L.$"));
  EXPECT_EQ(tree.read("VICTIM"), "precious\r\n");
}

}  // namespace
}  // namespace hauler
