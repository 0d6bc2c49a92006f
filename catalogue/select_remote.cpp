// SPDX-License-Identifier: GPL-2.0-or-later
// Selection of remote files for download: the DirList walked once, each
// offered entry marked as seen, the chosen ones queued as download records.
#include "catalogue/select_remote.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "catalogue/dirlist.h"
#include "dofile/convert.h"
#include "dofile/efc_queue.h"
#include "profiles/station_files.h"
#include "profiles/station_lock.h"
#include "ui/colours.h"
#include "ui/windows.h"
#include "util/text.h"

namespace hauler {

namespace {

constexpr int kAnswerRow = 20;

std::string AnswerBar() {
  return std::string(20, ' ') + "ELECT" + std::string(14, ' ') + "OLGENDE" +
         std::string(31, ' ');
}

// An entry as the list area shows it: its text without the mark.
std::string Shown(const std::string& line) {
  return ShortenLeft(line.size() > 1 ? std::string_view(line).substr(1) : "",
                     76);
}

// A DirList line's text without its mark.
std::string EntryText(const std::string& line) {
  return line.size() > 1 ? line.substr(1) : std::string();
}

// The marks of the selection's copy put onto the DirList as it stands
// now: each entry the copy marks seen is seen, and what a capture added
// meanwhile stays as it came.
std::vector<std::string> Remarked(const std::vector<std::string>& now,
                                  const std::vector<std::string>& copy) {
  std::set<std::string> seen;
  for (const std::string& l : copy)
    if (!l.empty() && l[0] == '+') seen.insert(EntryText(l));
  std::vector<std::string> out;
  out.reserve(now.size());
  for (const std::string& l : now)
    out.push_back(seen.count(EntryText(l)) ? "+" + EntryText(l) : l);
  return out;
}

struct Selection {
  Selection(Context& c, const std::vector<std::string>& l,
            std::vector<std::string>& out)
      : ctx(c), lines(l), copy(out) {}

  Context& ctx;
  const std::vector<std::string>& lines;
  std::vector<std::string>& copy;
  std::size_t next = 0;  // the next DirList line to walk
  int listRow = 1;

  Screen& screen() { return ctx.con.screen; }

  void ToListArea() {
    screen().Window(2, 6, 78, 18);
    screen().TextBackground(kBlue);
    screen().TextColor(kLightCyan);
  }

  void DrawAnswerBar() {
    Screen& s = screen();
    s.Window(1, 1, Screen::kCols, Screen::kRows);
    s.TextBackground(kRed);
    s.TextColor(kWhite);
    s.GotoXY(2, kAnswerRow);
    s.Write(AnswerBar());
    s.TextColor(kYellow);
    s.GotoXY(21, kAnswerRow);
    s.Write("S");
    s.GotoXY(40, kAnswerRow);
    s.Write("V");
    s.TextBackground(kBlue);
    s.TextColor(kLightCyan);
  }

  // Esc: every line not walked yet goes to the copy as it stands and is
  // listed; the walk then ends.
  void ListTheRest() {
    ToListArea();
    screen().GotoXY(1, listRow);
    screen().WriteLn();
    for (; next < lines.size(); ++next) {
      copy.push_back(lines[next]);
      screen().WriteLn(Shown(lines[next]));
    }
    listRow = screen().WhereY();
  }

  std::string Ask(const std::string& line) {
    Console& con = ctx.con;
    screen().Write(Shown(line));
    listRow = screen().WhereY();
    DrawAnswerBar();

    std::string answer;
    while (UpperText(answer) != "S" && UpperText(answer) != "V") {
      con.ShowPointer();
      if (auto ev = con.PollMouse(); ev && ev->kind == MouseEvent::kPress &&
                                     ev->buttons != 0 &&
                                     ev->row + 1 == kAnswerRow) {
        int col = ev->col + 1;
        if (col >= 21 && col <= 26) answer = "S";
        if (col >= 40 && col <= 47) answer = "V";
      }
      while (con.KeyPressed()) {
        std::uint8_t c = con.ReadKey();
        if (c == 0) {
          // An extended key (its scan code follows) answers nothing.
          con.ReadKey();
          answer.clear();
        } else {
          answer.assign(1, static_cast<char>(c));
        }
      }
      if (answer == "\r") answer = "S";
      if (answer == " ") answer = "V";
      if (answer == "\x1b") {
        answer = "V";
        ListTheRest();
      }
    }
    ToListArea();
    screen().GotoXY(1, listRow);
    screen().WriteLn();
    return answer;
  }

  // Repaint the entry just answered, on the row above the cursor, yellow.
  void Highlight(const std::string& line) {
    int row = screen().WhereY();
    if (row == 1) row = 2;
    screen().GotoXY(1, row - 1);
    screen().TextColor(kYellow);
    screen().WriteLn(Shown(line));
    screen().TextColor(kLightCyan);
  }
};

// A station whose DirList can be selected from.
bool Selectable(const Context& ctx, const StationFiles& files) {
  const ProgramType t = ctx.profile.programType;
  return ctx.fs.FileExists(files.dirList) &&
         (t == ProgramType::KX || t == ProgramType::QZBOX);
}

// The walk over the DirList, each offered entry asked on the screen when
// visible.
RemoteSelection Walk(Context& ctx, const std::vector<std::string>& lines,
                     bool showAll, bool visible) {
  const StationProfile& p = ctx.profile;
  RemoteSelection out;
  out.dirList.reserve(lines.size());

  Selection sel(ctx, lines, out.dirList);
  if (visible) sel.ToListArea();
  while (sel.next < lines.size()) {
    const std::string& line = lines[sel.next++];
    out.dirList.push_back("+" +
                          (line.size() > 1 ? line.substr(1) : std::string()));
    if (!line.empty() && line[0] == '+' && !showAll) continue;
    std::string answer;
    if (visible) answer = sel.Ask(line);
    if (UpperText(answer) != "S" && !p.autoSelect) continue;
    if (visible) sel.Highlight(line);
    // The size is written without a sign: a negative listing gives 0.
    out.records.push_back(
        DownloadRecord(EntryPath(line),
                       IntToText(std::max<std::int32_t>(0, EntrySize(line)))));
  }
  return out;
}

// The queue first, then the list: should the rename fail, the entries
// stay new and are offered again, rather than being marked seen without
// their downloads. The records go in with one opening of the queue, so
// that queueing a whole catalogue costs one flush.
void PutInPlace(Context& ctx, const StationFiles& files,
                const RemoteSelection& s) {
  if (!s.records.empty()) {
    TextWriter queue = ctx.fs.Append(files.queue);
    for (const auto& r : s.records) queue.WriteLine(r);
    queue.Close();
  }
  ReplaceFile(ctx.fs, files.dirList, files.dirListTemp, s.dirList);
}

}  // namespace

int SelectRemoteFiles(Context& ctx, bool showAll) {
  const StationProfile& p = ctx.profile;
  const StationFiles files(ctx.home, p.call);
  if (!Selectable(ctx, files)) return 0;

  const bool visible = ctx.interactive() || !p.autoSelect;
  Console& con = ctx.con;
  if (visible) {
    con.StartMouse();
    MenuScreen(con, kBarForward);
    StatusLine(con, "Selecteer met S of <ENTER> Ga verder met V of <SPATIE>");
    DrawBox(con, 1, 5, 79, 21, kBlue, kLightCyan, "SELECT from " + p.call);
  }
  EnsureFileExists(ctx.fs, files.queue);
  const std::vector<std::string> lines = ctx.fs.ReadLines(files.dirList);
  RemoteSelection s = Walk(ctx, lines, showAll, visible);

  // The operator may take long over the list, so the menu takes the
  // station's lock only now, and puts the marks onto the list as it is
  // now: a capture may have added to it meanwhile. In a pass's turn the
  // lock is held and the list is the one read.
  const HeldLock lock = LockStation(ctx, p.call);
  if (lock.taken() && ctx.fs.FileExists(files.dirList)) {
    const std::vector<std::string> now = ctx.fs.ReadLines(files.dirList);
    if (now != lines) s.dirList = Remarked(now, s.dirList);
  }
  PutInPlace(ctx, files, s);
  if (visible) con.HidePointer();
  return static_cast<int>(s.records.size());
}

std::optional<RemoteSelection> AutoSelection(Context& ctx) {
  const StationFiles files(ctx.home, ctx.profile.call);
  if (!Selectable(ctx, files)) return std::nullopt;
  RemoteSelection s = Walk(ctx, ctx.fs.ReadLines(files.dirList), false, false);
  // A download that waits already is not queued twice: the entries of a
  // selection whose DirList was not written back are offered again.
  if (!s.records.empty())
    s.records = NotYetQueued(
        QueueFileLines(ctx, files).value_or(std::vector<std::string>{}),
        s.records);
  return s;
}

void QueueSelection(Context& ctx, const RemoteSelection& selection) {
  const StationFiles files(ctx.home, ctx.profile.call);
  EnsureFileExists(ctx.fs, files.queue);
  PutInPlace(ctx, files, selection);
}

}  // namespace hauler
