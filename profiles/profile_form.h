// SPDX-License-Identifier: GPL-2.0-or-later
// The form of a station profile <CALL>.KXM as every reader of it takes it:
// the settings slots by name, the separator line, the walk over the two
// sections, the cut at 75 columns and the columns of the message list
// template. HAULER's loader gives the slots their meaning
// (profiles/profile.h); kxsim reads the same file from outside, so this
// form uses nothing but util/ and is a library of its own.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace hauler {

// The settings slots, numbered as the settings lines of the profile and
// named as the fields they hold.
enum ProfileSlot : int {
  kSlotProgram = 1,
  kSlotUploadDir = 2,
  kSlotMycall = 3,
  kSlotSysop = 4,
  kSlotDownloadDir = 5,
  kSlotReverse = 6,
  kSlotReserved = 7,  // stored, never read
  kSlotCatalogDays = 8,
  kSlotCaptureDir = 9,
  kSlotFwdInterval = 10,
  kSlotPreambleLine = 11,
  kSlotBbsWaitText = 12,
  kSlotReverseText = 13,
  kSlotSendWaitText = 14,
  kSlotTitleWaitText = 15,
  kSlotTitleText = 16,
  kSlotUploadWaitText = 17,
  kSlotAutoSelect = 18,
  kSlotMaxBytes = 19,
  kSlotListTemplate = 20,
};
inline constexpr int kSettingsSlots = 20;

// A settings or list line is kept to this many characters.
inline constexpr std::size_t kProfileLineWidth = 75;
// The list section keeps at most this many lines.
inline constexpr std::size_t kMaxProfileListLines = 100;

// A separator line of a profile, as the loader and the directory check
// both read it: leading blanks (and tabs) removed, then exactly eight double
// horizontal lines, as CP437 bytes (character 205) or in the UTF-8 form
// that a UTF-8 editor saves ("\xE2\x95\x90" eight times).
bool IsProfileSeparator(std::string_view line);

// What a separator must be, for the texts that name a line that is none.
inline constexpr std::string_view kSeparatorRule =
    "a separator is exactly eight double lines (CP437 byte 205, or U+2550 "
    "in UTF-8) and nothing after them";

// A line that is no separator but was surely meant as one: double lines
// with something after them or not eight of them, or what editors make of
// a separator (CP437 read as Latin-1 and saved as UTF-8, "\xC3\x8D" a
// line; CP437 read as UTF-8, U+FFFD a line; UTF-8 read as CP437 and saved
// again, "\xCE\x93\xC3\xB2\xC3\x89" a line), or a row of "=" signs.
enum class SeparatorLookAlike {
  kNone,
  kDoubleLines,  // double lines, but not eight, or something after them
  kLatin1,       // U+00CD, a separator saved again from Latin-1
  kReplaced,     // U+FFFD, the bytes an editor could not read as UTF-8
  kCp437Read,    // a UTF-8 separator read as CP437 and saved again
  kEquals,       // "=" signs
};
SeparatorLookAlike LookAlikeOf(std::string_view line);
bool LooksLikeSeparator(std::string_view line);

// What the line is instead, for the error and the check: "9 double lines",
// "8 times U+FFFD: ...", "8 '=' signs"; empty for kNone.
std::string LookAlikeText(std::string_view line);

// "line N is no separator (WHAT): a separator is exactly ...", the words
// the loader's error and the check share.
std::string NotASeparatorText(int line, std::string_view what);

// What the walk keeps of a line: its text without leading blanks and tabs
// (a tab counts as a blank). Empty lines and lines that then begin with "#"
// are comments.
std::string_view ProfileLineText(std::string_view line);

// The UTF-8 byte-order mark an editor may put at the file's start; the
// walk skips it.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A profile's lines walked into its two sections. The settings come first,
// up to the first separator; the list section follows, and a second
// separator closes it, counting as a settings line itself (layout B). A
// sound profile has exactly kSettingsSlots settings lines.
struct ProfileForm {
  std::array<std::string, kSettingsSlots + 1> slot;  // 1..20 (0 unused)
  std::vector<std::string> list;  // the list section, at most 100 lines
  int settings = 0;               // settings lines met
  bool byteOrderMark = false;     // the file began with one (skipped)

  // The file line (1-based) of each slot and of each kept list line.
  std::array<int, kSettingsSlots + 1> slotLine{};
  std::vector<int> listLine;

  // File lines (1-based; 0 when there is none), for the error texts.
  int programLine = 0;     // settings line 1
  int settingsLine21 = 0;  // a settings line too many
  bool line21IsSeparator = false;
  int firstSeparator = 0;
  int nearSeparator = 0;          // the first line that only looks like one
  std::string nearSeparatorText;  // what it is instead (LookAlikeText)
};
ProfileForm ReadProfileForm(const std::vector<std::string>& lines);

// The columns of a mailbox's message list, 1-based, from the list
// template (slot 20): the last "@" marks the message number, the last "%"
// the sender's call, the last "+" the size; 1, 31 and 0 where a marker is
// missing.
struct ListColumns {
  int number = 1;
  int call = 31;
  int size = 0;
};
ListColumns ReadListTemplate(std::string_view listTemplate);

}  // namespace hauler
