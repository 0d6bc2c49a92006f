// SPDX-License-Identifier: GPL-2.0-or-later
// Profile files as an operator's editor may leave them: odd line ends,
// very long lines, separators with blanks around them, a second catalogue
// section. Each either loads with the values below or is a structure
// error.
#include <gtest/gtest.h>

#include "profiles/config_error.h"
#include "profiles/profile.h"
#include "station/profile_lines.h"
#include "support/fixture.h"
#include "support/lines.h"

namespace hauler {
namespace {

using testing::kSeparator;
using testing::Settings;
using testing::TestWorld;

using testing::Cat;
using testing::Joined;
using testing::Lines;

Lines First(Lines l, std::size_t n) {
  l.resize(n);
  return l;
}

TEST(ProfileFileShapes, LoadOrStructureError) {
  const Lines s = Settings("KX");
  struct Case {
    const char* name;
    std::string bytes;
    bool loads;
    Lines catalogs;      // when it loads
    std::string mycall;  // when it loads
  };
  const Case cases[] = {
      {"separator after leading blanks",
       Joined(Cat({s, {"   " + kSeparator, "\\PUB\\"}}), "\r\n"),
       true,
       {"\\PUB"},
       "PA3XYZ"},
      {"separator with a trailing blank is a 21st setting",
       Joined(Cat({s, {kSeparator + " ", "\\PUB\\"}}), "\r\n"),
       false,
       {},
       ""},
      {"seven 0xCD are a 21st setting",
       Joined(Cat({s, {std::string(7, '\xCD')}}), "\r\n"),
       false,
       {},
       ""},
      // The rest of a line past 255 characters is skipped, not read as a
      // line of its own; the slot keeps 75 characters.
      {"settings line of 300 characters",
       Joined(Cat({First(s, 2),
                   {std::string(300, 'q')},
                   Lines(s.begin() + 3, s.end())}),
              "\r\n"),
       true,
       {""},
       std::string(75, 'Q')},
      {"comment of 400 characters",
       Joined(Cat({{"#" + std::string(399, 'x')}, s}), "\r\n"),
       true,
       {""},
       "PA3XYZ"},
      {"LF line ends",
       Joined(Cat({s, {kSeparator, "\\A\\"}}), "\n"),
       true,
       {"\\A"},
       "PA3XYZ"},
      {"lone CR line ends",
       Joined(Cat({s, {kSeparator, "\\A\\"}}), "\r"),
       true,
       {"\\A"},
       "PA3XYZ"},
      {"Ctrl-Z ends the text",
       Joined(Cat({s, {kSeparator, "\\A\\", "\x1A", kSeparator}}), "\r\n"),
       true,
       {"\\A"},
       "PA3XYZ"},
      // Layout B whose closing separator is followed by a third one: the
      // count stays 20 and a second catalogue section follows.
      {"second catalogue section",
       Joined(Cat({First(s, 19),
                   {kSeparator, "\\AA\\", kSeparator, kSeparator, "\\B\\"}}),
              "\r\n"),
       true,
       {"\\B", "\\AA"},
       "PA3XYZ"},
      {"empty file", "", false, {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld w;
    w.unattended();
    w.tree.write("HAULER/PD0ABC.KXM", c.bytes);
    if (c.loads) {
      LoadStationProfile(w.ctx, "C:\\HAULER\\PD0ABC.KXM");
      EXPECT_EQ(w.ctx.profile.call, "PD0ABC");
      EXPECT_EQ(w.ctx.profile.catalogs, c.catalogs);
      EXPECT_EQ(w.ctx.profile.mycall(), c.mycall);
    } else {
      try {
        LoadStationProfile(w.ctx, "C:\\HAULER\\PD0ABC.KXM");
        ADD_FAILURE() << "loaded";
      } catch (const ConfigError& e) {
        EXPECT_TRUE(
            e.message.starts_with("hauler: profile C:\\HAULER\\PD0ABC.KXM: "))
            << e.message;
      }
    }
  }
}

// Hexadecimal, signs and values at the edges of the 16-bit slots.
TEST(ProfileFileShapes, NumbersWithSignsAndHex) {
  struct Case {
    std::string text;
    int catalogDays, fwdInterval;
  };
  const Case cases[] = {
      {"$C", 12, 12},
      {"$c", 12, 12},
      {"+5", 5, 5},
      {"-$8000", -32768, 3},
      {"$7FFF", 32767, 32767},
      {"$FFFF", 0, 0},
      {"$", 0, 0},
      {"$-5", 0, 0},
      {"-$5", -5, 3},
      {"+", 0, 0},
      {"-0", 0, 0},
      {"00012", 12, 12},
      {"5\t", 0, 0},
      {"1e2", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TestWorld w;
    w.tree.writeLines("HAULER/PD0ABC.KXM",
                      Settings("KX", {{kSlotCatalogDays, c.text},
                                      {kSlotFwdInterval, c.text}}));
    LoadStationProfile(w.ctx, "C:\\HAULER\\PD0ABC.KXM");
    EXPECT_EQ(w.ctx.profile.catalogDays, c.catalogDays);
    EXPECT_EQ(w.ctx.profile.fwdInterval, c.fwdInterval);
  }
}

}  // namespace
}  // namespace hauler
