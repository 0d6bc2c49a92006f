// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/startup.h"

#include <array>
#include <string>

#include "core/drivers.h"
#include "profiles/config_error.h"
#include "profiles/home_dirs.h"
#include "profiles/pass_log.h"
#include "profiles/station_lock.h"
#include "ui/colours.h"
#include "ui/windows.h"
#include "util/text.h"

namespace hauler {

// Turns the command line into a run mode, reads the home directories and the lock wait, and then
// hands the run to queue-pop, the forwarding pass or the main menu. RunHauler drives the sequence,
// and the functions above it share their results through the Context: the mode, the home
// directories and the console. The mode must be chosen first, because drawing, pauses and failure
// reports differ between interactive and unattended runs. The mode argument is the first argument
// cut to 8 characters in upper case, or "X" when there is none, so "efc" and "EFC" are alike.
std::string ModeArgumentOf(const Process& proc) {
  std::string arg = proc.ArgCount() == 0 ? "X" : Cut(proc.Arg(1), 8);
  return Cut(UpperText(arg), 8);
}

// Any argument that begins with C counts as the check pass, so "CHECK" does as well as "C", while
// EFC must match in full. The test for empty guards the index, since an argument may be given as
// "". main asks this before a console exists, to decide whether a missing terminal matters.
bool IsUnattendedMode(const std::string& modeArgument) {
  return (!modeArgument.empty() && modeArgument[0] == 'C') ||
         modeArgument == "EFC";
}

void ChooseRunMode(Context& ctx) {
  ctx.modeArgument = ModeArgumentOf(ctx.proc);
  // EFC is tested first because IsUnattendedMode also accepts it; in the other order a queue-pop
  // would run as a check.
  if (ctx.modeArgument == "EFC")
    ctx.runMode = RunMode::kQueuePop;
  else if (IsUnattendedMode(ctx.modeArgument))
    ctx.runMode = RunMode::kCheck;
  else
    ctx.runMode = RunMode::kInteractive;
}

namespace {

// The lettering of the logo: "HAULER" in block letters, 5 columns a letter
// with one column between, on 7 rows. '#' is a full block.
constexpr std::array<const char*, 7> kLettering = {
    "#   #  ###  #   # #     ##### #### ",
    "#   # #   # #   # #     #     #   #",
    "#   # #   # #   # #     #     #   #",
    "##### ##### #   # #     ####  #### ",
    "#   # #   # #   # #     #     # #  ",
    "#   # #   # #   # #     #     #  # ",
    "#   # #   #  ###  ##### ##### #   #",
};

}  // namespace

void DrawLogo(Context& ctx) {
  Screen& s = ctx.con.screen;
  s.Window(1, 1, 80, 25);
  s.TextColor(kYellow);
  s.TextBackground(kBlue);
  constexpr int kInner = 41;
  constexpr int kPicRows = 14;
  // The picture: light shade, the letters in full blocks, each stroke with
  // a medium-shade shadow in the cell to its right.
  std::array<std::string, kPicRows> pic;
  for (auto& row : pic) row.assign(kInner, static_cast<char>(176));
  const int top = (kPicRows - static_cast<int>(kLettering.size())) / 2;
  const int width = static_cast<int>(std::string(kLettering[0]).size());
  // The extra 1 leaves a column for the shadow of the last letter: (41 - 35 - 1) / 2 = 2, so the
  // letters fill columns 2 to 36 and the shadow may reach 37.
  const int left = (kInner - width - 1) / 2;
  for (int r = 0; r < static_cast<int>(kLettering.size()); ++r) {
    for (int c = 0; c < width; ++c) {
      if (kLettering[r][c] != '#') continue;
      pic[top + r][left + c] = static_cast<char>(219);
    }
  }
  for (auto& row : pic) {
    // Starts one short of the last column so that row[c + 1] stays inside the row. Only a cell
    // still in light shade is darkened, so a run of full blocks gets one shadow, after its last
    // cell.
    for (int c = kInner - 2; c >= 0; --c) {
      if (row[c] == static_cast<char>(219) &&
          row[c + 1] == static_cast<char>(176)) {
        row[c + 1] = static_cast<char>(177);
      }
    }
  }
  for (int k = 1; k <= 16; ++k) {
    std::string line;
    if (k == 1) {
      line = "\xDA" + std::string(kInner, '\xC4') + "\xBF";
    } else if (k == 16) {
      line = "\xC0" + std::string(kInner, '\xC4') + "\xD9";
    } else {
      line = "\xB3" + pic[k - 2] + "\xB3";
    }
    s.GotoXY(2, 2 + k);
    s.Write(line);
  }
  s.GotoXY(2, 19);
}

namespace {

// Interactive: the message box, then the orderly end. Unattended: the
// line on stderr and exit code 78.
[[noreturn]] void DirectoryFailure(Context& ctx, const std::string& text,
                                   const std::string& unattendedLine) {
  if (ctx.interactive()) {
    StatusLine(ctx.con, "Druk ENTER voor einde.");
    MessageBox(ctx.con, 48, 16, text);
    // Does not return, so the unattended ending below is not reached from here.
    ExitProgram(ctx);
  }
  EndWithConfigError(ctx, unattendedLine);
}

void Wait(Context& ctx, int ms) {
  if (ctx.interactive()) ctx.con.Delay(ms);
}

void WriteInBox(Context& ctx, const std::string& text) {
  if (ctx.interactive()) ctx.con.screen.Write(text);
}

void PathBox(Context& ctx, int y1, const std::string& path, int width) {
  if (!ctx.interactive()) return;
  DrawBox(ctx.con, 47, y1, 75, y1 + 2, kCyan, kYellow, "");
  ctx.con.screen.Write(ShortenLeft(path, width));
}

}  // namespace

void ReadHomeDirs(Context& ctx) {
  if (ctx.interactive()) {
    MenuScreen(ctx.con, kBarStartUp);
    ctx.profile.call.clear();
    DrawLogo(ctx);
    StatusLine(ctx.con, "Even Geduld A.U.B.");
    ctx.con.Delay(750);
    DrawBox(ctx.con, 47, 3, 75, 5, kCyan, kYellow, "");
    ctx.con.screen.Write("Systeem Parameters ");
    ctx.con.Delay(1500);
  }
  const HomeDirsReading r = ReadHomeDirsOf(ctx.proc, ctx.fs);
  using Fault = HomeDirsReading::Fault;
  // The box's texts and where each directory is shown.
  struct Step {
    HomeDir dir;
    const char* notSet;  // nullptr: HAULERDIR has its default
    const char* missing;
    // A box covers row to row + 2, so 6, 9 and 12 stack without overlap under the parameters box
    // on rows 3 to 5.
    int row, width;
  };
  static constexpr Step kSteps[] = {
      {HomeDir::kKx, "    'KXDIR'             NIET GEVONDEN",
       "     'KXDIR'           BESTAAT NIET!", 6, 30},
      {HomeDir::kRem, "    'REMDIR'           NIET GEVONDEN",
       "    'REMDIR'           BESTAAT NIET!", 9, 24},
      {HomeDir::kHauler, nullptr, "  'HAULERDIR'           BESTAAT NIET!", 12,
       24},
  };
  const std::string unattendedLine = "hauler: " + HomeDirsFaultText(ctx.fs, r);
  HomeDirs dirs = r.dirs;
  // Two passes: variables that are not set are reported before any directory that does not exist.
  // An unset REMDIR thus ends the run ahead of a missing KXDIR, and the paths are shown only once
  // all three are stored in ctx.home.
  for (const Step& step : kSteps) {
    if (r.FaultOf(step.dir) == Fault::kNotSet)
      DirectoryFailure(ctx, step.notSet, unattendedLine);
    WriteInBox(ctx, "..");
    ctx.con.Delay(100);
    HomeDirPath(ctx.home, step.dir) = HomeDirPath(dirs, step.dir);
  }
  for (const Step& step : kSteps) {
    PathBox(ctx, step.row, HomeDirPath(ctx.home, step.dir), step.width);
    if (r.FaultOf(step.dir) == Fault::kMissing)
      DirectoryFailure(ctx, step.missing, unattendedLine);
    Wait(ctx, 250);
  }
}

void RunHauler(Context& ctx) {
  ctx.con.windows.sound = false;
  ctx.pass = {};
  ChooseRunMode(ctx);
  if (ctx.unattended()) {
    std::string args = "start";
    // Arguments count from 1, so the bound is inclusive: "hauler EFC PI8KX" logs "start EFC
    // PI8KX".
    for (std::size_t i = 1; i <= ctx.proc.ArgCount(); ++i)
      args += " " + ctx.proc.Arg(i);
    // Logged before the directories are read, so a run that fails on them still has its start line
    // to pair with main's end line.
    LogEvent(ctx, args);
  }
  ctx.con.StartMouse();
  ctx.con.HidePointer();
  if (ctx.interactive())
    OpenWindow(ctx.con, 1, 1, 80, 24, 1, WindowColours(kBlack, kBlack), "");
  ReadHomeDirs(ctx);
  // An empty text means the setting was accepted. It is read before the mode's work begins, since
  // queue-pop takes a station lock.
  if (const std::string e = ReadLockWait(ctx); !e.empty())
    DirectoryFailure(ctx, "'HAULER_LOCK_WAIT'      ONGELDIG!", "hauler: " + e);
  switch (ctx.runMode) {
    case RunMode::kQueuePop:
      QueuePop(ctx);
      // QueuePop opens its progress window first and returns early in several cases without
      // closing it, so it is closed here for all of them.
      if (!ctx.con.windows.entries.empty()) CloseWindow(ctx.con);
      // ExitProgram ends the run by not returning, which is why this case and the next need no
      // break.
      ExitProgram(ctx);
    case RunMode::kCheck:
      ForwardingPass(ctx);
      ExitProgram(ctx);
    case RunMode::kInteractive:
      break;
  }
  MainMenu(ctx);
}

}  // namespace hauler
