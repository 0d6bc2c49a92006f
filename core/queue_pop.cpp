// Queue-pop: the answer to the queue-pop line of a do-file. Removes the
// first record of the station's queue, with a small progress window.
#include <string>
#include <vector>

#include "core/drivers.h"
#include "dofile/efc_queue.h"
#include "ui/windows.h"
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

}  // namespace

void QueuePop(Context& ctx) {
  const std::string call = ctx.proc.Arg(2);
  Screen& s = ctx.con.screen;
  OpenWindow(ctx.con, 10, 10, 70, 15, 3, 0x040E, " Opdracht Updaten: " + call);
  s.TextColor(14);
  s.ClrScr();

  if (!CallNamesQueue(call)) return;
  const std::string queue = QueuePathOf(ctx.home.haulerDir, call);
  const auto entry = ctx.fs.FindFirst(queue, 0);
  if (!entry) return;

  s.GotoXY(2, 3);
  s.Write(" Bezig met inlezen, even geduld A.U.B.");
  std::vector<std::string> lines = ctx.fs.ReadLines(queue, kMaxText);
  const std::int64_t count = static_cast<std::int64_t>(lines.size());
  if (count == 0) {
    ctx.fs.Delete(queue);
    return;
  }

  const std::vector<std::string> kept(lines.begin() + 1, lines.end());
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
  s.WriteLn("  nog " + IntToText(count - 1) + " EFC opdrachten in " + call +
            ".EFC");
  ctx.con.Delay(2000);

  ReplaceFile(ctx.fs, queue, ctx.home.haulerDir + call + ".$#$", kept);
}

}  // namespace hauler
