// SPDX-License-Identifier: GPL-2.0-or-later
// HAULER's part of the terminal's scheduler file AT.KX: the directory
// check every two hours and each station's forwarding hours. The
// operator's own lines are kept, in their order, at the front.
#include <cctype>
#include <string>

#include "dofile/dofile.h"
#include "profiles/pass_shared.h"
#include "profiles/station_files.h"
#include "ui/windows.h"
#include "util/text.h"
#include "util/version.h"

namespace hauler {

namespace {

// The marker that begins every comment line HAULER writes.
const std::string kMark = "#\xFF ";

const std::string kVersionText = kVersion;

// The program path as the check lines hold it: a DOS path (a drive letter
// and a colon) upper-cased, as DOS writes it; a host path as it is, since
// Linux names are case-sensitive and the upper-cased path would not exist.
std::string CheckLinePath(const Context& ctx) {
  const std::string& path = ctx.proc.ownPath;
  const bool dosPath = path.size() >= 2 && path[1] == ':' &&
                       std::isalpha(static_cast<unsigned char>(path[0]));
  return dosPath ? UpperText(path) : path;
}

// The running program's file name as the check lines hold it: the last
// part of their path.
std::string OwnFileName(const Context& ctx) {
  const std::string path = CheckLinePath(ctx);
  std::size_t at = path.find_last_of("\\/:");
  return at == std::string::npos ? path : path.substr(at + 1);
}

// A line of an earlier pass: a forwarding line, a marked comment, or a
// check line (of HAULER.EXE, or of the program under the name it runs as
// now).
bool IsOwnLine(const std::string& line, const std::string& ownName) {
  if (line.ends_with(".KXD")) return true;
  if (line.size() >= 2 && line[0] == '#' && line[1] == '\xFF') return true;
  if (line.ends_with("HAULER.EXE C")) return true;
  return !ownName.empty() && line.ends_with(ownName + " C");
}

}  // namespace

void UpdateSchedulerFile(Context& ctx, SchedulerMode mode) {
  const StationFiles files(ctx.home, ctx.profile.call);
  const std::string& at = files.scheduler;
  const std::string& temp = files.schedulerTemp;
  EnsureFileExists(ctx.fs, at);
  // The start makes the temporary new; the later steps add to it.
  if (mode != SchedulerMode::kStart) EnsureFileExists(ctx.fs, temp);

  if (mode == SchedulerMode::kStart) {
    if (ctx.interactive())
      StatusLine(ctx.con, "AT.KX ==> Aanmaken en Herschrijven");
    const auto old = ctx.fs.ReadLines(at, kMaxText);
    const std::string ownName = OwnFileName(ctx);
    TextWriter w = ctx.fs.Create(temp);
    for (const auto& line : old) {
      if (!IsOwnLine(line, ownName)) w.WriteLine(line);
    }
    w.WriteLine(kMark);
    w.WriteLine(kMark + "HAULER " + kVersionText + " instellingen");
    w.WriteLine(kMark);
    w.WriteLine(kMark +
                "De volgende 6 regels zorgen er voor dat iedere 2 uur de "
                "directories");
    w.WriteLine(kMark + "worden gecontroleerd.");
    w.WriteLine(kMark);
    const std::string path = CheckLinePath(ctx);
    for (unsigned h = 0; h <= 22; h += 2)
      w.WriteLine(TwoDigitText(h) + ":55:*!!" + path + " C");
    w.Close();
  } else if (mode == SchedulerMode::kAddStation) {
    const StationProfile& p = ctx.profile;
    const std::vector<int> hours = ForwardingHours(p.fwdInterval);
    if (hours.empty()) return;
    if (ctx.interactive())
      StatusLine(ctx.con, "AT.KX ==> Updaten met Tijdgegevens");
    TextWriter w = ctx.fs.Append(temp);
    w.WriteLine(kMark);
    w.WriteLine(kMark + "De Volgende Regels starten de forwarding naar " +
                p.call);
    w.WriteLine(kMark);
    for (int h : hours)
      w.WriteLine(TwoDigitText(static_cast<unsigned>(h)) + ":00:" + p.call +
                  ".KXD");
    w.Close();
  } else if (mode == SchedulerMode::kFinish) {
    TextWriter w = ctx.fs.Append(temp);
    w.WriteLine(kMark);
    w.WriteLine(kMark + "Einde HAULER " + kVersionText + " instellingen.");
    w.Close();
    // The new file takes the old one's name in one step.
    ctx.fs.Rename(temp, at);
    SyncDirectoryOf(ctx.fs, at);
  }
}

}  // namespace hauler
