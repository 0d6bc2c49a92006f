// SPDX-License-Identifier: GPL-2.0-or-later
// The operator's check: what each home directory, the pass log, AT.KX and
// every station profile read as, and a finding for everything that reads
// otherwise than it was surely meant: a number that is none, a directory
// that is missing or cannot be written, what an editor put into a profile
// (a byte-order mark, tabs, a changed separator), settings a station never
// uses, a catalogue that lists the station's own uploads, check lines that
// call another program. `hauler-jobs check` shows it all; the pass logs a
// station's findings as warning lines.
#pragma once

#include <string>
#include <vector>

#include "profiles/context.h"

namespace hauler {

struct Finding {
  enum class Level { kWarning, kError };
  Level level = Level::kWarning;
  int line = 0;      // the profile's file line it is about, 0 when none
  std::string text;  // one sentence, CP437
};

// "line 19: TEXT", or the text alone.
std::string FindingText(const Finding& f);

// A setting, a variable or a file, and what it reads as.
struct Reading {
  std::string name;    // "MaxBytes", "KXDIR", "AT.KX"
  int line = 0;        // the profile's file line, 0 when none
  std::string text;    // as written; empty when not set
  std::string readAs;  // what the program takes it for
};

struct EnvironmentCheck {
  std::vector<Reading> readings;
  std::vector<Finding> findings;
};

// The drives, the three home directories, HAULER_LOG and AT.KX's check
// lines. program is the hauler the check lines should call (its path as
// the process gives it); its bytes are compared with what they call.
EnvironmentCheck CheckEnvironment(const Context& ctx,
                                  const std::string& program);

struct StationCheck {
  std::string call;
  std::string path;     // HAULERDIR + the file name
  bool loaded = false;  // false: the pass ends at this profile
  std::vector<Reading> settings;
  std::vector<Finding> findings;
};

// One profile of HAULERDIR, by its file name as the directory search gives
// it; ctx.home must be read.
StationCheck CheckStation(const Context& ctx, const std::string& fileName);

// The words of a pass that finds no profile: where it looked, and that
// HAULERDIR fell back to KXDIR when it is not set.
std::string NoProfileText(const Context& ctx);

}  // namespace hauler
