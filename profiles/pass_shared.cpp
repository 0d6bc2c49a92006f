// SPDX-License-Identifier: GPL-2.0-or-later
// The transfer panes and their log line, the message addressee, the
// catalogue due test with the day file <CALL>.DAY, the forwarding hours
// and the byte limit.
#include "profiles/pass_shared.h"

#include <algorithm>

#include "profiles/station_files.h"
#include "profiles/transfer_panes.h"
#include "ui/colours.h"
#include "ui/windows.h"
#include "util/text.h"

namespace hauler {

void LogLine(Context& ctx, std::string_view text, std::int64_t value) {
  Screen& s = ctx.con.screen;
  const bool over = !FitsByteLimit(ctx);
  ctx.rightPane = {s.WhereX(), s.WhereY()};
  WindowOn(s, kLeftPaneText);
  s.GotoXY(ctx.leftPane.x, ctx.leftPane.y);
  s.WriteLn();
  s.TextColor(over ? kLightGray : kYellow);
  s.Write(" " + ListingLine(text, value));
  ctx.leftPane = {s.WhereX(), s.WhereY()};
  WindowOn(s, kRightPaneText);
  s.GotoXY(ctx.rightPane.x, ctx.rightPane.y);
  s.TextColor(kYellow);
}

void OpenTransferPanes(Context& ctx) {
  Console& con = ctx.con;
  Screen& s = con.screen;
  if (ctx.unattended()) {
    OpenWindow(con, kLeftPaneFrame, 2, WindowColours(kYellow, kRed),
               "Overdracht");
    s.TextBackground(kBlue);
    s.TextColor(kYellow);
    s.ClrScr();
    OpenWindow(con, kRightPaneFrame, 2, WindowColours(kYellow, kRed), "");
    s.ClrScr();
  }
  if (ctx.interactive()) {
    DrawBox(con, kLeftPaneFrame, kBlue, kYellow, "Overdracht");
    DrawBox(con, kRightPaneFrame, kBlue, kYellow, "");
  }
  ctx.leftPane = {1, 1};
  ctx.rightPane = {1, 2};
}

std::string MessageAddressee(const Context& ctx) {
  const StationProfile& p = ctx.profile;
  return p.reverse() == "NEE" ? p.mycall() : p.reverse();
}

bool CatalogDueOn(const StationProfile& p, std::string_view line, Date today) {
  const int n = p.catalogDays;
  if (n <= 0 || p.programType == ProgramType::GP) return false;
  const int month = today.month;
  const int day = today.day;
  bool due = false;
  int m = month;
  int d = (day - 1) - n;  // no readable date: n + 1 days ago

  if (line.empty()) due = true;
  if (line.size() == 5 && static_cast<unsigned char>(line[4]) == 0xFF) {
    d = TextToNumber(line.substr(0, 2));
    m = TextToNumber(line.substr(2, 2));
  }
  // The day file keeps only day and month, so the age of the last request
  // is reckoned from those alone: a later month than this one is last
  // year's, a later day than today's last month's, and every month counts
  // as 31 days. The days then decide; of the months only one of last year
  // before November (m below -1) makes the request due by itself.
  if (m > month) m -= 12;  // last year
  if (d > day) d -= 31;    // last month
  if (m < -1) due = true;
  if (day - d >= n) due = true;
  return due;
}

CatalogueDecision DecideCatalogue(const Context& ctx) {
  const StationProfile& p = ctx.profile;
  const StationFiles files(ctx.home, p.call);
  CatalogueDecision d;
  d.used = p.catalogDays > 0 && p.programType != ProgramType::GP;
  if (!d.used) return d;
  // A day file that does not exist yet reads as one that is empty. Its
  // first line, as ReadLines would give it: up to the first line end or
  // Ctrl-Z, at most 9 characters.
  d.dayBytes = ctx.fs.ReadBytes(files.dayFile, &d.dayAttributes);
  std::string line;
  if (d.dayBytes) {
    const std::size_t end = d.dayBytes->find_first_of("\r\n\x1A");
    line = d.dayBytes->substr(0, std::min<std::size_t>(end, 9));
  }
  const Date today = ctx.clock.Today();
  d.due = CatalogDueOn(p, line, today);
  d.dayLine = d.due ? TwoDigitText(static_cast<unsigned>(today.day)) +
                          TwoDigitText(static_cast<unsigned>(today.month)) +
                          "\xFF"
                    : line;
  return d;
}

void ApplyCatalogue(Context& ctx, const CatalogueDecision& d) {
  if (!d.used) return;
  const StationFiles files(ctx.home, ctx.profile.call);
  // Not due, and the day file holds just the line it would be given: the
  // rewrite would leave it as it is. A read-only one is still refused by
  // the rewrite below, as it always was.
  if (!d.due && d.dayBytes == d.dayLine + "\r\n" &&
      !(d.dayAttributes & kAttrReadOnly))
    return;
  EnsureFileExists(ctx.fs, files.dayFile);
  // The marker first: a run that ends between the two finds the request
  // still due, or still marked.
  if (d.due) EnsureFileExists(ctx.fs, files.marker);
  ReplaceFile(ctx.fs, files.dayFile, files.dayFileTemp, {d.dayLine});
}

bool CatalogDue(Context& ctx) {
  const CatalogueDecision d = DecideCatalogue(ctx);
  ApplyCatalogue(ctx, d);
  return d.due;
}

std::vector<int> ForwardingHours(int interval) {
  std::vector<int> hours;
  if (interval <= 0) return hours;
  for (int h = 1; h <= 23; h += interval) hours.push_back(h);
  return hours;
}

bool WithinByteLimit(std::int64_t limit, std::int64_t total, bool mayReach) {
  if (limit == 0) return true;
  return mayReach ? total <= limit : total < limit;
}

bool FitsByteLimit(const Context& ctx, bool mayReach) {
  return WithinByteLimit(ctx.profile.maxBytes, ctx.pass.bytes, mayReach);
}

std::int64_t ByteLimitRoom(const Context& ctx, bool mayReach) {
  const std::int64_t limit = ctx.profile.maxBytes;
  if (limit == 0) return -1;
  return (mayReach ? limit : limit - 1) - ctx.pass.bytes;
}

}  // namespace hauler
