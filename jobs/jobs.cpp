// SPDX-License-Identifier: GPL-2.0-or-later
// The survey of the stations, its two formats, and the removal of a job.
#include "jobs/jobs.h"

#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>

#include "catalogue/dirlist.h"
#include "dofile/dofile_lines.h"
#include "dofile/efc_queue.h"
#include "profiles/config_error.h"
#include "profiles/pass_shared.h"
#include "profiles/profile.h"
#include "profiles/station_check.h"
#include "profiles/station_files.h"
#include "ui/console.h"
#include "ui/cp437.h"
#include "util/crc32.h"
#include "util/text.h"

namespace hauler::jobs {

namespace {

// Goes through a count of days, so that month ends and leap years come out right: 28 February 2024
// plus 2 days is 1 March 2024.
Date AddDays(Date d, int days) {
  using namespace std::chrono;
  const sys_days s =
      sys_days{year{d.year} / month{unsigned(d.month)} / day{unsigned(d.day)}} +
      std::chrono::days{days};
  const year_month_day ymd{s};
  return {int(ymd.year()), int(unsigned(ymd.month())),
          int(unsigned(ymd.day()))};
}

// A missing file and an empty one both give an empty text; a caller that must tell them apart has
// to ask FileExists itself.
std::string FirstLine(const Context& ctx, const std::string& path,
                      std::size_t limit) {
  if (!ctx.fs.FileExists(path)) return {};
  const auto lines = ctx.fs.ReadLines(path, limit);
  return lines.empty() ? std::string() : lines.front();
}

// Reads st.profile, which Survey must have filled before, and adds to counters that start at 0 in
// a fresh StationState.
void CatalogueState(Context& ctx, StationState& st) {
  const StationProfile& p = st.profile;
  const StationFiles files(ctx.home, p.call);
  st.catalogueUsed = p.catalogDays > 0 && p.programType != ProgramType::GP;
  const std::string line = FirstLine(ctx, files.dayFile, 9);
  // A request date is four characters and a closing byte 0xFF: "0703" before that byte gives day
  // 7, month 3. The cast is needed because a signed char would hold 0xFF as -1 and not compare
  // equal.
  if (line.size() == 5 && static_cast<unsigned char>(line[4]) == 0xFF)
    st.lastRequest = DayMonth{TextToNumber(line.substr(0, 2)),
                              TextToNumber(line.substr(2, 2))};
  if (st.catalogueUsed) {
    // The pass's own decision, asked day by day; the rough month arithmetic
    // never looks further back than a year.
    const Date today = ctx.clock.Today();
    // Day 0 is today, and the first day that is due ends the loop. When none of the 401 days is
    // due, nextDue stays empty.
    for (int k = 0; k <= 400 && !st.nextDue; ++k) {
      const Date d = AddDays(today, k);
      if (CatalogDueOn(p, line, d)) st.nextDue = d;
    }
  }
  st.markerStands = ctx.fs.FileExists(files.marker);
  st.saveFileWaits = ctx.fs.FileExists(files.saveFile);
  st.messageListWaits = ctx.fs.FileExists(files.messageList);
  const std::string dir = DirListPath(ctx, p.call);
  st.dirListExists = ctx.fs.FileExists(dir);
  if (!st.dirListExists) return;
  for (const std::string& l : ctx.fs.ReadLines(dir)) {
    ++st.dirEntries;
    // The first character sorts the entry: a blank is new, a plus is seen. Other lines count in
    // dirEntries alone.
    if (!l.empty() && l[0] == ' ') ++st.dirNew;
    if (!l.empty() && l[0] == '+') ++st.dirSeen;
  }
}

void DoFileState(Context& ctx, StationState& st) {
  const StationProfile& p = st.profile;
  const std::string path = StationFiles(ctx.home, p.call).doFile;
  st.doFileStands = ctx.fs.FileExists(path);
  if (!st.doFileStands) return;
  for (const std::string& l : ctx.fs.ReadLines(path, kMaxText)) {
    ++st.doLines;
    const DoFileLine line = ReadDoFileLine(l, p.call, p.uploadDir());
    switch (line.kind) {
      case DoFileLineKind::kQueuePop:
        ++st.doJobs;
        if (!line.tag.empty()) ++st.doTaggedJobs;
        break;
      case DoFileLineKind::kUpload:
        ++st.doUploads;
        break;
      case DoFileLineKind::kCatalogueDone:
        st.doCatalogue = true;
        break;
      case DoFileLineKind::kReverse:
        st.doReverse = true;
        break;
      case DoFileLineKind::kOther:
        break;
    }
  }
}

int CountMessages(Context& ctx, const std::string& addressee) {
  if (addressee.empty()) return 0;
  int n = 0;
  for (const DirEntry& e :
       ctx.fs.Search(ctx.home.remDir + addressee + ".???", kAttrArchive)) {
    // The search pattern lets any extension of up to three characters through; here "007" counts
    // and "BAK" does not. The casts keep isdigit from being handed a negative value.
    const std::string ext = e.name.substr(e.name.rfind('.') + 1);
    if (ext.size() == 3 && std::isdigit(static_cast<unsigned char>(ext[0])) &&
        std::isdigit(static_cast<unsigned char>(ext[1])) &&
        std::isdigit(static_cast<unsigned char>(ext[2])))
      ++n;
  }
  return n;
}

// Only the listed calls are put in capitals here, so call must already be in capitals. An empty
// list wants every station.
bool Wanted(const std::vector<std::string>& calls, const std::string& call) {
  if (calls.empty()) return true;
  for (const auto& c : calls)
    if (UpperText(c) == call) return true;
  return false;
}

}  // namespace

std::vector<StationState> Survey(Context& ctx,
                                 const std::vector<std::string>& calls) {
  std::vector<StationState> out;
  for (const DirEntry& e :
       ctx.fs.Search(ctx.home.haulerDir + "*.KXM", kAttrArchive)) {
    const std::string call = UpperText(BaseName8(e.name));
    if (!Wanted(calls, call)) continue;
    StationState& st = out.emplace_back();
    st.call = call;
    st.profileFile = e.name;
    for (const Finding& f : CheckStation(ctx, e.name).findings)
      (f.level == Finding::Level::kError ? st.errors : st.warnings) += 1;
    ctx.profile = StationProfile{};
    try {
      LoadStationProfile(ctx, ctx.home.haulerDir + e.name);
    } catch (const ConfigError&) {
      continue;  // a faulty profile: the pass ends at it
    } catch (const ExitRequest&) {
      continue;
    }
    st.loaded = true;
    st.profile = ctx.profile;
    st.hours = ForwardingHours(ctx.profile.fwdInterval);
    st.plan = PlanTurn(ctx);
    CatalogueState(ctx, st);
    DoFileState(ctx, st);
    st.addressee = MessageAddressee(ctx);
    st.messagesWaiting = CountMessages(ctx, st.addressee);
  }
  return out;
}

std::string HumanSize(std::int64_t bytes) {
  if (bytes < 0) return "-";
  if (bytes < 1024) return std::to_string(bytes) + " B";
  static constexpr std::array<const char*, 4> kUnits = {"KB", "MB", "GB", "TB"};
  double v = static_cast<double>(bytes) / 1024.0;
  std::size_t u = 0;
  // 1536 bytes give "1.5 KB" and 1048576 give "1.0 MB". The bound on u keeps larger values in TB
  // instead of running off the table.
  while (v >= 1024.0 && u + 1 < kUnits.size()) {
    v /= 1024.0;
    ++u;
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f %s", v, kUnits[u]);
  return buf;
}

}  // namespace hauler::jobs
