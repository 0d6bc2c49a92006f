// SPDX-License-Identifier: GPL-2.0-or-later
// The three home directories from the environment, as every program of
// HAULER reads them: KXDIR and REMDIR must be set, HAULERDIR defaults to
// KXDIR; each is upper-cased and ends in "\", and each must exist. The
// first thing wrong is named with the text the programs print.
#pragma once

#include <string>

#include "platform/dosfs.h"
#include "platform/process.h"
#include "profiles/context.h"

namespace hauler {

enum class HomeDir { kKx, kRem, kHauler };

// "KXDIR", "REMDIR" or "HAULERDIR".
const char* HomeDirVariable(HomeDir dir);

// The directory of dirs that the variable names.
std::string& HomeDirPath(HomeDirs& dirs, HomeDir dir);

struct HomeDirsReading {
  enum class Fault { kNone, kNotSet, kMissing };
  HomeDirs dirs;  // as read; a variable not set is empty
  Fault fault = Fault::kNone;
  HomeDir where = HomeDir::kKx;  // the first variable at fault
  // The fault for this variable's step, or kNone.
  Fault FaultOf(HomeDir dir) const {
    return fault != Fault::kNone && where == dir ? fault : Fault::kNone;
  }
  bool ok() const { return fault == Fault::kNone; }
};

// The variables read and the directories checked in the order the
// programs show them: KXDIR and REMDIR set, then KXDIR, REMDIR and
// HAULERDIR present.
HomeDirsReading ReadHomeDirsOf(const Process& proc, const DosFs& fs);

// What is wrong, for stderr after the program's name: "KXDIR is not set",
// or "KXDIR=C:\KX\: no such directory" with the host directory looked
// for, or the drive that is not mapped.
std::string HomeDirsFaultText(const DosFs& fs, const HomeDirsReading& r);

}  // namespace hauler
