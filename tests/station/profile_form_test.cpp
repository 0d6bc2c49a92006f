// SPDX-License-Identifier: GPL-2.0-or-later
// The profile's form on its own, as both the loader and kxsim read it:
// the separator, the two sections, the cut at 75 columns, the file lines
// the error texts name, and the list template's columns.
#include "profiles/profile_form.h"

#include <gtest/gtest.h>

#include "station/profile_lines.h"

namespace hauler {
namespace {

using testing::LayoutA;
using testing::LayoutB;
using testing::Settings;
using Lines = std::vector<std::string>;

TEST(IsProfileSeparatorTest, BothFormsAfterLeadingBlanks) {
  std::string utf8;
  for (int i = 0; i < 8; ++i) utf8 += "\xE2\x95\x90";
  const std::string cp437(8, '\xCD');
  struct Case {
    std::string line;
    bool separator;
  } cases[] = {
      {cp437, true},
      {utf8, true},
      {"   " + cp437, true},
      {"  " + utf8, true},
      {cp437 + " ", false},
      {std::string(9, '\xCD'), false},
      {std::string(7, '\xCD'), false},
      {utf8.substr(0, 21), false},
      {"\t" + cp437, true},  // a tab counts as a blank
      {" \t " + utf8, true},
      {"", false},
      {"   ", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsProfileSeparator(c.line), c.separator) << "'" << c.line << "'";
}

TEST(ReadProfileFormTest, TheWalkOverBothLayouts) {
  std::string utf8;
  for (int i = 0; i < 8; ++i) utf8 += "\xE2\x95\x90";
  // Layout A with comments, blank lines and leading blanks; a setting and
  // a list line longer than 75 columns.
  Lines a = LayoutA(Settings("KX", {{kSlotTitleText, std::string(80, 't')}}),
                    {"  \\FILES", std::string(90, 'x')});
  a.insert(a.begin() + 3, "# a comment");
  a.insert(a.begin() + 5, "");
  a[0] = "   KX";
  const ProfileForm fa = ReadProfileForm(a);
  EXPECT_EQ(fa.settings, kSettingsSlots);
  EXPECT_EQ(fa.slot[kSlotProgram], "KX");
  EXPECT_EQ(fa.slot[kSlotTitleText], std::string(75, 't'));
  EXPECT_EQ(fa.list, (Lines{"\\FILES", std::string(75, 'x')}));
  EXPECT_EQ(fa.programLine, 1);
  EXPECT_EQ(fa.firstSeparator, 23);

  // Layout B, its separators in UTF-8: the closing one is setting 20.
  Lines b = LayoutB(Settings("QZBOX"), {"DIR", "LIST"});
  b[19] = utf8;
  b.back() = "  " + utf8;
  const ProfileForm fb = ReadProfileForm(b);
  EXPECT_EQ(fb.settings, kSettingsSlots);
  EXPECT_EQ(fb.slot[kSlotListTemplate], utf8);
  EXPECT_EQ(fb.list, (Lines{"DIR", "LIST"}));

  // One settings line too many, a line that only looks like a separator,
  // and at most a hundred list lines.
  Lines c = Settings("GP");
  c.push_back("extra");
  c.push_back(std::string(8, '\xCD') + " ");
  c.push_back(std::string(8, '\xCD'));
  for (int i = 0; i < 105; ++i) c.push_back("L" + std::to_string(i));
  const ProfileForm fc = ReadProfileForm(c);
  EXPECT_EQ(fc.settings, kSettingsSlots + 2);
  EXPECT_EQ(fc.settingsLine21, 21);
  EXPECT_FALSE(fc.line21IsSeparator);
  EXPECT_EQ(fc.nearSeparator, 22);
  EXPECT_EQ(fc.firstSeparator, 23);
  EXPECT_TRUE(fc.list.empty());  // kept only while the settings are sound
  Lines d = LayoutA(Settings("GP"), {});
  for (int i = 0; i < 105; ++i) d.push_back("L" + std::to_string(i));
  EXPECT_EQ(ReadProfileForm(d).list.size(), kMaxProfileListLines);
}

// What editors make of a separator is no separator, but is named as what it
// is; text that only begins like one is not.
TEST(LookAlikeTextTest, NamesWhatTheLineIsInstead) {
  const std::string cp437(8, '\xCD');
  auto times = [](std::string_view unit, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += unit;
    return s;
  };
  const std::pair<std::string, std::string> cases[] = {
      {cp437, ""},
      {"  " + cp437, ""},
      {std::string(9, '\xCD'), "9 double lines"},
      {cp437 + " ", "8 double lines and a blank after them"},
      {cp437 + "  ", "8 double lines and 2 blanks after them"},
      {cp437 + " x", "8 double lines and text after them"},
      {times("\xE2\x95\x90", 7), "7 double lines"},
      {times("\xC3\x8D", 8),
       "8 times U+00CD, a separator an editor read as Latin-1 and saved as "
       "UTF-8"},
      {times("\xEF\xBF\xBD", 8) + " ",
       "8 times U+FFFD, a separator an editor could not read as UTF-8"},
      {times("\xCE\x93\xC3\xB2\xC3\x89", 8),
       "8 times U+2550 read as CP437, a separator an editor saved again"},
      {"\t========", "8 '=' signs"},
      {"===", ""},  // too few to be meant as one
      {"==>", ""},
      {"PI8KX>", ""},
      {"", ""},
  };
  for (const auto& [line, text] : cases) {
    EXPECT_EQ(LookAlikeText(line), text) << "'" << line << "'";
    EXPECT_EQ(LooksLikeSeparator(line), !text.empty()) << "'" << line << "'";
  }
}

// A byte-order mark at the start is skipped; leading tabs count as
// blanks; every slot and list line knows its file line.
TEST(ReadProfileFormTest, ByteOrderMarkTabsAndTheLinesOfEachSlot) {
  Lines a = LayoutA(Settings("KX"), {"\\FILES"});
  a[0] = std::string(kByteOrderMark) + "KX";
  a[2] = "\t PA3XYZ";
  a.insert(a.begin() + 1, "# comment");
  const ProfileForm f = ReadProfileForm(a);
  EXPECT_TRUE(f.byteOrderMark);
  EXPECT_EQ(f.settings, kSettingsSlots);
  EXPECT_EQ(f.slot[kSlotProgram], "KX");
  EXPECT_EQ(f.slot[kSlotMycall], "PA3XYZ");
  EXPECT_EQ(f.slotLine[kSlotProgram], 1);
  EXPECT_EQ(f.slotLine[kSlotUploadDir], 3);
  EXPECT_EQ(f.slotLine[kSlotListTemplate], 21);
  EXPECT_EQ(f.listLine, (std::vector<int>{23}));
  // A mark anywhere else is text.
  Lines b = LayoutA(Settings("KX"), {});
  b[1] = std::string(kByteOrderMark) + b[1];
  const ProfileForm g = ReadProfileForm(b);
  EXPECT_FALSE(g.byteOrderMark);
  EXPECT_TRUE(g.slot[kSlotUploadDir].starts_with(kByteOrderMark));
}

TEST(ReadListTemplateTest, LastMarkerOrTheDefault) {
  struct Case {
    std::string tmpl;
    int number, call, size;
  } cases[] = {
      {"@     %        +", 1, 7, 16},
      {"  @@  %%  ++", 4, 8, 12},
      {"", 1, 31, 0},
      {"nothing marked", 1, 31, 0},
      {"+", 1, 31, 1},
  };
  for (const Case& c : cases) {
    const ListColumns col = ReadListTemplate(c.tmpl);
    EXPECT_EQ(col.number, c.number) << c.tmpl;
    EXPECT_EQ(col.call, c.call) << c.tmpl;
    EXPECT_EQ(col.size, c.size) << c.tmpl;
  }
}

}  // namespace
}  // namespace hauler
