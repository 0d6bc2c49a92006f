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

// The check line of an hour: the pass's directory check, 5 minutes before
// the hour after.
std::string CheckLine(unsigned hour, std::string_view path) {
  return TwoDigitText(hour) + ":55:*!!" + std::string(path) + " C";
}

// The pass's own appends to the temporary it holds open: an append
// through the file layer would first look for a Ctrl-Z in its last 128
// bytes and end a last line without its line end, which for text the
// pass wrote itself only a Ctrl-Z in a station's call can call for. Then
// the writer is closed and the file layer's append takes over.
bool HeldWrite(Context& ctx, const std::vector<std::string>& lines) {
  if (!ctx.schedulerTemp.is_open()) return false;
  if (ctx.schedulerTail.find('\x1A') != std::string::npos) {
    ctx.schedulerTemp.Close();
    return false;
  }
  for (const std::string& l : lines) {
    ctx.schedulerTemp.WriteLine(l);
    ctx.schedulerTail += l;
    ctx.schedulerTail += "\r\n";
  }
  if (ctx.schedulerTail.size() > 128)
    ctx.schedulerTail.erase(0, ctx.schedulerTail.size() - 128);
  return true;
}

void WriteLines(Context& ctx, const std::string& temp,
                const std::vector<std::string>& lines) {
  if (HeldWrite(ctx, lines)) return;
  EnsureFileExists(ctx.fs, temp);
  TextWriter w = ctx.fs.Append(temp);
  for (const std::string& l : lines) w.WriteLine(l);
  w.Close();
}

}  // namespace

std::optional<std::string> CheckLineProgram(std::string_view line) {
  constexpr std::string_view kTail = " C";
  if (line.size() < 10 + kTail.size() || !line.ends_with(kTail) ||
      line.substr(2, 7) != ":55:*!!" ||
      !std::isdigit(static_cast<unsigned char>(line[0])) ||
      !std::isdigit(static_cast<unsigned char>(line[1])))
    return std::nullopt;
  return std::string(line.substr(9, line.size() - 9 - kTail.size()));
}

void UpdateSchedulerFile(Context& ctx, SchedulerMode mode) {
  const StationFiles files(ctx.home, ctx.profile.call);
  const std::string& at = files.scheduler;
  const std::string& temp = files.schedulerTemp;
  // Within a pass AT.KX was made sure of at its start.
  if (mode != SchedulerMode::kAddStation || !ctx.schedulerTemp.is_open())
    EnsureFileExists(ctx.fs, at);

  if (mode == SchedulerMode::kStart) {
    if (ctx.interactive())
      StatusLine(ctx.con, "AT.KX ==> Aanmaken en Herschrijven");
    const auto old = ctx.fs.ReadLines(at, kMaxText);
    const std::string ownName = OwnFileName(ctx);
    ctx.schedulerTemp = TextWriter();  // one an earlier pass left open
    std::vector<std::string> lines;
    for (const auto& line : old) {
      if (!IsOwnLine(line, ownName)) lines.push_back(line);
    }
    lines.push_back(kMark);
    lines.push_back(kMark + "HAULER " + kVersionText + " instellingen");
    lines.push_back(kMark);
    lines.push_back(kMark +
                    "De volgende 6 regels zorgen er voor dat iedere 2 uur de "
                    "directories");
    lines.push_back(kMark + "worden gecontroleerd.");
    lines.push_back(kMark);
    const std::string path = CheckLinePath(ctx);
    for (unsigned h = 0; h <= 22; h += 2) lines.push_back(CheckLine(h, path));
    // Held open for the stations and the finish; the lines go out as the
    // writer gathers more.
    ctx.schedulerTemp = ctx.fs.Create(temp);
    ctx.schedulerTail.clear();
    HeldWrite(ctx, lines);
  } else if (mode == SchedulerMode::kAddStation) {
    const StationProfile& p = ctx.profile;
    const std::vector<int> hours = ForwardingHours(p.fwdInterval);
    if (hours.empty()) return;
    if (ctx.interactive())
      StatusLine(ctx.con, "AT.KX ==> Updaten met Tijdgegevens");
    std::vector<std::string> lines = {
        kMark,
        kMark + "De Volgende Regels starten de forwarding naar " + p.call,
        kMark};
    for (int h : hours)
      lines.push_back(TwoDigitText(static_cast<unsigned>(h)) + ":00:" + p.call +
                      ".KXD");
    WriteLines(ctx, temp, lines);
  } else if (mode == SchedulerMode::kFinish) {
    WriteLines(
        ctx, temp,
        {kMark, kMark + "Einde HAULER " + kVersionText + " instellingen."});
    // Written, synced and closed before the rename.
    if (ctx.schedulerTemp.is_open()) ctx.schedulerTemp.Close();
    // The new file takes the old one's name in one step.
    ctx.fs.Rename(temp, at);
    SyncDirectoryOf(ctx.fs, at);
  }
}

}  // namespace hauler
