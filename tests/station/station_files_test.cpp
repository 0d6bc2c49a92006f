// SPDX-License-Identifier: GPL-2.0-or-later
#include "profiles/station_files.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "util/text.h"

namespace hauler {
namespace {

// Every name of every call, upper-cased as a DOS search sees it, with the
// roles that use it. A temporary must have one role alone: two writers
// through one temporary spoil each other's file (AT.$$$ was once both the
// selection's DirList copy for a station AT and the scheduler file's
// temporary, when HAULERDIR = KXDIR). So must a lock file: one that is
// also a station's file would be rewritten under its holder, and one that
// two stations share would make them wait for each other.
TEST(StationFiles, TemporariesAndLocksNeverCoincide) {
  const std::vector<std::string> calls = {"AT",  "PI8KX", "PD2GP", "KX", "DIR",
                                          "EFC", "KD",    "MS",    "A",  "AT1"};
  const std::vector<HomeDirs> homes = {
      {"C:\\KX\\", "C:\\REM\\", "C:\\HAULER\\"},
      {"C:\\KX\\", "C:\\REM\\", "C:\\KX\\"},  // HAULERDIR unset
      {"C:\\KX\\", "C:\\KX\\", "C:\\KX\\"},
      {"C:\\KX\\", "C:\\HAULER\\", "C:\\HAULER\\"},
  };
  for (const HomeDirs& home : homes) {
    std::map<std::string, std::set<std::string>> roles;
    std::set<std::string> temps;
    for (const std::string& call : calls) {
      const StationFiles f(home, call);
      const auto names = f.Names();
      const auto tmp = f.Temporaries();
      for (std::size_t i = 0; i < names.size(); ++i) {
        const bool shared = names[i] == f.scheduler ||
                            names[i] == f.schedulerTemp ||
                            names[i] == f.schedulerLock;
        roles[UpperText(names[i])].insert((shared ? std::string("*") : call) +
                                          "#" + std::to_string(i));
      }
      for (const auto& t : tmp) temps.insert(UpperText(t));
      for (const auto& l : f.Locks()) temps.insert(UpperText(l));
      // A system message to this call, its number and its temporary.
      const std::string base = home.remDir + call;
      roles[UpperText(base + ".000")].insert(call + "#msg");
      roles[UpperText(MessageTempOf(base))].insert(call + "#msgtemp");
      temps.insert(UpperText(MessageTempOf(base)));
    }
    for (const std::string& t : temps)
      EXPECT_EQ(roles[t].size(), 1u)
          << t << " has " << roles[t].size() << " roles, HAULERDIR "
          << home.haulerDir << " KXDIR " << home.kxDir;
  }
}

TEST(StationFiles, KnownNames) {
  const StationFiles f({"C:\\KX\\", "C:\\REM\\", "C:\\HAULER\\"}, "PI8KX");
  EXPECT_EQ(f.profile, "C:\\HAULER\\PI8KX.KXM");
  EXPECT_EQ(f.profileTemp, "C:\\HAULER\\PI8KX.$");
  EXPECT_EQ(f.queue, "C:\\HAULER\\PI8KX.EFC");
  EXPECT_EQ(f.queueTemp, "C:\\HAULER\\PI8KX.~$$");
  EXPECT_EQ(f.queuePopTemp, "C:\\HAULER\\PI8KX.$#$");
  EXPECT_EQ(f.dayFileTemp, "C:\\HAULER\\PI8KX.DA$");
  EXPECT_EQ(f.messageIntent, "C:\\HAULER\\PI8KX.MS!");
  EXPECT_EQ(f.messageIntentTemp, "C:\\HAULER\\PI8KX.M!$");
  EXPECT_EQ(f.doFile, "C:\\KX\\PI8KX.KXD");
  EXPECT_EQ(f.scheduler, "C:\\KX\\AT.KX");
  EXPECT_EQ(f.schedulerTemp, "C:\\KX\\AT.$$$");
  EXPECT_EQ(f.lock, "C:\\HAULER\\PI8KX.LCK");
  EXPECT_EQ(f.schedulerLock, "C:\\KX\\AT.KXL");
}

}  // namespace
}  // namespace hauler
