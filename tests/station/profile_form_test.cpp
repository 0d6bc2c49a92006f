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
      {"\t" + cp437, false},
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
