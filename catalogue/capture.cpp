// SPDX-License-Identifier: GPL-2.0-or-later
// Capture processing: the save file <CALL>.STP into the DirList, with the
// two panes, the directory checks and the new-files notice.
#include "catalogue/capture.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/dirlist.h"
#include "catalogue/messages.h"
#include "platform/piece_reader.h"
#include "profiles/pass_log.h"
#include "profiles/pass_shared.h"
#include "profiles/station_files.h"
#include "ui/colours.h"
#include "ui/held_lines.h"
#include "ui/windows.h"
#include "util/text.h"

namespace hauler {

namespace {

// Text areas of the two panes.
constexpr Rect kNewPane = Inside(kNewFilesFrame);
constexpr Rect kSavePane = Inside(kSaveFileFrame);

// Character of a 1-based column; a column past the end reads as 0, which
// no test accepts.
char Col(std::string_view line, std::size_t col) {
  return col >= 1 && col <= line.size() ? line[col - 1] : '\0';
}

// Columns a..b (1-based, inclusive), as far as the line reaches.
std::string_view Cols(std::string_view line, std::size_t a, std::size_t b) {
  if (a < 1 || a > line.size() || b < a) return {};
  return line.substr(a - 1, b - a + 1);
}

template <std::size_t N>
std::string Sample(std::string_view line,
                   const std::array<std::size_t, N>& cols) {
  std::string s;
  for (std::size_t c : cols) s += Col(line, c);
  return s;
}

// Optional leading blanks, an optional sign, one or more digits, nothing
// else (a sample of at most five columns is always within range).
bool IsWholeNumber(std::string_view s) {
  return ReadNumber(s, kDecimal).has_value();
}

// A file entry of layout A or B (or the second column of B): the digit
// sample, no "Dir", no link status line, long enough, the date and time
// separators in place.
bool IsListedFile(std::string_view line,
                  const std::array<std::size_t, 5>& digits, std::size_t dirCol,
                  std::size_t minLength,
                  const std::array<std::size_t, 4>& marks) {
  // The cheap tests first: most lines fail one of them.
  return line.size() > minLength && Col(line, marks[0]) == '/' &&
         Col(line, marks[1]) == '/' && Col(line, marks[2]) == ':' &&
         Col(line, marks[3]) == ':' &&
         Cols(line, dirCol, dirCol + 2) != "Dir" &&
         !line.starts_with("CONNECTED") && !line.starts_with("DISCONNECTED") &&
         IsWholeNumber(Sample(line, digits));
}

// An echo width that cuts nothing.
constexpr std::size_t kWhole = std::string_view::npos;

// The state of one capture run.
struct Capture {
  Capture(Context& c, bool shown, DirListIndex& known)
      : ctx(c), interactive(shown), list(known) {}

  Context& ctx;
  bool interactive;
  DirListIndex& list;
  // Every remote directory met, in the order of the listing; checked
  // against the profile together at the end.
  std::vector<std::string> directories;

  std::string currentDir;
  std::string candidate;
  std::string listing;
  bool inCatalogue = false;
  long newCount = 0;
  int saveRow = 1, newRow = 1;
  // The echoes of the file entries, held until the screen is needed for
  // anything else: of a long listing only the last rows can be seen.
  HeldLines saveLines{kSavePane};
  HeldLines newLines{kNewPane};

  // The screen for everything but the held echoes, which are written
  // first.
  Screen& screen() {
    Flush();
    return ctx.con.screen;
  }

  // Writes the held echoes; the window and the cursor are then where
  // writing each echo at once would have left them.
  void Flush() {
    if (!saveLines.holding() && !newLines.holding()) return;
    Screen& s = ctx.con.screen;
    Rect window = s.ClipWindow();
    int x = s.WhereX(), y = s.WhereY();
    if (saveLines.holding()) {
      window = kSavePane;
      x = 1;
      y = saveLines.Row();
    }
    newLines.Flush(s);
    saveLines.Flush(s);
    WindowOn(s, window);
    s.GotoXY(x, y);
  }

  // Two blanks and the echo written on the save-file pane at the cursor,
  // with a line end, held when it can be. An echo longer than width
  // shows its end, after a "~" (ShortenLeft).
  void EchoSave(std::string_view text, std::size_t width) {
    std::string_view lead = "  ";
    if (text.size() > width) {
      lead = "  ~";
      text = text.substr(text.size() - (width - 1));
    }
    Screen& s = ctx.con.screen;
    const bool fresh = !saveLines.holding();
    if ((!fresh || (s.ClipWindow() == kSavePane && s.WhereX() == 1)) &&
        saveLines.Hold(s.WhereY(), s.TextAttr(), lead, text))
      return;
    screen().Write(lead);
    screen().WriteLn(text);
  }

  // The save pane's cursor row.
  int SaveRow() {
    return saveLines.holding() ? saveLines.Row() : ctx.con.screen.WhereY();
  }

  // Back to the save-file pane at its row. The colours stay as they are:
  // after a status line the echoes go on in its white on blue.
  void ToSavePane() {
    WindowOn(screen(), kSavePane);
    screen().GotoXY(1, saveRow);
  }

  void Status(std::string_view text) {
    Flush();
    if (interactive) StatusLine(ctx.con, text);
  }

  void CheckDirectory(std::string_view dir) { directories.emplace_back(dir); }

  void CatalogueHeader(std::string_view line, std::size_t i) {
    inCatalogue = true;
    std::string dir;
    if (i + 9 < line.size())
      dir = line.substr(i + 9, line.size() - 1 - (i + 9));
    if (dir == "*.*") dir = "\\";
    if (dir.ends_with("*.*")) dir.resize(dir.size() - 4);
    if (dir.ends_with("*")) dir.clear();
    currentDir = NormaliseDir(dir);
    saveRow = screen().WhereY();
    Status("Directory Controle:  " + TrimPath(currentDir));
    CheckDirectory(TrimPath(currentDir));
    Status("Updating: " + currentDir);
    ToSavePane();
  }

  void DirectoryEntry(std::string_view name, bool followUp) {
    std::string d = TrimPath(currentDir + NormaliseDir(name));
    if (d.empty()) return;
    saveRow = screen().WhereY();
    Status("Directory Controle:  " + d);
    CheckDirectory(d);
    if (followUp) Status("Updating: " + currentDir);
    ToSavePane();
  }

  // A file entry: known, or new (appended, logged, listed). The echo on
  // the save-file pane is echo, cut by EchoSave to width.
  void FileEntry(std::string_view entry, std::string_view echo,
                 std::size_t width, std::string_view nameField) {
    // One buffer for the candidates of the whole capture.
    candidate.assign(1, ' ');
    candidate += currentDir;
    candidate += entry;
    if (candidate.size() > kMaxText) candidate.resize(kMaxText);
    // The known-entry test, and the append of a new entry, in one.
    if (list.KnowsOrAppends(candidate)) {
      EchoSave(echo, width);
      return;
    }
    ++newCount;
    LogStationEvent(ctx, "new file " + EntryPath(candidate));
    EchoSave(echo, width);
    saveRow = SaveRow();
    const std::int32_t size = ListingSize(entry);
    // Held, the listing line skips the way to its pane and back: the
    // window is the save-file pane again after it, the cursor at saveRow.
    listing.clear();
    AppendListingLine(listing, nameField, size);
    if (ctx.con.screen.ClipWindow() == kSavePane &&
        newLines.Hold(newRow, ctx.con.screen.TextAttr(), " ", listing)) {
      newRow = newLines.Row();
      return;
    }
    WindowOn(screen(), kNewPane);
    screen().GotoXY(1, newRow);
    screen().WriteLn(" " + listing);
    newRow = screen().WhereY();
    ToSavePane();
  }

  void DriveHeader(std::string_view line) {
    currentDir = NormaliseDir(line.substr(0, line.size() - 1));
    saveRow = screen().WhereY();
    Status("Updating: " + currentDir);
    ToSavePane();
  }

  void Line(std::string_view l) {
    while (!l.empty() && l.back() == ' ') l.remove_suffix(1);

    if (inCatalogue && l.ends_with("Bytes free")) inCatalogue = false;

    if (!inCatalogue)
      for (std::size_t i = l.find("//CAT of"); i != std::string_view::npos;
           i = l.find("//CAT of", i + 1))
        CatalogueHeader(l, i);

    // Layout A.
    if (Cols(l, 14, 16) == "Dir") DirectoryEntry(Cols(l, 1, 12), true);
    if (IsListedFile(l, {23, 27, 29, 33, 39}, 14, 38, {25, 28, 34, 37}))
      FileEntry(l, l, 29, Cols(l, 1, 12));

    // Layout B, first column and second column.
    if (Cols(l, 13, 15) == "Dir") DirectoryEntry(Cols(l, 1, 12), true);
    // A one-column line is 38 characters once its trailing blanks are
    // gone: it needs 38, not more.
    if (IsListedFile(l, {22, 26, 28, 32, 38}, 13, 37, {24, 27, 33, 36})) {
      std::string_view e = Cols(l, 1, 38);
      FileEntry(e, e, kWhole, Cols(l, 1, 12));
    }
    if (l.size() > 40) {
      if (Cols(l, 53, 55) == "Dir") DirectoryEntry(Cols(l, 41, 52), false);
      if (IsListedFile(l, {62, 66, 68, 72, 78}, 53, 76, {64, 67, 73, 76})) {
        std::string_view e = Cols(l, 41, 78);
        FileEntry(e, e, kWhole, Cols(l, 41, 52));
      }
    }

    // Drive header "X:\DIR:".
    if (!l.empty() && l.back() == ':' && Cols(l, 2, 3) == ":\\") DriveHeader(l);

    // Layout C, under a drive or catalogue header only.
    if (!currentDir.empty() && l.size() > 28 && Col(l, 26) == '-' &&
        Col(l, 29) == '-' &&
        IsWholeNumber(Sample(l, std::array<std::size_t, 4>{25, 27, 28, 30}))) {
      std::string_view e =
          l.substr(std::min(l.find_first_not_of(' '), l.size()));
      FileEntry(e, Cols(e, 1, 31), kWhole, Cols(e, 1, 12));
    }
  }
};

}  // namespace

std::string TrimPath(std::string_view path) {
  std::string p(path);
  if (!p.empty() && p.back() == '\\') p.pop_back();
  if (!p.empty() && p.front() == '\\') p.erase(0, 1);
  if (p.empty()) return "\\";
  if (p.back() == '.') return {};
  return p;
}

void ProcessCapture(Context& ctx) {
  const StationProfile& p = ctx.profile;
  const std::string savePath = StationFiles(ctx.home, p.call).saveFile;
  auto found = ctx.fs.FindFirst(savePath, 0);
  if (!found) return;

  const bool interactive = ctx.interactive();
  Console& con = ctx.con;
  if (interactive) {
    MenuScreen(con, kBarTitle);
    DrawBox(con, kNewFilesFrame, kBlue, kYellow, "NIEUW");
    DrawBox(con, kSaveFileFrame, kBlue, kYellow, "SAVE FILE");
  } else {
    OpenWindow(con, kNewFilesFrame, 2, WindowColours(kYellow, kRed), "NIEUW");
    OpenWindow(con, kSaveFileFrame, 2, WindowColours(kYellow, kRed),
               "SAVE FILE");
  }

  // A DOS search reports names in upper case.
  const std::string station = UpperText(BaseName8(found->name));
  const std::string dirListPath = StationFiles(ctx.home, station).dirList;
  EnsureFileExists(ctx.fs, dirListPath);

  DirListIndex list(ctx.fs, dirListPath);
  Capture cap(ctx, interactive, list);
  cap.ToSavePane();
  try {
    // The save file is read a piece at a time and split into lines as it
    // comes; only the DirList is held whole.
    PieceReader in(ctx.fs, savePath);
    if (!in.is_open())
      throw IoError(kDosFileNotFound, savePath, "cannot open " + savePath);
    // The new entries are at most about as long as the lines they came
    // from plus their directory.
    list.ReserveAppends(in.size() + in.size() / 2);
    // Each line is looked at a few lines after the DirList's slots for it
    // were fetched ahead (guessed as an entry under the current
    // directory), so that the lookups do not wait for memory one by one.
    // The lines wait in copies of their own: a piece is read over by the
    // next one.
    constexpr std::size_t kAhead = 8;
    std::array<std::string, kAhead> ahead;
    std::size_t first = 0, held = 0;
    auto line = [&](std::string_view l) {
      std::string_view entry =
          l.substr(std::min(l.find_first_not_of(' '), l.size()));
      list.Prefetch(cap.currentDir, entry);
      if (held < kAhead) {
        ahead[(first + held++) % kAhead].assign(l);
        return;
      }
      cap.Line(ahead[first]);
      ahead[first].assign(l);
      first = (first + 1) % kAhead;
    };
    constexpr std::size_t kPiece = 256 * 1024;
    std::string piece(kPiece, '\0');
    TextLineSplitter lines(kMaxText);
    for (std::size_t n; (n = in.Read(piece.data(), piece.size())) > 0;)
      lines.Feed(std::string_view(piece).substr(0, n), line);
    lines.Finish(line);
    for (std::size_t i = 0; i < held; ++i)
      cap.Line(ahead[(first + i) % kAhead]);
    cap.Flush();
  } catch (...) {
    // The screen as far as the capture got.
    cap.Flush();
    throw;
  }

  // Everything the capture found goes out at the end, the save file last:
  // an interrupted capture is done again from the start and loses
  // nothing. The profile copy with the new directories first, then the
  // messages (the new directories', the new files'), then the profile,
  // then the new entries of the DirList; the batch's record, written
  // before the first message, keeps a capture done again from filing one
  // twice, and goes once the profile and the DirList hold what the
  // messages tell. Only then the save file goes.
  const std::string addressee = MessageAddressee(ctx);
  MessageBatch batch(ctx, StationFiles(ctx.home, p.call));
  ProfileCopy profile =
      AddNewDirectories(ctx, p.sysop, ctx.home.haulerDir, ctx.home.remDir,
                        cap.directories, addressee, p.call, batch);
  const std::string notice = "Er zijn " + IntToText(cap.newCount) +
                             " nieuwe File(s) bij " + station + ".";
  if (cap.newCount != 0) batch.Add(notice, ctx.home.remDir + addressee);
  batch.Reserve();
  batch.FileAll();
  profile.Take();
  list.Close();
  batch.Settle();

  if (interactive) StatusLine(con, "Wissen Save File..");
  con.Delay(1000);
  ctx.fs.Delete(savePath);

  if (!interactive) {
    CloseWindow(con);
    CloseWindow(con);
    if (cap.newCount != 0) {
      OpenWindow(con, 10, 10, 70, 14, 3, WindowColours(kYellow, kRed),
                 "SYSTEEM MELDING " + ctx.proc.Arg(2));
      con.screen.GotoXY(2, 2);
      con.screen.Write(notice);
      con.screen.WriteLn();
      con.Delay(3000);
      CloseWindow(con);
    }
  }
}

}  // namespace hauler
