// SPDX-License-Identifier: GPL-2.0-or-later
#include "profiles/profile_form.h"

#include "util/text.h"

namespace hauler {

namespace {

// 1-based position of the last occurrence of marker, or fallback.
int MarkerColumn(std::string_view tmpl, char marker, int fallback) {
  const std::size_t at = tmpl.rfind(marker);
  return at == std::string_view::npos ? fallback : static_cast<int>(at) + 1;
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

bool LooksLikeSeparator(std::string_view line) {
  line = ProfileLineText(line);
  return !IsProfileSeparator(line) &&
         (line.starts_with('\xCD') || line.starts_with("\xE2\x95\x90"));
}

std::string_view ProfileLineText(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && line[i] == ' ') ++i;
  return line.substr(i);
}

ProfileForm ReadProfileForm(const std::vector<std::string>& lines) {
  ProfileForm f;
  bool inSettings = true;
  int lineNo = 0;
  for (const std::string& raw : lines) {
    ++lineNo;
    const std::string_view line = ProfileLineText(raw);
    if (line.empty() || line[0] == '#') continue;
    const bool separator = IsProfileSeparator(line);
    if (separator && f.firstSeparator == 0) f.firstSeparator = lineNo;
    if (!separator && f.nearSeparator == 0 && LooksLikeSeparator(line))
      f.nearSeparator = lineNo;
    if (separator && inSettings) {
      inSettings = false;
      continue;
    }
    if (separator) inSettings = true;  // the closing separator is a setting
    if (inSettings) {
      ++f.settings;
      if (f.settings == 1) f.programLine = lineNo;
      if (f.settings == kSettingsSlots + 1) {
        f.settingsLine21 = lineNo;
        f.line21IsSeparator = separator;
      }
      if (f.settings <= kSettingsSlots)
        f.slot[f.settings] = Cut(line, kProfileLineWidth);
    } else if (f.settings <= kSettingsSlots &&
               f.list.size() < kMaxProfileListLines) {
      f.list.push_back(Cut(line, kProfileLineWidth));
    }
  }
  return f;
}

ListColumns ReadListTemplate(std::string_view listTemplate) {
  return {MarkerColumn(listTemplate, '@', 1),
          MarkerColumn(listTemplate, '%', 31),
          MarkerColumn(listTemplate, '+', 0)};
}

}  // namespace hauler
