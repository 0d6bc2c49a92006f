// SPDX-License-Identifier: GPL-2.0-or-later
#include "profiles/pass_shared.h"

#include <gtest/gtest.h>

#include <optional>

#include "support/fixture.h"
#include "ui/windows.h"

namespace hauler {
namespace {

using testing::TestWorld;

// Checks the rules a station pass follows for message addressee, byte limit and catalogue due
// date, and how its transfer panes are drawn. Each test builds its own TestWorld and sets profile
// and pass state in its context by hand, so no profile is loaded. The due-date tests work through
// a day file in the world's tree, while the pane tests share a fixture whose Open must run before
// a line is logged. The pass total that decides the byte limit also decides the colour of a logged
// line.
TEST(MessageAddresseeTest, ReverseCallOrMycall) {
  TestWorld w;
  w.ctx.profile.slot[kSlotMycall] = "PA3XYZ";
  // "NEE" in the reverse slot means no reverse call, so the addressee falls back to mycall.
  w.ctx.profile.slot[kSlotReverse] = "NEE";
  EXPECT_EQ(MessageAddressee(w.ctx), "PA3XYZ");
  w.ctx.profile.slot[kSlotReverse] = "PD1REV";
  EXPECT_EQ(MessageAddressee(w.ctx), "PD1REV");
}

// One row of DayFileDates: days becomes the profile's catalogDays and today the date of the
// world's clock. The stored and after texts leave out the line end, which the test adds itself.
struct DueCase {
  int days;
  ProgramType type;
  std::optional<std::string> stored;  // nullopt: no day file
  Date today;
  bool due;
  std::string after;  // day file afterwards ("-" for none)
};

// The one byte limit rule of the upload walk, the three job kinds and
// the pane's grey line: strictly below, a send may reach it, 0 is none.
TEST(ByteLimitTest, BelowOrReachingAndNoLimit) {
  struct Case {
    // 64 bits wide because one total, 5000000000, does not fit in 32.
    std::int64_t limit, total;
    bool below, reaching;
  };
  const Case cases[] = {
      {1000, 999, true, true},    {1000, 1000, false, true},
      {1000, 1001, false, false}, {0, 5000000000, true, true},
      {1, 0, true, true},         {1, 1, false, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WithinByteLimit(c.limit, c.total, false), c.below) << c.total;
    EXPECT_EQ(WithinByteLimit(c.limit, c.total, true), c.reaching) << c.total;
  }
  TestWorld w;
  w.ctx.profile.maxBytes = 1000;
  // A total equal to the limit is the one point where the two forms of the rule disagree.
  w.ctx.pass.bytes = 1000;
  EXPECT_FALSE(FitsByteLimit(w.ctx));
  EXPECT_TRUE(FitsByteLimit(w.ctx, true));
  w.ctx.pass.bytes = 400;
  // 400 + 599 = 999 is the highest total still below 1000; where the limit may be reached, 600
  // fits and ends exactly on it.
  EXPECT_EQ(ByteLimitRoom(w.ctx, false), 599);
  EXPECT_EQ(ByteLimitRoom(w.ctx, true), 600);
  w.ctx.profile.maxBytes = 0;
  // -1 means no limit and is no byte count, so a caller has to test for it before comparing sizes.
  EXPECT_EQ(ByteLimitRoom(w.ctx, true), -1);
}

// A day file holds day and month as four digits closed by byte FF, without a year, so ages across
// New Year are worked out from those alone. A due catalogue stamps the file with today's date; one
// that is not due leaves it as it was.
TEST(CatalogDueTest, DayFileDates) {
  const std::string ff = "\xFF";
  // "hello" is as long as a real entry, so length alone cannot reject it. "ab03" does pass as a
  // date: day 0 of month 3 is five days before 5 March, under the seven set, so nothing is due.
  const DueCase cases[] = {
      // 28 February on 3 March: six days.
      {7, ProgramType::KX, "2802" + ff, {2026, 3, 3}, false, "2802" + ff},
      {7, ProgramType::KX, "2012" + ff, {2027, 1, 5}, true, "0501" + ff},
      {7, ProgramType::QZBOX, "1510" + ff, {2027, 1, 20}, true, "2001" + ff},
      {7, ProgramType::KX, "2602" + ff, {2026, 3, 5}, true, "0503" + ff},
      {1, ProgramType::KX, "0503" + ff, {2026, 3, 5}, false, "0503" + ff},
      // Two months back in the same year counts as at most 30 days.
      {31, ProgramType::KX, "0501" + ff, {2026, 3, 5}, false, "0501" + ff},
      // Not a date: n + 1 days ago.
      {7,
       ProgramType::KX,
       std::string("hello"),
       {2026, 3, 5},
       true,
       "0503" + ff},
      {1,
       ProgramType::KX,
       std::string("hello"),
       {2026, 3, 5},
       true,
       "0503" + ff},
      {20,
       ProgramType::KX,
       std::string("hello"),
       {2026, 3, 5},
       true,
       "0503" + ff},
      {7, ProgramType::KX, std::string(""), {2026, 3, 5}, true, "0503" + ff},
      {7, ProgramType::KX, std::nullopt, {2026, 3, 5}, true, "0503" + ff},
      // Letters in a field read as 0.
      {7, ProgramType::KX, "ab03" + ff, {2026, 3, 5}, false, "ab03" + ff},
      // Never, and never for GP: no file made.
      {0, ProgramType::KX, std::nullopt, {2026, 3, 5}, false, "-"},
      {-2, ProgramType::KX, std::nullopt, {2026, 3, 5}, false, "-"},
      {7, ProgramType::GP, std::nullopt, {2026, 3, 5}, false, "-"},
  };
  int i = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE("case " + std::to_string(i++));
    TestWorld w({}, c.today, 10);
    w.ctx.profile.call = "PD0ABC";
    w.ctx.profile.programType = c.type;
    w.ctx.profile.catalogDays = static_cast<std::int16_t>(c.days);
    // nullopt leaves the file absent, while an empty string gives one with just a line end. For KX
    // at seven days both are due and both end up with today's date.
    if (c.stored) w.tree.write("HAULER/PD0ABC.DAY", *c.stored + "\r\n");
    EXPECT_EQ(CatalogDue(w.ctx), c.due);
    if (c.after == "-") {
      EXPECT_FALSE(w.tree.exists("HAULER/PD0ABC.DAY"));
    } else {
      EXPECT_EQ(w.tree.read("HAULER/PD0ABC.DAY"), c.after + "\r\n");
    }
    EXPECT_FALSE(w.tree.exists("HAULER/PD0ABC.DA$"));
  }
}

TEST(CatalogDueTest, RewriteKeepsOnlyTheFirstLineCutToNine) {
  TestWorld w({}, {2026, 3, 5}, 10);
  w.ctx.profile.call = "PD0ABC";
  w.ctx.profile.catalogDays = 3;
  // Not a date (longer than five): due, the file holds today's date only.
  w.tree.write("HAULER/PD0ABC.DAY", "0403\xFFjunk and more\r\nsecond\r\n");
  // Read as a date, 0403 would be one day old on 5 March, under the three days set, so only the
  // junk behind it can make this due.
  EXPECT_TRUE(CatalogDue(w.ctx));
  EXPECT_EQ(w.tree.read("HAULER/PD0ABC.DAY"), "0503\xFF\r\n");
}

struct Panes : ::testing::Test {
  void Open(bool unattended) {
    if (unattended)
      w.unattended();
    else
      w.interactive();
    w.ctx.profile.maxBytes = 1000;
    // The mode must be set before this call, since it decides between saved windows and plain
    // boxes.
    OpenTransferPanes(w.ctx);
  }
  // Takes absolute screen columns and rows, unlike GotoXY, which counts from the corner of the
  // active pane.
  std::string Row(int row, int x1, int x2) {
    return w.con.screen.Text(row, x1, x2);
  }
  TestWorld w;
};

TEST_F(Panes, UnattendedOpensTwoSavedWindows) {
  Open(true);
  EXPECT_EQ(w.con.windows.entries.size(), 2u);
  EXPECT_NE(Row(6, 3, 27).find("Overdracht"), std::string::npos);
  EXPECT_EQ(w.con.screen.At(3, 6).ch, 218);  // single-line frame
  EXPECT_EQ(w.con.screen.At(3, 6).attr, 0x4E);
  EXPECT_EQ(w.con.screen.At(30, 6).ch, 218);
  EXPECT_EQ(w.con.screen.At(10, 15).attr, 0x1E);  // yellow on blue inside
  EXPECT_EQ(w.con.screen.At(50, 15).attr, 0x1E);
  EXPECT_EQ(w.con.screen.ClipWindow(), (Rect{31, 7, 77, 22}));
  // One close for each saved window; the blank corner afterwards shows that the screen beneath
  // came back.
  CloseWindow(w.con);
  CloseWindow(w.con);
  EXPECT_EQ(w.con.screen.At(3, 6).ch, ' ');
}

TEST_F(Panes, InteractiveDrawsBoxes) {
  Open(false);
  // Boxes leave nothing on the window stack, so there is nothing to close afterwards.
  EXPECT_TRUE(w.con.windows.entries.empty());
  EXPECT_NE(Row(6, 3, 27).find("Overdracht"), std::string::npos);
  EXPECT_EQ(w.con.screen.At(3, 6).ch, 213);
  EXPECT_EQ(w.con.screen.At(78, 23).ch, 190);
  EXPECT_EQ(w.con.screen.ClipWindow(), (Rect{31, 7, 77, 22}));
}

TEST_F(Panes, LogLineWritesLeftAndReturnsToTheRightPane) {
  Open(true);
  Screen& s = w.con.screen;
  s.GotoXY(1, 2);
  s.Write("abc");  // right pane cursor now (4, 2)
  // The total is set before each call with the logged file already counted: 600 stays under 1000
  // and gives colour 14, then 600 + 400 reaches it and gives 7.
  w.ctx.pass.bytes = 600;
  LogLine(w.ctx, "REPORT.TXT", 600);
  w.ctx.pass.bytes = 1000;  // exactly the limit: over
  LogLine(w.ctx, "BIG.ZIP", 400);
  EXPECT_EQ(Row(9, 4, 25), " REPORT   TXT      600");
  EXPECT_EQ(s.At(5, 9).attr & 0x0F, 14);
  EXPECT_EQ(Row(10, 4, 25), " BIG      ZIP      400");
  EXPECT_EQ(s.At(5, 10).attr & 0x0F, 7);
  // The right edge is 76 after a log line, against 77 just after opening; the left and top edges
  // stay put, so cursor (4, 2) is still the same screen cell.
  EXPECT_EQ(s.ClipWindow(), (Rect{31, 7, 76, 22}));
  EXPECT_EQ(s.WhereX(), 4);
  EXPECT_EQ(s.WhereY(), 2);
  EXPECT_EQ(s.TextAttr() & 0x0F, 14);
  // No limit: never grey.
  w.ctx.profile.maxBytes = 0;
  LogLine(w.ctx, "X", 5);
  EXPECT_EQ(s.At(5, 11).attr & 0x0F, 14);
}

TEST_F(Panes, LogAreaScrollsAtTheBottom) {
  Open(true);
  // The first line lands on row 9 and the last usable row is 22, room for 14 lines, so 20 calls
  // have to scroll.
  for (int i = 0; i < 20; ++i) LogLine(w.ctx, "F" + std::to_string(i), i);
  EXPECT_EQ(Row(22, 4, 8), " F19 ");
  EXPECT_EQ(Row(21, 4, 8), " F18 ");
  EXPECT_NE(Row(6, 3, 27).find("Overdracht"), std::string::npos);
  EXPECT_EQ(w.con.screen.At(3, 23).ch, 192);  // frame untouched
}

}  // namespace
}  // namespace hauler
