// SPDX-License-Identifier: GPL-2.0-or-later
// The program-wide state of one run, owned here and passed by reference to
// every operation of the station layer and the core.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/clock.h"
#include "platform/dosfs.h"
#include "platform/file_lock.h"
#include "platform/process.h"
#include "profiles/station_profile.h"
#include "ui/console.h"

namespace hauler {

enum class RunMode { kInteractive, kCheck, kQueuePop };

struct HomeDirs {
  std::string kxDir;  // upper case, no blanks, ends in "\"
  std::string remDir;
  std::string haulerDir;
};

// Counters of one station's turn, shared by the upload walk and the queue
// conversion. 64-bit so that large sizes cannot wrap under the limit.
struct PassCounters {
  std::int64_t files = 0;
  std::int64_t bytes = 0;
  std::int64_t actions = 0;
};

struct PaneCursor {
  int x = 1, y = 1;
};

// The do-file being written: its lines go to the temporary sibling, which
// takes the real name (path) only when the station's turn is complete.
struct DoFile {
  std::string path;
  AtomicFile out;
  void Line(std::string_view text) { out.WriteLine(text); }
  void Lines(const std::vector<std::string>& lines) {
    for (const std::string& l : lines) out.WriteLine(l);
  }
};

struct Context {
  Context(Console& c, DosFs& f, Clock& k, Process& p)
      : con(c), fs(f), clock(k), proc(p) {}

  Console& con;
  DosFs& fs;
  Clock& clock;
  Process& proc;

  // Start-up and run mode.
  std::string modeArgument;
  RunMode runMode = RunMode::kInteractive;
  // The menu run; the check and queue-pop runs are unattended.
  bool interactive() const { return runMode == RunMode::kInteractive; }
  bool unattended() const { return !interactive(); }
  HomeDirs home;
  std::string startDir;
  int startCursorX = 1, startCursorY = 1;

  // The current station.
  StationProfile profile;

  // The forwarding pass.
  PassCounters pass;
  PaneCursor leftPane, rightPane;
  DoFile doFile;
  bool newFiles = false;   // set by CheckNewEntries
  DirEntry currentUpload;  // the upload walk's current search record
  // AT.KX's temporary while a pass builds it (dofile/scheduler.h): open
  // from the pass's start to its finish, which alone syncs it before the
  // rename; the pass holds AT.KX's lock all that time.
  TextWriter schedulerTemp;
  std::string schedulerTail;  // its last 128 bytes

  // The locks that keep programs apart (profiles/station_lock.h): how
  // long a program waits for one (HAULER_LOCK_WAIT), the lock files this
  // run holds (upper-cased), and where an unattended run says, once, that
  // it waits (the menu says so on its status line).
  int lockWaitSeconds = kDefaultLockWaitSeconds;
  std::set<std::string> locksHeld;
  std::function<void(const std::string&)> sayWaiting;
  // Where an unattended run says a warning that is not a station's (a pass
  // that finds no profile): stderr in hauler.
  std::function<void(const std::string&)> sayWarning;
};

// Ends the run through the orderly exit: start directory back, cursor
// shown, (interactive) the start-up window closed, cursor to its start
// position. Throws ExitRequest{0}.
// The about line left on row 25 and printed after the terminal is given
// back.
std::string AboutLine();

[[noreturn]] void ExitProgram(Context& ctx);

}  // namespace hauler
