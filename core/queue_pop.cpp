// SPDX-License-Identifier: GPL-2.0-or-later
// Queue-pop: the answer to the queue-pop line of a do-file. Removes the
// record the line names by its tag (the first record when the line has no
// tag, as do-files of older versions have), with a small progress window.
#include <string>
#include <vector>

#include "core/drivers.h"
#include "dofile/dofile_lines.h"
#include "dofile/efc_queue.h"
#include "profiles/pass_log.h"
#include "profiles/station_files.h"
#include "profiles/station_lock.h"
#include "ui/colours.h"
#include "ui/windows.h"
#include "util/crc32.h"
#include "util/text.h"

namespace hauler {

namespace {

constexpr int kBarCells = 50;

// The call comes from the command line: one that reaches outside HAULERDIR
// or holds a wildcard names no queue.
bool CallNamesQueue(std::string_view call) {
  if (call.find("..") != std::string_view::npos) return false;
  for (char c : call)
    if (c == '\\' || c == '/' || c == ':' || c == '*' || c == '?') return false;
  return true;
}

// The index of the record to remove: the first whose tag matches, the
// first of all without a tag; lines.size() when none.
std::size_t RecordToRemove(const std::vector<std::string>& lines, bool tagged,
                           std::string_view tag) {
  if (!tagged) return 0;
  const std::optional<std::string> want = ReadQueuePopTag(tag);
  if (!want) return lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (Crc32Text(lines[i]) == *want) return i;
  return lines.size();
}

}  // namespace

void QueuePop(Context& ctx) {
  const std::string call = ctx.proc.Arg(2);
  const bool tagged = ctx.proc.ArgCount() >= 3;
  const std::string tag = ctx.proc.Arg(3);
  Screen& s = ctx.con.screen;
  OpenWindow(ctx.con, 10, 10, 70, 15, 3, WindowColours(kYellow, kRed),
             " Opdracht Updaten: " + call);
  s.TextColor(kYellow);
  s.ClrScr();

  if (!CallNamesQueue(call)) return;
  const StationFiles files(ctx.home, call);
  const std::string& queue = files.queue;
  if (!ctx.fs.FindFirst(queue, 0)) return;
  // From reading the queue to its rename: a pass converts it meanwhile.
  const HeldLock station = LockStation(ctx, call);
  const auto entry = ctx.fs.FindFirst(queue, 0);
  if (!entry) return;

  s.GotoXY(2, 3);
  s.Write(" Bezig met inlezen, even geduld A.U.B.");
  std::vector<std::string> lines = ctx.fs.ReadLines(queue, kMaxText);
  const std::int64_t count = static_cast<std::int64_t>(lines.size());
  if (count == 0) {
    if (!tagged) ctx.fs.Delete(queue);
    return;
  }

  const std::size_t drop = RecordToRemove(lines, tagged, tag);
  const bool found = drop < lines.size();
  std::vector<std::string> kept = lines;
  if (found) kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(drop));
  const std::int64_t total = entry->size;
  std::int64_t done = 0;
  s.GotoXY(2, 3);
  s.Write(std::string(kBarCells, '\xFE'));
  for (const std::string& line : kept) {
    done += static_cast<std::int64_t>(line.size()) + 1;
    s.GotoXY(2, 3);
    if (done > 0 && total > 0) {
      std::int64_t cells = done / (total / kBarCells + 1);
      if (cells > kBarCells) cells = kBarCells;
      s.Write(std::string(static_cast<std::size_t>(cells), '\xB2'));
      s.GotoXY(54, 3);
      s.Write(IntToText(2 * cells) + "%");
    }
  }
  s.GotoXY(2, 3);
  s.Write(std::string(kBarCells, '\xB2'));
  s.GotoXY(54, 3);
  s.Write("100%");

  ctx.con.Delay(500);
  s.ClrScr();
  s.GotoXY(2, 3);
  s.WriteLn("  nog " + IntToText(std::int64_t(kept.size())) +
            " EFC opdrachten in " + call + ".EFC");
  ctx.con.Delay(2000);

  // No record of that tag: it was taken out by an earlier run of the same
  // line, and the queue stays as it is.
  if (!found) return;
  ReplaceFile(ctx.fs, queue, files.queuePopTemp, kept);
  LogEvent(ctx, call + " queue-pop removed " + lines[drop]);
}

}  // namespace hauler
