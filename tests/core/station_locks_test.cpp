// SPDX-License-Identifier: GPL-2.0-or-later
// The locks between programs, inside one process: another holder stands
// in for the other program (a second open of the lock file). A program
// waits up to its bound on the fixed clock, says so once, and past the
// bound changes nothing; what a dead holder left half-written goes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/drivers.h"
#include "core/startup.h"
#include "platform/file_lock.h"
#include "profiles/config_error.h"
#include "profiles/station_lock.h"
#include "station/profile_lines.h"
#include "support/fixture.h"
#include "ui/windows.h"
#include "util/crc32.h"

namespace hauler {
namespace {

using testing::LayoutA;
using testing::Settings;
using testing::TestWorld;
using Lines = std::vector<std::string>;

const Lines kQueue = {"B\\FILES\\A.ZIP|0", "A12|300", "D//PAR|C:\\PAR.TXT"};

struct Locks : ::testing::Test {
  Locks() {
    w.con.windows.sound = false;
    w.ctx.lockWaitSeconds = 5;
    w.ctx.sayWaiting = [this](const std::string& text) {
      said.push_back(text);
    };
    w.tree.writeLines("KX/AT.KX", {"# eigen regels"});
    w.tree.writeLines(
        "HAULER/PI8KX.KXM",
        LayoutA(Settings("KX", {{2, "C:\\UP"}, {10, "3"}, {18, "JA"}}), {}));
    w.tree.mkdir("UP");
    w.tree.writeLines("HAULER/PI8KX.EFC", kQueue);
  }
  // Another program's hold of a lock file.
  FileLock Other(const std::string& path) {
    return FileLock(w.fs, path, w.clock, 0);
  }
  void Pop(const std::string& tag) {
    w.ctx.runMode = RunMode::kQueuePop;
    w.proc.args = {"hauler", "EFC", "PI8KX", tag};
    QueuePop(w.ctx);
    CloseWindow(w.con);
  }
  TestWorld w;
  std::vector<std::string> said;
};

TEST_F(Locks, QueuePopWaitsForTheStationSaysSoOnceAndGivesUpChangingNothing) {
  FileLock pass = Other("C:\\HAULER\\PI8KX.LCK");
  EXPECT_THROW(Pop(Crc32Text("A12|300")), LockTimeout);
  EXPECT_EQ(w.lines("HAULER/PI8KX.EFC"), kQueue);
  EXPECT_FALSE(w.tree.exists("HAULER/PI8KX.$#$"));
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0],
            "waiting up to 5 s for C:\\HAULER\\PI8KX.LCK, held by another "
            "program");
  EXPECT_GE(w.clock.slept, 5000);
  // Let go: the terminal's next run of the same line takes its record.
  pass.Release();
  w.con.windows.entries.clear();
  Pop(Crc32Text("A12|300"));
  EXPECT_EQ(w.lines("HAULER/PI8KX.EFC"),
            (Lines{"B\\FILES\\A.ZIP|0", "D//PAR|C:\\PAR.TXT"}));
  EXPECT_EQ(said.size(), 1u);
}

// A program killed while it held the lock left its temporary: the next
// holder removes it (every writer of it holds that lock).
TEST_F(Locks, TheNextHolderRemovesWhatADeadOneLeftHalfWritten) {
  w.tree.write("HAULER/PI8KX.$J$", "B\\FILES\\A.ZIP|0\r\nA1");
  w.tree.write("KX/PI8KX.KD$", "!PA3");
  Pop(Crc32Text("A12|300"));
  EXPECT_FALSE(w.tree.exists("HAULER/PI8KX.$J$"));
  EXPECT_FALSE(w.tree.exists("KX/PI8KX.KD$"));
  EXPECT_TRUE(said.empty());
}

TEST_F(Locks, APassWaitsForAtKxThenForEachStationAndGivesUp) {
  const std::string at = w.tree.read("KX/AT.KX");
  w.unattended();
  {
    FileLock other = Other("C:\\KX\\AT.KXL");
    EXPECT_THROW(ForwardingPass(w.ctx), LockTimeout);
    EXPECT_FALSE(w.tree.exists("KX/AT.$$$"));
    EXPECT_FALSE(w.tree.exists("KX/PI8KX.KXD"));
  }
  {
    FileLock other = Other("C:\\HAULER\\PI8KX.LCK");
    EXPECT_THROW(ForwardingPass(w.ctx), LockTimeout);
    EXPECT_FALSE(w.tree.exists("KX/PI8KX.KXD"));
    EXPECT_EQ(w.lines("HAULER/PI8KX.EFC"), kQueue);
  }
  EXPECT_EQ(w.tree.read("KX/AT.KX"), at);
  EXPECT_EQ(said.size(), 2u);
  EXPECT_TRUE(w.ctx.locksHeld.empty());
  // Both free: the pass runs, and its own selection inside the turn does
  // not wait for the lock the turn holds.
  w.tree.writeLines("HAULER/PI8KX.DIR", {" \\FILES\\NEW.ZIP 200"});
  EXPECT_THROW(ForwardingPass(w.ctx), ExitRequest);
  EXPECT_EQ(w.lines("HAULER/PI8KX.DIR"), Lines{"+\\FILES\\NEW.ZIP 200"});
  EXPECT_TRUE(w.tree.exists("KX/PI8KX.KXD"));
  EXPECT_NE(w.tree.read("KX/AT.KX"), at);
  EXPECT_FALSE(w.tree.exists("KX/AT.$$$"));
  EXPECT_EQ(said.size(), 2u);
}

TEST(LockWaitSetting, AnInvalidValueEndsTheRunAsAWrongSetUp) {
  for (const char* value : {"abc", "-1", "90000", "1.5"}) {
    TestWorld w;
    w.unattended();
    w.proc.args = {"hauler", "C"};
    w.proc.env["KXDIR"] = "C:\\KX";
    w.proc.env["REMDIR"] = "C:\\REM";
    w.proc.env["HAULER_LOCK_WAIT"] = value;
    try {
      RunHauler(w.ctx);
      FAIL() << value;
    } catch (const ConfigError& e) {
      EXPECT_EQ(e.message, std::string("hauler: HAULER_LOCK_WAIT=") + value +
                               ": not a number of seconds from 0 to 86400");
    }
    EXPECT_FALSE(w.tree.exists("KX/AT.KX")) << value;
  }
  TestWorld w;
  w.proc.env["HAULER_LOCK_WAIT"] = "15";
  EXPECT_EQ(ReadLockWait(w.ctx), "");
  EXPECT_EQ(w.ctx.lockWaitSeconds, 15);
}

}  // namespace
}  // namespace hauler
