// SPDX-License-Identifier: GPL-2.0-or-later
// The station profile file <CALL>.KXM: its two sections, the loader with
// its normalisations and derived values, and the two error screens.
#include "profiles/profile.h"

#include <string>

#include "profiles/config_error.h"
#include "ui/windows.h"
#include "util/text.h"

namespace hauler {

namespace {

constexpr std::size_t kSlotWidth = 75;
constexpr int kSettings = kSettingsSlots;
constexpr std::size_t kMaxCatalogs = 100;

std::string WithoutLeadingBlanks(const std::string& line) {
  std::size_t i = 0;
  while (i < line.size() && line[i] == ' ') ++i;
  return line.substr(i);
}

// 1-based position of the last occurrence of marker, or fallback.
int MarkerColumn(const std::string& tmpl, char marker, int fallback) {
  std::size_t at = tmpl.rfind(marker);
  return at == std::string::npos ? fallback : static_cast<int>(at) + 1;
}

// A line that begins as a separator but is not one (a trailing blank, one
// double line too many or too few): worth naming when the count is wrong.
bool LooksLikeSeparator(const std::string& line) {
  return !IsProfileSeparator(line) &&
         (line.starts_with('\xCD') || line.starts_with("\xE2\x95\x90"));
}

// Where the settings went wrong, for the unattended error line.
struct LoadTrace {
  int settingsLine21 = 0;  // file line of settings line 21, 0 when none
  bool line21IsSeparator = false;
  int firstSeparator = 0;  // file line of the first separator
  int nearSeparator = 0;   // file line of the first near-separator
  int programLine = 0;     // file line of settings line 1
};

std::string CountFault(const std::string& path, int settings,
                       const LoadTrace& t) {
  std::string text = "hauler: profile " + path + ": " +
                     std::to_string(settings) + " settings lines, 20 needed";
  if (settings > kSettings) {
    text +=
        "; line " + std::to_string(t.settingsLine21) + " is settings line 21";
    if (t.line21IsSeparator)
      text += " (a closing separator after 20 settings lines)";
  } else if (t.firstSeparator == 0) {
    text += "; no separator line";
  } else {
    text += "; the separator is line " + std::to_string(t.firstSeparator);
  }
  if (t.nearSeparator != 0)
    text += "; line " + std::to_string(t.nearSeparator) +
            " is no separator: it must be exactly eight double lines, "
            "nothing after them";
  return text;
}

[[noreturn]] void ProfileError(Context& ctx, int x, int y,
                               const std::string& text,
                               const std::string& unattendedLine) {
  if (ctx.interactive()) {
    MenuScreen(ctx.con, kBarStartUp);
    StatusLine(ctx.con, "Druk op ENTER voor einde.");
    MessageBox(ctx.con, x, y, text);
    ExitProgram(ctx);
  }
  EndWithConfigError(ctx, unattendedLine);
}

// Directories of a KX or GP station: a lone "\" for an empty list, one
// trailing backslash off each entry, the root dropped without sysop
// rights, and parents before their subdirectories (a stable sort by
// length).
void PostProcessCatalogs(StationProfile& p) {
  auto& c = p.catalogs;
  if (c.empty()) c.push_back("\\");
  for (auto& e : c) {
    if (!e.empty() && e.back() == '\\') e.pop_back();
    if (!p.sysop && e == "\\") e.clear();
  }
  for (std::size_t n = c.size(); n > 1; --n) {
    for (std::size_t i = 0; i + 1 < n; ++i) {
      if (c[i].size() > c[i + 1].size()) std::swap(c[i], c[i + 1]);
    }
  }
}

}  // namespace

bool IsProfileSeparator(std::string_view line) {
  static const std::string cp437(8, '\xCD');
  static const std::string utf8 = [] {
    std::string s;
    for (int i = 0; i < 8; ++i) s += "\xE2\x95\x90";
    return s;
  }();
  const std::size_t lead = line.find_first_not_of(' ');
  if (lead == std::string_view::npos) return false;
  line.remove_prefix(lead);
  return line == cp437 || line == utf8;
}

void LoadStationProfile(Context& ctx, std::string_view path) {
  const std::string full(path);
  auto found = ctx.fs.FindFirst(full, kAttrArchive);
  if (!found) throw IoError(kDosFileNotFound, full, "profile not found");
  const std::string fileName = found->name;
  const std::vector<std::string> lines = ctx.fs.ReadLines(full, kMaxText);

  // A fresh record; the reverse call survives a load without reverse
  // forwarding, as it always has.
  StationProfile p;
  p.reverseCall = ctx.profile.reverseCall;

  int settings = 0;
  bool inSettings = true;
  LoadTrace trace;
  int lineNo = 0;
  for (const auto& raw : lines) {
    ++lineNo;
    std::string line = WithoutLeadingBlanks(raw);
    if (line.empty() || line[0] == '#') continue;
    bool separator = IsProfileSeparator(line);
    if (separator && trace.firstSeparator == 0) trace.firstSeparator = lineNo;
    if (!separator && trace.nearSeparator == 0 && LooksLikeSeparator(line))
      trace.nearSeparator = lineNo;
    if (separator && inSettings) {
      inSettings = false;
      continue;
    }
    if (separator) inSettings = true;  // the closing separator is a setting
    if (inSettings) {
      ++settings;
      if (settings == 1) trace.programLine = lineNo;
      if (settings == kSettings + 1) {
        trace.settingsLine21 = lineNo;
        trace.line21IsSeparator = separator;
      }
      if (settings <= kSettings) p.slot[settings] = Cut(line, kSlotWidth);
    } else if (settings <= kSettings && p.catalogs.size() < kMaxCatalogs) {
      p.catalogs.push_back(Cut(line, kSlotWidth));
    }
  }

  if (settings != kSettings)
    ProfileError(ctx, 35, 8, "  STRUCTUURFOUT:        (" + fileName + ")",
                 CountFault(full, settings, trace));

  for (int i : {kSlotMycall, kSlotReverse}) p.slot[i] = UpperText(p.slot[i]);
  for (int i : {kSlotUploadDir, kSlotDownloadDir, kSlotCaptureDir})
    p.slot[i] = NormaliseDir(UpperText(p.slot[i]));
  p.slot[kSlotMaxBytes] = StripSpaces(p.slot[kSlotMaxBytes]);
  if (p.slot[kSlotDownloadDir] == "\\") p.slot[kSlotDownloadDir].clear();

  p.call = UpperText(BaseName8(fileName));
  p.maxBytes = TextToNumber(p.slot[kSlotMaxBytes]);

  const std::string type = UpperText(p.slot[kSlotProgram]);
  if (type == "KX")
    p.programType = ProgramType::KX;
  else if (type == "GP")
    p.programType = ProgramType::GP;
  else if (type == "QZBOX")
    p.programType = ProgramType::QZBOX;
  else
    ProfileError(ctx, 20, 8, "FOUT: programma?        (" + fileName + ")",
                 "hauler: profile " + full + ": line " +
                     std::to_string(trace.programLine) + ": program type '" +
                     p.slot[kSlotProgram] + "' is not KX, GP or QZBOX");

  p.autoSelect = UpperText(p.slot[kSlotAutoSelect]) == "JA";
  p.sysop = UpperText(p.slot[kSlotSysop]) == "JA";
  p.reverseOn = p.slot[kSlotReverse] != "NEE";
  if (p.reverseOn) p.reverseCall = Cut(p.slot[kSlotReverse], 8);
  p.numberColumn = MarkerColumn(p.slot[kSlotListTemplate], '@', 1);
  p.callColumn = MarkerColumn(p.slot[kSlotListTemplate], '%', 31);
  p.sizeColumn = MarkerColumn(p.slot[kSlotListTemplate], '+', 0);
  p.fwdInterval = TextToNumber16(p.slot[kSlotFwdInterval]);

  if (p.programType != ProgramType::QZBOX) PostProcessCatalogs(p);

  p.catalogDays = TextToNumber16(p.slot[kSlotCatalogDays]);
  if (p.fwdInterval != 0 && p.fwdInterval < 3) p.fwdInterval = 3;

  ctx.profile = std::move(p);
}

}  // namespace hauler
