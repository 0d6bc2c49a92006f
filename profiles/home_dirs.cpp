// SPDX-License-Identifier: GPL-2.0-or-later
#include "profiles/home_dirs.h"

#include "util/text.h"

namespace hauler {

// Reads the home directories from the environment and words what is wrong with them.
// ReadHomeDirsOf goes through the HomeDir values, takes each variable's name from HomeDirVariable
// and its field from HomeDirPath, and returns a HomeDirsReading that keeps a single fault.
// HomeDirsFaultText then builds the message from that same reading. In both switches kKx breaks
// out to the return at the end.
std::string& HomeDirPath(HomeDirs& dirs, HomeDir dir) {
  switch (dir) {
    case HomeDir::kKx:
      break;
    case HomeDir::kRem:
      return dirs.remDir;
    case HomeDir::kHauler:
      return dirs.haulerDir;
  }
  return dirs.kxDir;
}

const char* HomeDirVariable(HomeDir dir) {
  switch (dir) {
    case HomeDir::kKx:
      break;
    case HomeDir::kRem:
      return "REMDIR";
    case HomeDir::kHauler:
      return "HAULERDIR";
  }
  return "KXDIR";
}

HomeDirsReading ReadHomeDirsOf(const Process& proc, const DosFs& fs) {
  HomeDirsReading r;
  using Fault = HomeDirsReading::Fault;
  // Once a fault stands, later calls change nothing, so the loops can run on: with KXDIR and
  // REMDIR both unset, where stays kKx.
  auto fail = [&r](Fault f, HomeDir dir) {
    if (r.ok()) {
      r.fault = f;
      r.where = dir;
    }
  };
  for (HomeDir dir : {HomeDir::kKx, HomeDir::kRem}) {
    const std::string value = proc.GetEnv(HomeDirVariable(dir));
    if (value.empty())
      fail(Fault::kNotSet, dir);
    else
      HomeDirPath(r.dirs, dir) = NormaliseDir(UpperText(value));
  }
  const std::string hauler = proc.GetEnv("HAULERDIR");
  // Has to follow the loop, as the default copies kxDir in its normalised form.
  r.dirs.haulerDir =
      hauler.empty() ? r.dirs.kxDir : NormaliseDir(UpperText(hauler));
  // An unset variable leaves its directory empty, so the disk is checked only when both required
  // ones are set.
  if (!r.ok()) return r;
  for (HomeDir dir : {HomeDir::kKx, HomeDir::kRem, HomeDir::kHauler})
    if (!DirExists(fs, HomeDirPath(r.dirs, dir))) fail(Fault::kMissing, dir);
  return r;
}

std::string HomeDirsFaultText(const DosFs& fs, const HomeDirsReading& r) {
  const std::string variable = HomeDirVariable(r.where);
  switch (r.fault) {
    case HomeDirsReading::Fault::kNone:
      return {};
    case HomeDirsReading::Fault::kNotSet:
      return variable + " is not set";
    case HomeDirsReading::Fault::kMissing:
      break;
  }
  // Why it cannot be found: an unmapped drive, or the host directory that
  // does not exist.
  HomeDirs dirs = r.dirs;
  // HomeDirPath wants a reference it may change, hence the copy of the const reading's dirs.
  const std::string& dir = HomeDirPath(dirs, r.where);
  std::string text = variable + "=" + dir + ": no such directory";
  const bool dosPath = dir.size() >= 2 && dir[1] == ':';
  if (auto host = fs.ToHost(dir)) {
    text += " (host " + *host + ")";
  } else if (dosPath) {
    text += std::string(" (drive ") + dir[0] +
            ": is not mapped; set HAULER_DRIVE_" + dir[0] +
            " to its host directory)";
  }
  return text;
}

}  // namespace hauler
