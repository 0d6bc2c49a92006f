// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include "support/temp_tree.h"
#include "ui/headless_ui.h"
#include "ui/keys.h"
#include "ui/menu.h"
#include "ui/windows.h"

namespace hauler {
namespace {

using testing::HelpRecords;
using testing::Script;
using testing::TempTree;
using testing::Ui;

// A console whose help file gives every item of levels 2, 4 and 5 the
// line "HELP-<level>-<item>", with the screen log in the same directory.
struct MenuUi : Ui {
  explicit MenuUi(const std::vector<std::string>& keys, bool help = true)
      : Ui(Script(keys)) {
    if (help) {
      std::vector<std::string> lines;
      for (int level : {2, 4, 5}) {
        lines.push_back(":" + std::to_string(level));
        for (int item = 1; item <= 6; ++item) {
          lines.push_back(";" + std::to_string(item));
          lines.push_back("HELP-" + std::to_string(level) + "-" +
                          std::to_string(item));
        }
      }
      dir.write("HAULER.HLP", HelpRecords(lines));
    }
    con.helpFile = dir.host("HAULER.HLP");
    con.SetScreenLog(dir.host("screen.log"));
  }
  std::string log() { return dir.read("screen.log"); }
  TempTree dir;
};

// The columns of the bar drawn white on red.
std::string Lit(const Screen& s) {
  std::string lit;
  for (int c = 1; c <= 80; ++c)
    if (s.At(c, 1).attr == 0x4F) lit += static_cast<char>(s.At(c, 1).ch);
  return lit;
}

struct ChoiceCase {
  int level;
  std::vector<std::string> keys;
  int result;
  std::string lit;  // the highlighted word afterwards
};

TEST(MenuChoice, KeysAndClicks) {
  const ChoiceCase cases[] = {
      {2, {"Enter"}, 1, "\xF0"},
      {2, {"Right", "Right", "Right", "Enter"}, 4, "STARTEN"},
      {2, {"Right", "Right", "Right", "Right", "Enter"}, 6, "EINDE"},
      {2, {"Right", "Right", "Right", "Right", "Right", "Enter"}, 1, "\xF0"},
      {4, {"Left", "Enter"}, 6, "TERUG"},
      {4, {"Left", "Left", "Enter"}, 3, "SELECTEREN"},
      {5, {"Left", "Left", "Left", "Right", "Enter"}, 3, "DOWNLOAD"},
      {2, {"Right", "Esc"}, 6, "FORWARD"},
      {4, {"Esc"}, 6, "GEGEVENS"},
      {5, {"Esc"}, 6, "FILE"},
      {2, {"Up", "Tab", "\"F", "Enter"}, 1, "\xF0"},
      // Left clicks on an item's letters choose it.
      {4, {"click 24 1"}, 3, "GEGEVENS"},
      {4, {"click 33 1"}, 3, "GEGEVENS"},
      {2, {"click 2 1"}, 1, "\xF0"},
      {2, {"click 79 1"}, 6, "\xF0"},
      // Beside the letters, beyond the text, below the bar: nothing.
      {4,
       {"click 34 1", "click 1 1", "click 80 1", "click 26 2", "Enter"},
       1,
       "GEGEVENS"},
      // Right clicks beside the bar back out, except on the main bar.
      {4, {"rclick 60 1"}, 6, "GEGEVENS"},
      {5, {"rclick 10 10"}, 6, "FILE"},
      {2, {"rclick 60 1", "rclick 10 10", "Enter"}, 1, "\xF0"},
  };
  for (const auto& c : cases) {
    MenuUi ui(c.keys);
    std::string what = "level " + std::to_string(c.level) + ": " + c.keys[0];
    EXPECT_EQ(MenuChoice(ui.con, c.level), c.result) << what;
    EXPECT_TRUE(ui.ScriptUsedUp()) << what;
    EXPECT_EQ(Lit(ui.con.screen), c.lit) << what;
    EXPECT_FALSE(ui.con.PointerVisible()) << what;
  }
}

TEST(MenuChoice, HighlightOfTheMainItemIsOnlyItsSign) {
  MenuUi ui({"Enter"});
  MenuChoice(ui.con, 2);
  const Screen& s = ui.con.screen;
  EXPECT_EQ(s.At(2, 1).attr, 0x4F);
  EXPECT_EQ(s.At(1, 1).attr, 0x1F);
  EXPECT_EQ(s.At(3, 1).attr, 0x1F);
  EXPECT_EQ(s.At(12, 1).attr, 0x1F);
}

TEST(MenuChoice, RightClickOnAnItemOpensItsHelpAndLightsIt) {
  MenuUi ui({"rclick 15 1", "Enter", "Enter"});
  EXPECT_EQ(MenuChoice(ui.con, 4), 2);
  EXPECT_NE(ui.log().find("HELP-4-2"), std::string::npos);
  EXPECT_EQ(ui.log().find("HELP-4-1"), std::string::npos);
  EXPECT_EQ(Lit(ui.con.screen), "HUIDIG");
  EXPECT_EQ(ui.con.screen.Text(25, 1, 15), "\xFE Maak uw keuze");
  EXPECT_TRUE(ui.ScriptUsedUp());
}

TEST(MenuChoice, F1AndDownOpenTheHelpOfTheLitItem) {
  for (const char* key : {"F1", "Down"}) {
    MenuUi ui({"Right", "Right", key, "Enter", "Enter"});
    EXPECT_EQ(MenuChoice(ui.con, 5), 3) << key;
    EXPECT_NE(ui.log().find("HELP-5-3"), std::string::npos) << key;
    EXPECT_NE(ui.log().find("[ OK ]"), std::string::npos) << key;
    EXPECT_EQ(Lit(ui.con.screen), "DOWNLOAD") << key;
    EXPECT_TRUE(ui.ScriptUsedUp()) << key;
  }
}

TEST(MenuChoice, MissingHelpFileShowsOneButtonOnly) {
  MenuUi ui({"F1", "Enter", "Esc"}, /*help=*/false);
  EXPECT_EQ(MenuChoice(ui.con, 4), 6);
  EXPECT_NE(ui.log().find("====== HAULER.HLP niet Gevonden! ========"),
            std::string::npos);
  EXPECT_TRUE(ui.ScriptUsedUp());
}

TEST(ItemHelp, BoxThenBackToTheBar) {
  MenuUi ui({"Enter"});
  Screen& s = ui.con.screen;
  s.Put(30, 15, Cell{'#', 0x07});
  ItemHelp(ui.con, 2, 3);
  // The help page in its box, with the blinking button on its last row.
  const std::string log = ui.log();
  EXPECT_NE(log.find("HELP-2-3"), std::string::npos);
  EXPECT_NE(log.find("Druk op Enter voor Vervolg."), std::string::npos);
  // Back: only the bar and the status line; the item lit.
  EXPECT_EQ(s.At(30, 15).ch, ' ');
  EXPECT_EQ(s.At(30, 15).attr & 0x70, 0x30);
  EXPECT_EQ(Lit(s), "OVERDRACHT");
  EXPECT_EQ(s.Text(25, 1, 15), "\xFE Maak uw keuze");
  // The zoom takes 16 steps of 25 ms.
  EXPECT_EQ(ui.backend().delayed, 400);
}

// The help page as the operator sees it while the button waits: the box
// frame, the text yellow on blue, the blinking button on the box's last
// inside row, and the confirmation status text.
TEST(ItemHelp, PageWhileTheButtonWaits) {
  struct Snap : testing::PassBackend {
    using PassBackend::PassBackend;
    void Present(const Screen& s) override {
      if (s.At(37, 10).ch == '[') page = s;
    }
    Screen page;
  };
  auto backend =
      std::make_unique<Snap>(std::vector<testing::Pass>{{{kKeyEnter}, {}}});
  Snap& snap = *backend;
  Console con(std::move(backend));
  TempTree dir;
  dir.write("HAULER.HLP", HelpRecords({":4", ";3", "kies", ";6", "terug"}));
  con.helpFile = dir.host("HAULER.HLP");
  ItemHelp(con, 4, 3);
  const Screen& p = snap.page;
  EXPECT_EQ(p.At(4, 3).ch, 213);
  EXPECT_EQ(p.At(76, 3).ch, 184);
  EXPECT_EQ(p.At(4, 11).ch, 212);
  EXPECT_EQ(p.At(76, 11).ch, 190);
  EXPECT_EQ(p.Text(4, 5, 9), "kies ");
  EXPECT_EQ(p.At(5, 4).attr, 0x1E);
  EXPECT_EQ(p.At(75, 10), (Cell{' ', 0x1E}));
  EXPECT_EQ(p.Text(10, 37, 42), "[ OK ]");
  for (int c = 37; c <= 42; ++c) EXPECT_EQ(p.At(c, 10).attr, 0x9F) << c;
  EXPECT_EQ(p.Text(25, 1, 29), "\xFE Druk op Enter voor Vervolg.");
  EXPECT_EQ(p.Text(5, 5, 9), std::string(5, ' '));  // "terug" not shown
  EXPECT_TRUE(snap.UsedUp());
  // Afterwards the bar of level 4 with SELECTEREN lit.
  EXPECT_EQ(Lit(con.screen), "SELECTEREN");
  EXPECT_EQ(con.screen.At(40, 6).attr & 0x70, 0x30);
}

}  // namespace
}  // namespace hauler
