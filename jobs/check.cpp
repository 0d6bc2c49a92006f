// SPDX-License-Identifier: GPL-2.0-or-later
// hauler-jobs check: the environment and every profile as the programs
// read them, with the findings of the operator's check
// (profiles/station_check.h), as text or JSON.
#include <string>
#include <vector>

#include "jobs/jobs.h"
#include "jobs/json.h"
#include "profiles/config_error.h"
#include "profiles/station_check.h"
#include "ui/cp437.h"
#include "util/text.h"

namespace hauler::jobs {

namespace {

// One tally serves the whole run and settles the exit code and the closing line; in JSON each
// station also gets a fresh one of its own.
struct Counts {
  int warnings = 0, errors = 0;
  void Add(const std::vector<Finding>& fs) {
    // The conditional picks the member itself, not a copy, so the addition lands in errors or in
    // warnings. Whatever is not kError counts as a warning, the same split that LevelName makes.
    for (const Finding& f : fs)
      (f.level == Finding::Level::kError ? errors : warnings) += 1;
  }
};

std::string CountText(int n, const char* one, const char* more) {
  // Zero takes the plural word: 0 gives "no warnings", 1 gives "1 warning", 3 gives "3 warnings".
  if (n == 0) return std::string("no ") + more;
  return std::to_string(n) + " " + (n == 1 ? one : more);
}

std::string Pad(std::string text, std::size_t width) {
  // A text longer than the column stays whole and pushes the rest of its line to the right, so a
  // long setting name is never cut.
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

const char* LevelName(const Finding& f) {
  return f.level == Finding::Level::kError ? "error" : "warning";
}

// The line is put together in CP437 and converted once at the end: Pad counts bytes, and only in
// CP437 is one byte one column.
void PlainReading(std::string& o, const Reading& r) {
  std::string line = "  " + Pad(r.name, 17);
  line += r.text.empty() ? "(not set)" : "'" + r.text + "'";
  if (!r.readAs.empty()) line += " -> " + r.readAs;
  o += Cp437ToUtf8(line) + "\n";
}

// A setting as written and, where it differs, as read.
void PlainSetting(std::string& o, const Reading& r) {
  const std::string quoted = "'" + r.text + "'";
  std::string line =
      "  " + Pad(std::to_string(r.line), 5) + Pad(r.name, 15) + quoted;
  // The arrow appears only when the reading tells something new. A text of KX read as KX, or as
  // 'KX' in quotes, adds nothing; 007 read as 7 shows '007' -> 7.
  if (!r.readAs.empty() && r.readAs != r.text && r.readAs != quoted)
    line += " -> " + r.readAs;
  o += Cp437ToUtf8(line) + "\n";
}

void PlainFindings(std::string& o, const std::vector<Finding>& fs) {
  for (const Finding& f : fs)
    o += Cp437ToUtf8("  " + std::string(LevelName(f)) + ": " + FindingText(f)) +
         "\n";
}

JsonValue FindingsJson(const std::vector<Finding>& fs) {
  std::vector<JsonValue> out;
  for (const Finding& f : fs)
    out.push_back(JsonValue::Object(
        {{"level", LevelName(f)},
         {"line", f.line == 0 ? JsonValue() : JsonValue(f.line)},
         {"text", f.text}}));
  return JsonValue::Array(std::move(out));
}

JsonValue ReadingsJson(const std::vector<Reading>& rs) {
  std::vector<JsonValue> out;
  for (const Reading& r : rs)
    out.push_back(JsonValue::Object(
        {{"name", r.name},
         {"line", r.line == 0 ? JsonValue() : JsonValue(r.line)},
         {"text", JsonValue::TextOrNull(r.text)},
         {"readAs", r.readAs}}));
  return JsonValue::Array(std::move(out));
}

}  // namespace

// Gathers first and reports after: environment, then the wanted profiles, then the exit code, then
// one of the two formats. No calls means all profiles; with homeRead false no profile is looked
// for and the calls are not compared with anything.
Outcome RunCheck(Context& ctx, const std::vector<std::string>& calls, bool json,
                 bool homeRead) {
  const EnvironmentCheck env = CheckEnvironment(ctx, ctx.proc.ownPath);
  Counts total;
  total.Add(env.findings);
  std::vector<StationCheck> stations;
  std::vector<std::string> missing;
  // A copy, because the warning about a home with no profile may join it. That one comes after the
  // tally of env.findings, so it has to be counted by hand.
  std::vector<Finding> envFindings = env.findings;
  if (homeRead) {
    std::vector<DirEntry> profiles =
        ctx.fs.Search(ctx.home.haulerDir + "*.KXM", kAttrArchive);
    if (profiles.empty() && calls.empty()) {
      envFindings.push_back({Finding::Level::kWarning, 0, NoProfileText(ctx)});
      total.warnings += 1;
    }
    // Names are compared in upper case, so a call may be typed in either case.
    for (const std::string& c : calls) {
      bool found = false;
      for (const DirEntry& e : profiles)
        found = found || UpperText(BaseName8(e.name)) == UpperText(c);
      if (!found) missing.push_back(UpperText(c));
    }
    // The loop runs over the profiles, not the calls: a call named twice is still checked once,
    // and stations keep the order in which Search gave them.
    for (const DirEntry& e : profiles) {
      const std::string call = UpperText(BaseName8(e.name));
      bool wanted = calls.empty();
      for (const std::string& c : calls)
        wanted = wanted || UpperText(c) == call;
      if (!wanted) continue;
      stations.push_back(CheckStation(ctx, e.name));
      total.Add(stations.back().findings);
    }
  }

  Outcome out;
  // One unknown call is enough to drop the whole report: only the error lines go out, even when
  // other named stations were checked.
  if (!missing.empty()) {
    for (const std::string& m : missing)
      out.error += "hauler-jobs: no station " + m + " in HAULERDIR " +
                   ctx.home.haulerDir + " (no " + m + ".KXM)\n";
    out.code = kExitNoInput;
    return out;
  }
  // Errors outrank warnings: one error among five warnings gives kExitConfig.
  out.code = total.errors > 0     ? kExitConfig
             : total.warnings > 0 ? kExitWarnings
                                  : 0;

  if (json) {
    std::vector<JsonValue> all;
    for (const StationCheck& s : stations) {
      Counts c;
      c.Add(s.findings);
      all.push_back(JsonValue::Object({{"call", s.call},
                                       {"profile", s.path},
                                       {"loaded", s.loaded},
                                       {"settings", ReadingsJson(s.settings)},
                                       {"findings", FindingsJson(s.findings)},
                                       {"warnings", c.warnings},
                                       {"errors", c.errors}}));
    }
    // The environment lists envFindings, not env.findings, so that the findings shown add up to
    // the totals.
    JsonValue::Object(
        {{"version", 1},
         {"environment",
          JsonValue::Object({{"readings", ReadingsJson(env.readings)},
                             {"findings", FindingsJson(envFindings)}})},
         {"stations", JsonValue::Array(std::move(all))},
         {"warnings", total.warnings},
         {"errors", total.errors},
         {"exitCode", out.code}})
        .WriteTo(out.out);
    out.out += '\n';
    return out;
  }

  std::string& o = out.out;
  o += "environment\n";
  for (const Reading& r : env.readings) PlainReading(o, r);
  PlainFindings(o, envFindings);
  for (const StationCheck& s : stations) {
    o += "\n" + Cp437ToUtf8(s.call + "  " + s.path) + "\n";
    // The station's findings still follow, since they tell why the profile failed.
    if (!s.loaded) o += "  the pass ends at this profile\n";
    // The headings sit over PlainSetting's columns, 5 wide for the line and 15 for the name;
    // change them together.
    if (!s.settings.empty())
      o += "  line setting        as written -> read as\n";
    for (const Reading& r : s.settings) PlainSetting(o, r);
    PlainFindings(o, s.findings);
  }
  o += "\n" + CountText(total.warnings, "warning", "warnings") + ", " +
       CountText(total.errors, "error", "errors") + "\n";
  return out;
}

}  // namespace hauler::jobs
