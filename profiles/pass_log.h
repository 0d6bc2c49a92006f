// SPDX-License-Identifier: GPL-2.0-or-later
// The pass log: with HAULER_LOG=FILE set, every check and queue-pop run
// appends one line an event to FILE, "YYYY-MM-DD HH:MM:SS " and the text.
// Nothing is written when the variable is unset or empty, nor in the
// interactive menu. FILE is a host path (absolute, or relative to the
// directory the program was started in) or a DOS path on a mapped drive.
//
// The texts, one event a line (CALL is the station's call):
//   start <arguments>                         a run begins, e.g. "start C"
//   end <code>[ <reason>]                     the run ends with that exit code
//   CALL uploads <files> files <bytes> bytes  the upload walk's result
//   CALL job written <record>                 a queue record became a block
//   CALL job deferred <record> (<reason>)     kept for a later pass
//   CALL job removed <record> (<reason>)      dropped from the queue
//   CALL catalogue requested                  the catalogue block was written
//   CALL new file <name>                      a new remote file was listed
//   CALL new directory <dir>                  a new remote directory was seen
//   CALL message filed <file>                 a system message was filed
//   CALL queue-pop removed <record>           queue-pop took its record
//   waiting up to <n> s for <lock>, held by another program
//                                             the run waits for a lock
// A station's uploads are logged when there are any. A deferred job's
// reason: "byte limit reached" or "no download block for GP"; a removed
// job's: "larger than the byte limit", "invalid name", "invalid size",
// "file missing" or "not a record" (a blank line is dropped unlogged).
// A plan of the next pass (dofile/plan.h) logs nothing: its sink keeps
// what the turn decides instead.
#pragma once

#include <string>
#include <string_view>

#include "profiles/context.h"

namespace hauler {

// The log file named by HAULER_LOG, made absolute; empty when unset.
std::string PassLogPath(const Context& ctx);

// One line "YYYY-MM-DD HH:MM:SS text" appended to the pass log, when the
// run is unattended and HAULER_LOG is set. A failing write ends the run
// with a run-time I/O error, as every file operation does.
void LogEvent(Context& ctx, std::string_view text);

// LogEvent with the loaded station's call and a blank before text.
void LogStationEvent(Context& ctx, std::string_view text);

}  // namespace hauler
