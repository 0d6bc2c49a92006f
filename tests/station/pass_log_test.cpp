// SPDX-License-Identifier: GPL-2.0-or-later
#include "profiles/pass_log.h"

#include <gtest/gtest.h>

#include "support/fixture.h"

namespace hauler {
namespace {

using testing::TestWorld;

TEST(PassLogTest, StampedLinesOnlyUnattendedAndOnlyWhenNamed) {
  TestWorld w({}, {2026, 3, 5}, 9);
  w.unattended();
  LogEvent(w.ctx, "start C");  // HAULER_LOG unset: nothing
  EXPECT_FALSE(w.tree.exists("pass.log"));

  // A DOS path on a mapped drive and a host path name the same file.
  w.proc.env["HAULER_LOG"] = "C:\\PASS.LOG";
  LogEvent(w.ctx, "start C");
  LogEvent(w.ctx, "PI8KX catalogue requested");
  w.proc.env["HAULER_LOG"] = w.tree.host("PASS.LOG");
  LogEvent(w.ctx, "end 0");
  w.interactive();
  LogEvent(w.ctx, "the menu logs nothing");
  EXPECT_EQ(w.tree.read("PASS.LOG"),
            "2026-03-05 09:00:00 start C\n"
            "2026-03-05 09:00:00 PI8KX catalogue requested\n"
            "2026-03-05 09:00:00 end 0\n");
}

TEST(PassLogTest, AnUnwritableLogIsAnIoError) {
  TestWorld w;
  w.unattended();
  w.proc.env["HAULER_LOG"] = "C:\\NODIR\\PASS.LOG";
  EXPECT_THROW(LogEvent(w.ctx, "start C"), IoError);
}

}  // namespace
}  // namespace hauler
