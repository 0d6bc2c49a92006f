// SPDX-License-Identifier: GPL-2.0-or-later
// The terminal's timetable AT.KX: the lines due at one minute, or a whole
// day of them in time order, each run to its end before the next.
#pragma once
#include <ostream>
#include <string>
#include <vector>

#include "standin/net.h"
#include "standin/terminal.h"

namespace kxsim {

struct AtLine {
  int minute = 0;      // minutes after midnight
  std::string action;  // "*!!" + command line, or a do-file name
};

// The timed lines of a scheduler file ("HH:MM:" + action), in file order.
std::vector<AtLine> ParseSchedule(const std::vector<std::string>& lines);

// What a run of the terminal needs beyond its directories.
struct Runner {
  const hauler::DosFs& fs;
  TerminalEnv env;
  std::string world;    // in-process remote stations
  std::string connect;  // or the address of "kxsim serve"
  LinkTimes times;
  std::string date;  // "YYYY-MM-DD" of the simulated day
  std::ostream& out;
  std::string agw;  // or the AGW interface of a TNC: over the air
};

// Runs KXDIR\CALL.KXD (CALL a station name); returns its exit code
// (kNothingToRun when missing).
int RunStation(Runner& r, const std::string& call);
// The lines of AT.KX due at minute; the first exit code that is not 0.
int RunMinute(Runner& r, int minute);
// Every minute of the day after minute `after` (-1: from midnight) and
// before minute `before` that has lines, in order; AT.KX is read again
// after each minute, since the checks rewrite it.
int RunDay(Runner& r, int after = -1, int before = 24 * 60);

}  // namespace kxsim
