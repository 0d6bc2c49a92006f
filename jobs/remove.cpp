// SPDX-License-Identifier: GPL-2.0-or-later
// hauler-jobs rm: one record out of a station's queue, through the atomic
// writer, and the standing do-file checked for that job's block.
#include <string>
#include <vector>

#include "dofile/dofile_lines.h"
#include "dofile/efc_queue.h"
#include "jobs/jobs.h"
#include "profiles/station_files.h"
#include "profiles/station_lock.h"
#include "util/crc32.h"
#include "util/text.h"

namespace hauler::jobs {

namespace {

// Compares upper-cased base names, so call must already be in upper case, as RemoveJob passes it.
bool StationExists(const Context& ctx, const std::string& call) {
  for (const DirEntry& e :
       ctx.fs.Search(ctx.home.haulerDir + "*.KXM", kAttrArchive))
    if (UpperText(BaseName8(e.name)) == call) return true;
  return false;
}

// A record number as typed: decimal digits only, 1 or more.
std::size_t ParseIndex(std::string_view n) {
  // Zero stands for every refused text, since records count from 1: "", "0" and "12a" all give 0.
  // Six digits at most keep v within 999999, so it cannot overflow; "007" gives 7.
  if (n.empty() || n.size() > 6) return 0;
  std::size_t v = 0;
  for (char c : n) {
    if (c < '0' || c > '9') return 0;
    v = v * 10 + static_cast<std::size_t>(c - '0');
  }
  return v;
}

}  // namespace

Outcome RemoveJob(Context& ctx, std::string_view callArg, std::string_view n,
                  bool withDoFile) {
  const std::string call = UpperText(callArg);
  const std::string& dir = ctx.home.haulerDir;
  if (call.empty() || !StationExists(ctx, call))
    return {kExitNoInput, "",
            "hauler-jobs: no station " + call + " in HAULERDIR " + dir +
                " (no " + call + ".KXM)"};
  // From reading the queue to its rename and the do-file's removal.
  const HeldLock station = LockStation(ctx, call);
  const StationFiles files(ctx.home, call);
  const std::string& queue = files.queue;
  if (!ctx.fs.FileExists(queue))
    return {kExitNoInput, "",
            "hauler-jobs: " + call + " has no queued jobs (no " + queue + ")"};
  std::vector<std::string> lines = ctx.fs.ReadLines(queue, kMaxText);
  const std::size_t index = ParseIndex(n);
  // The upper bound also makes the index - 1 accesses below valid; an empty queue refuses every
  // number.
  if (index == 0 || index > lines.size())
    return {kExitNoInput, "",
            "hauler-jobs: no job " + std::string(n) + " in the queue of " +
                call + " (it holds " + std::to_string(lines.size()) +
                (lines.size() == 1 ? " line)" : " lines)")};

  // A copy, because the erase below shifts the later lines into this place and the report still
  // needs the text.
  const std::string record = lines[index - 1];
  // The tag comes from the record's text alone, not its position, so two identical records share
  // one tag.
  const std::string tag = Crc32Text(record);
  const std::string& doFile = files.doFile;
  const bool stands = ctx.fs.FileExists(doFile);
  bool holdsJob = false, untagged = false;
  if (stands) {
    for (const std::string& l : ctx.fs.ReadLines(doFile, kMaxText)) {
      // Lines that yield nothing are passed over. An empty tag cannot be matched to a record, so
      // it is noted apart from a true match.
      const auto t = ReadQueuePopLine(l, call);
      if (!t) continue;
      if (t->empty())
        untagged = true;
      else if (*t == tag)
        holdsJob = true;
    }
  }

  lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(index - 1));
  // The queue goes first: if this throws, the do-file has not been touched. Removing the last
  // record leaves an empty queue file, not a missing one.
  ReplaceFile(ctx.fs, queue, files.queueEditTemp, lines);
  Outcome o;
  o.out = "removed job " + std::to_string(index) + " of " + call + ": " +
          record + "\n";
  if (!stands) return o;
  // Untagged lines are reason enough for withDoFile to delete, as they may concern this job.
  // Without it, a certain match is reported ahead of the untagged lines when both occur.
  if (holdsJob || untagged) {
    if (withDoFile) {
      ctx.fs.Delete(doFile);
      o.out += "removed the do-file " + doFile +
               ": the next pass writes it again without the job\n";
    } else if (holdsJob) {
      o.out += "the do-file " + doFile +
               " still holds this job: it would run once more at the next "
               "connection (--with-dofile removes the do-file)\n";
    } else {
      o.out += "the do-file " + doFile +
               " has queue-pop lines that name no records: they may take "
               "the wrong jobs (--with-dofile removes the do-file)\n";
    }
  } else {
    o.out += "the do-file " + doFile + " does not hold this job\n";
  }
  return o;
}

}  // namespace hauler::jobs
