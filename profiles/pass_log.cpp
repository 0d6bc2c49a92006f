// SPDX-License-Identifier: GPL-2.0-or-later
#include "profiles/pass_log.h"

#include <cstdio>
#include <filesystem>

namespace hauler {

namespace {

// A drive letter and colon suffice, so "C:LOG.TXT" also passes.
bool IsDosPath(const std::string& p) {
  return p.size() >= 2 && p[1] == ':' &&
         ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'));
}

std::string Stamp(const Clock& clock) {
  const Date d = clock.Today();
  const TimeOfDay t = clock.Now();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", d.year,
                d.month, d.day, t.hour, t.minute, t.second);
  return buf;
}

}  // namespace

std::string PassLogPath(const Context& ctx) {
  std::string path = ctx.proc.GetEnv("HAULER_LOG");
  // DOS paths must leave here, since absolute() would take "C:\LOG" for a relative host name.
  if (path.empty() || path[0] == '/' || IsDosPath(path)) return path;
  std::error_code ec;
  auto abs = std::filesystem::absolute(path, ec);
  // If absolute() fails, the relative path is returned as given.
  return ec ? path : abs.string();
}

void LogEvent(Context& ctx, std::string_view text) {
  if (!ctx.unattended()) return;
  const std::string path = PassLogPath(ctx);
  if (path.empty()) return;
  // The operator may have made the log a link elsewhere. Two trees may
  // share one log: each line goes in with one write at its end.
  TextWriter w = ctx.fs.Append(path, Links::kFollow);
  // A log for the Linux side: lines end in LF alone.
  w.Write(Stamp(ctx.clock) + " " + std::string(text) + "\n");
  w.Close();
}

void LogStationEvent(Context& ctx, std::string_view text) {
  LogEvent(ctx, ctx.profile.call + " " + std::string(text));
}

}  // namespace hauler
