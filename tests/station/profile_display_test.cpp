// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include "profiles/profile.h"
#include "station/profile_lines.h"
#include "support/fixture.h"

namespace hauler {
namespace {

using testing::LayoutA;
using testing::Settings;
using testing::TestWorld;

// Load a profile, show it in the right pane's window and return the
// window's rows 1..16 without trailing blanks.
std::vector<std::string> Panel(TestWorld& w, const std::string& type,
                               std::map<int, std::string> over,
                               std::vector<std::string> cats = {}) {
  w.tree.writeLines("HAULER/PD0ABC.KXM",
                    LayoutA(Settings(type, std::move(over)), cats));
  LoadStationProfile(w.ctx, "C:\\HAULER\\PD0ABC.KXM");
  Screen& s = w.con.screen;
  // The window covers screen columns 31..76 and rows 7..22, 46 by 16. The loop below reads the
  // same rectangle in screen coordinates, so the two must change together.
  s.Window(31, 7, 76, 22);
  s.TextBackground(1);
  s.ClrScr();
  ShowStationProfile(w.ctx);
  std::vector<std::string> rows;
  for (int r = 7; r <= 22; ++r) {
    std::string t = s.Text(r, 31, 76);
    // On a row of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row is
    // erased and becomes empty.
    t.erase(t.find_last_not_of(' ') + 1);
    rows.push_back(t);
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

TEST(ShowStationProfileTest, KxPanel) {
  TestWorld w({}, {2026, 3, 5}, 10);
  auto rows = Panel(w, "kx",
                    {{kSlotUploadDir, "c:\\hamradio\\uploads\\pd0abc"},
                     {kSlotSysop, "ja"},
                     {kSlotReverse, "pd1rev"},
                     {kSlotFwdInterval, "3"},
                     {kSlotMaxBytes, "25000"}},
                    {"\\A\\", "\\B\\"});
  // The loader makes the upload directory C:\HAMRADIO\UPLOADS\PD0ABC\, 27 characters, of which the
  // panel shows ~ and the last 21. With interval 3 the starts run 01, 04, 07, 10, 13; hour 10
  // itself does not count, so 13:00 is next.
  EXPECT_EQ(rows, (std::vector<std::string>{
                      "",
                      " PD0ABC.KXM is ingeladen.",
                      "",
                      " Programma    : KX",
                      " UploadDir    : ~RADIO\\UPLOADS\\PD0ABC\\",
                      " DownloadDir  : \\INCOMING\\",
                      " Capture-Dir  : C:\\KX\\CAPTURE\\",
                      " Mycall       : PA3XYZ",
                      " Sysop        : JA",
                      " Reverse      : PD1REV",
                      " Catalog's    : 2",
                      " Maximaal     : 25000 Bytes overdracht!",
                      " Volgende FWD : 13:00 Uur",
                  }));
  const Screen& s = w.con.screen;
  // At takes the column first, Text the row. Column 32, row 8 is the second column of the window's
  // second row, and the mask 0x0F leaves out the background bits.
  EXPECT_EQ(s.At(32, 8).attr & 0x0F, 15);   // the loaded line in white
  EXPECT_EQ(s.At(32, 10).attr & 0x0F, 10);  // labels in light green
  EXPECT_EQ(s.TextAttr() & 0x0F, 14);       // left in yellow
  EXPECT_EQ(s.WhereY(), 15);
}

// Sysop is JA and still gets no line. MaxBytes and FwdInterval are 0 in Settings, so the Maximaal
// and Volgende FWD lines are absent too.
TEST(ShowStationProfileTest, GpPanelLeavesOutCaptureSysopAndReverse) {
  TestWorld w;
  auto rows = Panel(w, "GP",
                    {{kSlotSysop, "JA"},
                     {kSlotDownloadDir, "\\"},
                     {kSlotUploadDir, "C:\\UP"}});
  EXPECT_EQ(rows, (std::vector<std::string>{
                      "",
                      " PD0ABC.KXM is ingeladen.",
                      "",
                      " Programma    : GP",
                      " UploadDir    : C:\\UP\\",
                      " DownloadDir  : Huidige",
                      " Mycall       : PA3XYZ",
                  }));
  // "Huidige" in yellow after the green label.
  EXPECT_EQ(w.con.screen.At(31 + 16, 12).attr & 0x0F, 14);
  EXPECT_EQ(w.con.screen.At(31 + 1, 12).attr & 0x0F, 10);
}

TEST(ShowStationProfileTest, QzboxPanelHasNoDownloadDir) {
  TestWorld w;
  auto rows = Panel(w, "QZBOX", {{kSlotReverse, "nee"}}, {"L >"});
  EXPECT_EQ(rows, (std::vector<std::string>{
                      "",
                      " PD0ABC.KXM is ingeladen.",
                      "",
                      " Programma    : QZBOX",
                      " UploadDir    : C:\\UPLOAD\\PD0ABC\\",
                      " Capture-Dir  : C:\\KX\\CAPTURE\\",
                      " Mycall       : PA3XYZ",
                      " Reverse      : NEE",
                      " List-Cmds    : 1",
                  }));
  TestWorld none;
  // With no list lines a mailbox gets no List-Cmds line at all, unlike KX, whose empty catalogue
  // counts as one entry.
  auto without = Panel(none, "QZBOX", {});
  EXPECT_EQ(without.back(), " Reverse      : NEE");
}

TEST(ShowStationProfileTest, KxWithoutCatalogueShowsTheDefaultEntry) {
  TestWorld w;
  // The loader gives a KX catalogue without lines one empty string, the remote's current
  // directory, hence the count of 1.
  auto rows = Panel(w, "KX", {});
  EXPECT_EQ(rows.back(), " Catalog's    : 1");
}

// The hour shown is the next one at which AT.KX starts the station (01,
// 01 + F, ... up to 23) after the current hour; 01 when none is left. The
// clock gives only the hour, so 00:10 and 00:59 are hour 0.
TEST(ShowStationProfileTest, NextForwardingHourFollowsTheSchedulerFile) {
  const int hours[] = {0, 0, 1, 22, 23};  // 00:10 00:59 01:00 22:30 23:30
  // One column for each hour above. Interval 3 starts at 01, 04 and so on up to 22, so hour 1
  // gives 04 and hour 22 has none left; interval 12 has 01 and 13; interval 23 has just 01, as 24
  // is past the end of the day.
  const std::pair<int, std::vector<std::string>> cases[] = {
      {1, {"01", "01", "02", "23", "01"}},
      {3, {"01", "01", "04", "01", "01"}},
      {12, {"01", "01", "13", "01", "01"}},
      {23, {"01", "01", "01", "01", "01"}},
  };
  for (const auto& [interval, shown] : cases) {
    for (std::size_t i = 0; i < std::size(hours); ++i) {
      TestWorld w({}, {2026, 3, 5}, hours[i]);
      Panel(w, "KX", {{kSlotFwdInterval, "3"}});
      // Set after loading: the loader makes every interval below 3 a 3.
      w.ctx.profile.fwdInterval = static_cast<std::int16_t>(interval);
      // Panel has already drawn the hour for interval 3; without this clearing, its row could stay
      // behind and satisfy the search below.
      w.con.screen.ClrScr();
      ShowStationProfile(w.ctx);
      const std::string want = " Volgende FWD : " + shown[i] + ":00 Uur";
      bool found = false;
      for (int r = 7; r <= 22; ++r)
        found = found || w.con.screen.Text(r, 31, 76).starts_with(want);
      EXPECT_TRUE(found) << "F=" << interval << " hour " << hours[i]
                         << " wants " << shown[i];
    }
  }
}

// Through the loader: the intervals as the profile holds them.
TEST(ShowStationProfileTest, NextForwardingHourOfLoadedIntervals) {
  struct Case {
    std::string interval;
    int hour;
    std::string shown;
  };
  // An interval of 1 is loaded as 3. Interval 5 starts at 01 and 06, so hour 4 gives 06; 40 has no
  // second start within the day and falls back to 01.
  const Case cases[] = {
      {"3", 10, "13:00"}, {"3", 22, "01:00"}, {"12", 23, "01:00"},
      {"1", 0, "01:00"},  {"5", 4, "06:00"},  {"40", 5, "01:00"},
  };
  for (const auto& c : cases) {
    TestWorld w({}, {2026, 3, 5}, c.hour);
    // 10 is the 1-based slot of FwdInterval, which Settings stores at index 9.
    auto rows = Panel(w, "KX", {{10, c.interval}});
    EXPECT_EQ(rows.back(), " Volgende FWD : " + c.shown + " Uur")
        << c.interval << " at " << c.hour;
  }
}

}  // namespace
}  // namespace hauler
