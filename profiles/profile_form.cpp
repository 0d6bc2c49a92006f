// SPDX-License-Identifier: GPL-2.0-or-later
#include "profiles/profile_form.h"

#include "util/text.h"

namespace hauler {

namespace {

// What editors make of a separator, one double line at a time, and how
// the texts name it.
struct LookAlikeUnit {
  // One repeat of the pattern; its size is the step in which UnitOf walks a line.
  std::string_view bytes;
  SeparatorLookAlike kind;
  // Follows the count in LookAlikeText, as in "8 '=' signs".
  std::string_view text;
};
constexpr LookAlikeUnit kUnits[] = {
    {"\xC3\x8D", SeparatorLookAlike::kLatin1,
     "times U+00CD, a separator an editor read as Latin-1 and saved as UTF-8"},
    {"\xEF\xBF\xBD", SeparatorLookAlike::kReplaced,
     "times U+FFFD, a separator an editor could not read as UTF-8"},
    {"\xCE\x93\xC3\xB2\xC3\x89", SeparatorLookAlike::kCp437Read,
     "times U+2550 read as CP437, a separator an editor saved again"},
    {"=", SeparatorLookAlike::kEquals, "'=' signs"},
};
// Fewer in a row are taken as text.
constexpr std::size_t kLookAlikeMinimum = 4;

// The unit the line (leading blanks off) is made of, at least four of them
// in a row with nothing but blanks after them; nullptr when none.
const LookAlikeUnit* UnitOf(std::string_view line) {
  const std::size_t end = line.find_last_not_of(' ');
  if (end == std::string_view::npos) return nullptr;
  line = line.substr(0, end + 1);
  for (const LookAlikeUnit& u : kUnits) {
    // The length must be a whole number of units: for a unit of 2 bytes, 16 bytes make eight, 6
    // make three and are too few, and 7 cannot match.
    if (line.size() % u.bytes.size() != 0 ||
        line.size() / u.bytes.size() < kLookAlikeMinimum)
      continue;
    bool all = true;
    for (std::size_t i = 0; all && i < line.size(); i += u.bytes.size())
      all = line.substr(i, u.bytes.size()) == u.bytes;
    if (all) return &u;
  }
  return nullptr;
}

// 1-based position of the last occurrence of marker, or fallback.
int MarkerColumn(std::string_view tmpl, char marker, int fallback) {
  // The last one counts: in "@@@" the marker is at index 2, so the column is 3.
  const std::size_t at = tmpl.rfind(marker);
  return at == std::string_view::npos ? fallback : static_cast<int>(at) + 1;
}

}  // namespace

// Exactly eight double lines, as single bytes or as UTF-8, not a mix. Only leading blanks are
// forgiven: with a blank at the end the line is no separator, and LookAlikeOf reports it as
// kDoubleLines.
bool IsProfileSeparator(std::string_view line) {
  static const std::string cp437(8, '\xCD');
  static const std::string utf8 = [] {
    std::string s;
    for (int i = 0; i < 8; ++i) s += "\xE2\x95\x90";
    return s;
  }();
  line = ProfileLineText(line);
  return line == cp437 || line == utf8;
}

SeparatorLookAlike LookAlikeOf(std::string_view line) {
  line = ProfileLineText(line);
  // A true separator has to be ruled out first, since it also starts with a double line and would
  // match the next test.
  if (line.empty() || IsProfileSeparator(line))
    return SeparatorLookAlike::kNone;
  // A single double line at the start is enough here, whatever follows; the minimum of four holds
  // for the other units only.
  if (line.starts_with('\xCD') || line.starts_with("\xE2\x95\x90"))
    return SeparatorLookAlike::kDoubleLines;
  const LookAlikeUnit* unit = UnitOf(line);
  return unit ? unit->kind : SeparatorLookAlike::kNone;
}

bool LooksLikeSeparator(std::string_view line) {
  return LookAlikeOf(line) != SeparatorLookAlike::kNone;
}

std::string LookAlikeText(std::string_view line) {
  line = ProfileLineText(line);
  switch (LookAlikeOf(line)) {
    case SeparatorLookAlike::kNone:
      return {};
    case SeparatorLookAlike::kDoubleLines: {
      int n = 0;
      // Counts both encodings together, so a line mixing them still gets one number. What is left
      // of line afterwards decides the ending: eight and two blanks give "8 double lines and 2
      // blanks after them".
      for (;;) {
        if (line.starts_with('\xCD')) {
          line.remove_prefix(1);
        } else if (line.starts_with("\xE2\x95\x90")) {
          line.remove_prefix(3);
        } else {
          break;
        }
        ++n;
      }
      const std::string lines =
          std::to_string(n) + (n == 1 ? " double line" : " double lines");
      if (line.empty()) return lines;
      if (line.find_first_not_of(' ') != std::string_view::npos)
        return lines + " and text after them";
      return lines + (line.size() == 1 ? " and a blank after them"
                                       : " and " + std::to_string(line.size()) +
                                             " blanks after them");
    }
    default:
      break;
  }
  // Not null here: the kinds that reach this point come from UnitOf for this same line. Trailing
  // blanks are left out of the count.
  const LookAlikeUnit* unit = UnitOf(line);
  const std::size_t n = (line.find_last_not_of(' ') + 1) / unit->bytes.size();
  return std::to_string(n) + " " + std::string(unit->text);
}

std::string NotASeparatorText(int line, std::string_view what) {
  return "line " + std::to_string(line) + " is no separator (" +
         std::string(what) + "): " + std::string(kSeparatorRule);
}

// Takes off leading blanks and tabs only. The result is a view into the caller's text and lives no
// longer than that.
std::string_view ProfileLineText(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  return line.substr(i);
}

// Walks the lines with one switch, inSettings: the first separator turns it off and the list
// begins, a second turns it on again and counts as a setting itself. So 20 settings, a separator,
// a list and a closing separator give 21 settings, which ReadStationProfile refuses.
ProfileForm ReadProfileForm(const std::vector<std::string>& lines) {
  ProfileForm f;
  bool inSettings = true;
  int lineNo = 0;
  for (const std::string& whole : lines) {
    // Blank and "#" lines are counted too, so the numbers in the error texts match those in an
    // editor.
    ++lineNo;
    std::string_view raw = whole;
    // The mark must go before the line is looked at, or a "#" or separator behind it would not be
    // recognised.
    if (lineNo == 1 && raw.starts_with(kByteOrderMark)) {
      raw.remove_prefix(kByteOrderMark.size());
      f.byteOrderMark = true;
    }
    const std::string_view line = ProfileLineText(raw);
    if (line.empty() || line[0] == '#') continue;
    const bool separator = IsProfileSeparator(line);
    if (separator && f.firstSeparator == 0) f.firstSeparator = lineNo;
    // Only the first look-alike is noted, and it is not skipped: below it still counts as a
    // setting or list line.
    if (!separator && f.nearSeparator == 0 && LooksLikeSeparator(line)) {
      f.nearSeparator = lineNo;
      f.nearSeparatorText = LookAlikeText(line);
    }
    if (separator && inSettings) {
      inSettings = false;
      continue;
    }
    if (separator) inSettings = true;  // the closing separator is a setting
    if (inSettings) {
      // Counting goes on past the slots, so that CountFault can give the true total; only the
      // storing stops.
      ++f.settings;
      if (f.settings == 1) f.programLine = lineNo;
      if (f.settings == kSettingsSlots + 1) {
        f.settingsLine21 = lineNo;
        f.line21IsSeparator = separator;
      }
      if (f.settings <= kSettingsSlots) {
        // Slots are numbered from 1: settings has just been raised, so the first line goes to
        // slot[1].
        f.slot[f.settings] = Cut(line, kProfileLineWidth);
        f.slotLine[f.settings] = lineNo;
      }
    } else if (f.settings <= kSettingsSlots &&
               f.list.size() < kMaxProfileListLines) {
      // Both vectors grow together, so listLine[i] is the line of list[i]. List lines beyond the
      // maximum are dropped without a fault.
      f.list.push_back(Cut(line, kProfileLineWidth));
      f.listLine.push_back(lineNo);
    }
  }
  return f;
}

ListColumns ReadListTemplate(std::string_view listTemplate) {
  // An empty template gives the columns 1, 31 and 0.
  return {MarkerColumn(listTemplate, '@', 1),
          MarkerColumn(listTemplate, '%', 31),
          MarkerColumn(listTemplate, '+', 0)};
}

}  // namespace hauler
