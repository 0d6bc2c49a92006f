// SPDX-License-Identifier: GPL-2.0-or-later
// hauler-jobs: every station's uploads, queued jobs and catalogue state,
// with what the next pass will do with each, and the removal of one job.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dofile/plan.h"
#include "profiles/context.h"

namespace hauler::jobs {

// The exit codes of hauler-jobs besides 0, as the README's table has them
// for every program: 75 a lock not had in time (kExitLockTimeout,
// platform/file_lock.h) and 78 configuration (kExitConfig,
// profiles/config_error.h) come from their own places.
inline constexpr int kExitWarnings = 1;  // check: warnings, no errors
inline constexpr int kExitUsage = 64;    // a wrong command line
inline constexpr int kExitData = 65;     // add: a job that cannot be queued
inline constexpr int kExitNoInput = 66;  // no such station, job or file
inline constexpr int kExitIoError = 74;  // a file could not be read or written

// Day and month as the day file holds them (it keeps no year).
struct DayMonth {
  int day = 0, month = 0;
};

struct StationState {
  std::string call;
  std::string profileFile;  // the name as the directory search returned it
  bool loaded = false;      // false: the profile cannot be loaded
  StationProfile profile;
  std::vector<int> hours;  // forwarding hours, as AT.KX will hold them
  Plan plan;

  // Catalogue state.
  bool catalogueUsed = false;  // CatalogDays > 0 and not a GP station
  std::optional<DayMonth> lastRequest;
  std::optional<Date> nextDue;    // first day the request is made (today on)
  bool markerStands = false;      // <CALL>.GO! stands: a request is pending
  bool saveFileWaits = false;     // <CALL>.STP
  bool messageListWaits = false;  // <CALL>.LST
  bool dirListExists = false;
  int dirEntries = 0, dirNew = 0, dirSeen = 0;

  // The standing do-file.
  bool doFileStands = false;
  int doLines = 0, doUploads = 0, doJobs = 0, doTaggedJobs = 0;
  bool doCatalogue = false, doReverse = false;

  std::string addressee;
  int messagesWaiting = 0;  // system messages for the addressee in REMDIR

  // What `hauler-jobs check` finds in the profile.
  int warnings = 0, errors = 0;
};

// Every station in the pass's order, or only the named calls (any case).
std::vector<StationState> Survey(Context& ctx,
                                 const std::vector<std::string>& calls);

// 80 columns, aligned, sizes in human units; colour with ANSI sequences.
std::string FormatPlain(const Context& ctx,
                        const std::vector<StationState>& stations, bool colour);

// The documented JSON shape (docs/HAULER-JOBS.md), UTF-8, one object.
std::string FormatJson(const Context& ctx,
                       const std::vector<StationState>& stations);

// What an item is, as both formats name it.
struct ItemView {
  std::string kind;        // upload, read, download, send, command, none
  std::string target;      // file name, message number, path or command
  std::string verdict;     // goes, waits, removed, dropped, stays
  std::string reason;      // see docs/HAULER-JOBS.md; empty when none
  std::int64_t over = 0;   // waits: bytes over the room left
  bool reposted = false;   // a mailbox upload, posted at every connection
  bool neverFits = false;  // an upload larger than the limit on its own
};
ItemView ViewOf(const StationState& st, const PlanItem& item);

// A size in human units: "999 B", "1.5 KB", "12.0 MB".
std::string HumanSize(std::int64_t bytes);

struct Outcome {
  int code = 0;       // exit code
  std::string out;    // for stdout (CP437 text, line ends as LF)
  std::string error;  // for stderr (the same)
};

// check [CALL...]: the environment and the named profiles (all when none)
// with their findings; exit 0 clean, 1 warnings, 78 errors, 66 a call that
// names no station. homeRead: the home directories could be read (else only
// the environment is checked). out is UTF-8 already.
Outcome RunCheck(Context& ctx, const std::vector<std::string>& calls, bool json,
                 bool homeRead);

// add CALL KIND ARGS...: args is CALL, the kind and its arguments
// ("read N SIZE", "download PATH SIZE", "send FILE DIR", "command TEXT
// [FILE]"); deleteAfter is send's --delete. The record is built and checked
// as the menu's dialogs do and appended under the station's lock.
Outcome AddJob(Context& ctx, const std::vector<std::string>& args,
               bool deleteAfter);

// Removes record n (1-based, as the listing numbers them) of the station's
// queue. With withDoFile a standing do-file that would still run the job
// (or whose queue-pop lines name no records) is removed as well.
Outcome RemoveJob(Context& ctx, std::string_view call, std::string_view n,
                  bool withDoFile);

}  // namespace hauler::jobs
