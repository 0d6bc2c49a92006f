// SPDX-License-Identifier: GPL-2.0-or-later
#include "standin/schedule.h"

#include <cstdio>
#include <memory>

#include "standin/agw_link.h"
#include "standin/net.h"
#include "standin/text.h"
#include "util/text.h"

namespace kxsim {

// Turns timetable text into minute-stamped actions and runs them on a simulated clock. RunDay
// picks the next due minute and hands it to RunMinute, which sets the clock in the shared Runner
// and starts either a DOS command or, through RunStation, a do-file session over a link chosen
// from the Runner's settings. A failure does not stop later lines; the first code other than
// kRanToEnd is the one returned.
std::vector<AtLine> ParseSchedule(const std::vector<std::string>& lines) {
  std::vector<AtLine> out;
  for (const std::string& l : lines) {
    auto digit = [&](std::size_t i) { return l[i] >= '0' && l[i] <= '9'; };
    // The size test must come first, since the digit checks index the line unguarded. Seven
    // characters means "HH:MM:" plus at least one of action; "07:30:X" gives minute 450.
    if (l.size() < 7 || !digit(0) || !digit(1) || l[2] != ':' || !digit(3) ||
        !digit(4) || l[5] != ':')
      continue;
    int h = (l[0] - '0') * 10 + (l[1] - '0');
    int m = (l[3] - '0') * 10 + (l[4] - '0');
    if (h > 23 || m > 59) continue;
    out.push_back({h * 60 + m, l.substr(6)});
  }
  return out;
}

namespace {

std::string Stamp(const std::string& date, int minute) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s %02d:%02d:00", date.c_str(), minute / 60,
                minute % 60);
  return buf;
}

std::vector<AtLine> ReadSchedule(const hauler::DosFs& fs,
                                 const std::string& kxDir) {
  std::string at = kxDir + "AT.KX";
  if (!fs.FileExists(at)) return {};
  return ParseSchedule(fs.ReadLines(at));
}

}  // namespace

int RunStation(Runner& r, const std::string& call) {
  if (!IsStationName(call)) {
    r.out << "=== " << Visible(call) << ": not a station name, no do-file\n";
    return kNothingToRun;
  }
  std::string path = r.env.kxDir + hauler::UpperText(call) + ".KXD";
  if (!r.fs.FileExists(path)) {
    r.out << "=== " << call << ": no do-file " << path << "\n";
    return kNothingToRun;
  }
  std::vector<std::string> lines = r.fs.ReadLines(path, 4096);
  r.out << "=== " << call << ": " << path
        << (r.env.simTime.empty() ? "" : " at " + r.env.simTime)
        << (r.connect.empty() ? "" : " over " + r.connect)
        << (r.agw.empty() ? "" : " over the air at " + r.agw) << "\n";
  std::unique_ptr<Link> link;
  try {
    // The air interface wins over a TCP address; with neither set, the station is simulated in
    // this process.
    if (!r.agw.empty()) {
      AgwOptions o;
      o.address = r.agw;
      o.timeoutSeconds = r.times.frameMs / 1000.0;
      o.sessionSeconds = r.times.sessionMs / 1000.0;
      o.simTime = r.env.simTime;
      // The station's answers end with the prompt its profile names.
      o.prompts = [&r](const std::string& c) {
        return std::vector<std::string>{
            LoadStationSettings(r.fs, r.world, r.env.haulerDir, c).prompt};
      };
      link = std::make_unique<AgwLink>(o);
    } else if (r.connect.empty()) {
      link = std::make_unique<InProcessLink>(r.fs, r.world, r.env.haulerDir);
    } else {
      link = std::make_unique<TcpLink>(r.connect, r.times);
    }
  } catch (const LinkLost& e) {
    r.out << "=== " << call << ": link lost: " << Visible(e.what()) << "\n";
    return kLinkLost;
  }
  return RunDoFile(r.fs, r.env, *link, lines, r.out);
}

int RunMinute(Runner& r, int minute) {
  r.env.simTime = Stamp(r.date, minute);
  int code = kRanToEnd;
  // The timetable is read once per minute, so an action that rewrites it does not change what else
  // runs in this minute.
  for (const AtLine& a : ReadSchedule(r.fs, r.env.kxDir)) {
    if (a.minute != minute) continue;
    int rc = kRanToEnd;
    std::string act = a.action;
    std::string up = hauler::UpperText(act);
    if (act.rfind("*!!", 0) == 0) {
      r.out << "--- " << r.env.simTime << " run " << Visible(act.substr(3))
            << "\n";
      // For "*!!SORT A B" the space is at 7, so 7 - 3 = 4 characters give "SORT". With no space
      // the count is huge and substr takes the rest.
      std::string word = act.substr(3, act.find(' ', 3) - 3);
      if (!r.fs.FileExists(r.env.Local(word))) {
        r.out << "    not run: no program " << Visible(word) << "\n";
        continue;
      }
      rc = RunDosCommand(r.fs, r.env, act.substr(3), r.out) ? kRanToEnd
                                                            : kDosFailed;
    } else if (up.size() > 4 && up.compare(up.size() - 4, 4, ".KXD") == 0) {
      std::string call = up.substr(0, up.size() - 4);
      // Checked before RunStation, so a missing do-file is logged and skipped without affecting
      // the exit code.
      if (!IsStationName(call) || !r.fs.FileExists(r.env.kxDir + up)) {
        r.out << "--- " << r.env.simTime << " " << Visible(up)
              << ": no do-file\n";
        continue;
      }
      r.out << "--- " << r.env.simTime << " " << up << "\n";
      rc = RunStation(r, call);
    } else {
      continue;
    }
    if (code == kRanToEnd) code = rc;
  }
  return code;
}

int RunDay(Runner& r, int after, int before) {
  int code = kRanToEnd;
  int last = after;
  for (;;) {
    // `before` doubles as "none found". With lines at 450, 60 and 450, the passes pick 60, then
    // 450 once, then stop; `last` strictly rises, so the loop ends even if lines are added.
    int next = before;
    for (const AtLine& a : ReadSchedule(r.fs, r.env.kxDir))
      if (a.minute > last && a.minute < next) next = a.minute;
    if (next >= before) break;
    int rc = RunMinute(r, next);
    if (code == kRanToEnd) code = rc;
    last = next;
  }
  return code;
}

}  // namespace kxsim
