#include "core/startup.h"

#include <gtest/gtest.h>

#include "support/fixture.h"
#include "ui/windows.h"

namespace hauler {
namespace {

using testing::TestWorld;

struct ModeCase {
  std::vector<std::string> args;
  std::string modeArgument;
  RunMode mode;
};

TEST(RunModeTest, FirstArgumentChoosesTheMode) {
  const ModeCase cases[] = {
      {{}, "X", RunMode::kInteractive},
      {{"HELP"}, "HELP", RunMode::kInteractive},
      {{"EFCX"}, "EFCX", RunMode::kInteractive},
      {{"efcabc"}, "EFCABC", RunMode::kInteractive},
      {{"c"}, "C", RunMode::kCheck},
      {{"CHECK"}, "CHECK", RunMode::kCheck},
      {{"check-everything-now"}, "CHECK-EV", RunMode::kCheck},
      {{"efc", "pd0abc"}, "EFC", RunMode::kQueuePop},
      {{"EFC"}, "EFC", RunMode::kQueuePop},
  };
  for (const auto& c : cases) {
    TestWorld w;
    w.proc.args = {"hauler"};
    for (const auto& a : c.args) w.proc.args.push_back(a);
    ChooseRunMode(w.ctx);
    EXPECT_EQ(w.ctx.modeArgument, c.modeArgument);
    EXPECT_EQ(w.ctx.runMode, c.mode) << c.modeArgument;
    EXPECT_EQ(w.ctx.interactive, c.mode == RunMode::kInteractive);
    EXPECT_EQ(w.ctx.unattended, !w.ctx.interactive);
  }
}

void SetDirs(TestWorld& w, const std::string& kx, const std::string& rem,
             const std::string& hauler) {
  w.proc.env.clear();
  if (!kx.empty()) w.proc.env["KXDIR"] = kx;
  if (!rem.empty()) w.proc.env["REMDIR"] = rem;
  if (!hauler.empty()) w.proc.env["HAULERDIR"] = hauler;
}

TEST(ReadHomeDirsTest, NormalisesAndDefaultsHaulerDirToKxDir) {
  TestWorld w;
  w.tree.mkdir("KXTERM");
  w.unattended();
  SetDirs(w, "c:\\kx term", "c:\\rem\\", "");
  ReadHomeDirs(w.ctx);
  EXPECT_EQ(w.ctx.home.kxDir, "C:\\KXTERM\\");
  EXPECT_EQ(w.ctx.home.remDir, "C:\\REM\\");
  EXPECT_EQ(w.ctx.home.haulerDir, "C:\\KXTERM\\");
}

TEST(ReadHomeDirsTest, DirectoryFailuresEndTheRunWithZero) {
  struct Case {
    std::string kx, rem, hauler, text;
  };
  const Case cases[] = {
      {"", "C:\\REM", "", "    'KXDIR'             NIET GEVONDEN"},
      {"C:\\KX", "", "", "    'REMDIR'           NIET GEVONDEN"},
      {"C:\\NOKX", "C:\\REM", "", "     'KXDIR'           BESTAAT NIET!"},
      {"C:\\KX", "C:\\NOREM", "", "    'REMDIR'           BESTAAT NIET!"},
      {"C:\\KX", "C:\\REM", "C:\\NOHAUL", "  'HAULERDIR'           BESTAAT NIET!"},
  };
  for (const auto& c : cases) {
    // Unattended: silent, exit code 0.
    {
      TestWorld w;
      w.unattended();
      SetDirs(w, c.kx, c.rem, c.hauler);
      try {
        ReadHomeDirs(w.ctx);
        ADD_FAILURE() << "no failure for " << c.text;
      } catch (const ExitRequest& e) {
        EXPECT_EQ(e.code, 0);
      }
      EXPECT_EQ(w.con.screen.RowText(25), std::string(80, ' ').replace(
                                              0, AboutLine().size(),
                                              AboutLine()));
    }
    // Interactive: the message box with the text, Enter ends it.
    {
      TestWorld w("Enter\n");
      w.interactive();
      SetDirs(w, c.kx, c.rem, c.hauler);
      OpenWindow(w.con, 1, 1, 80, 24, 1, 0, "");
      bool shown = false;
      try {
        ReadHomeDirs(w.ctx);
      } catch (const ExitRequest& e) {
        EXPECT_EQ(e.code, 0);
        shown = true;
      }
      EXPECT_TRUE(shown);
    }
  }
}

TEST(ReadHomeDirsTest, InteractiveMissingRemDirShowsBoxesAndMessage) {
  // With no key in the script the run ends at the message box, whose
  // screen is then looked at.
  TestWorld v("");
  v.interactive();
  SetDirs(v, "C:\\KX", "", "");
  EXPECT_THROW(ReadHomeDirs(v.ctx), InputExhausted);
  const Screen& s = v.con.screen;
  EXPECT_NE(s.RowText(1).find("Hauler 3.00, Do Dizirarove.  Initialisatie.."),
            std::string::npos);
  EXPECT_EQ(s.Text(4, 48, 68), "Systeem Parameters ..");
  EXPECT_NE(s.Text(17, 49, 69).find("'REMDIR'"), std::string::npos);
  EXPECT_NE(s.Text(18, 48, 68).find("NIET GEVONDEN"), std::string::npos);
  EXPECT_EQ(s.Text(25, 1, 24), "\xFE Druk ENTER voor einde.");
  // The logo box: corners at (2,3) and (44,18).
  EXPECT_EQ(s.At(2, 3).ch, 218);
  EXPECT_EQ(s.At(44, 18).ch, 217);
  EXPECT_EQ(s.At(2, 3).attr, 0x1E);
}

TEST(ReadHomeDirsTest, PathBoxesShowShortenedPaths) {
  TestWorld w;
  w.interactive();
  std::string deep = "KX/A-VERY-LONG-DIRECTORY-NAME";
  w.tree.mkdir(deep);
  SetDirs(w, "C:\\KX\\A-VERY-LONG-DIRECTORY-NAME", "C:\\REM", "C:\\HAULER");
  ReadHomeDirs(w.ctx);
  const Screen& s = w.con.screen;
  // "~" and the last 29 characters are 30: three more than the box holds,
  // so the one-row box scrolls and keeps the last three.
  EXPECT_EQ(s.Text(7, 48, 74), "ME\\" + std::string(24, ' '));
  EXPECT_EQ(s.Text(10, 48, 55), "C:\\REM\\ ");
  EXPECT_EQ(s.Text(13, 48, 58), "C:\\HAULER\\ ");
}

}  // namespace
}  // namespace hauler
