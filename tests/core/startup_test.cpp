// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/startup.h"

#include <gtest/gtest.h>

#include "profiles/config_error.h"
#include "support/fixture.h"
#include "ui/windows.h"

namespace hauler {
namespace {

using testing::TestWorld;

// Drives the start and end of a run inside a simulated machine: each test builds a TestWorld,
// fills its arguments or environment, calls one startup function and then reads the context, the
// simulated screen, the summed delays or the exception that came out. An end of the run is seen as
// an exception, so nothing really exits: ExitRequest carries the exit code of an orderly end,
// ConfigError the one line of a wrong set-up in an unattended run. Whether the world is
// interactive or unattended must be settled before the call, since the same fault gives a message
// box in one and a ConfigError in the other.
struct ModeCase {
  std::vector<std::string> args;
  std::string modeArgument;
  RunMode mode;
};

TEST(RunModeTest, FirstArgumentChoosesTheMode) {
  // The argument is upper-cased and cut to eight characters before it is judged, so
  // "check-everything-now" becomes "CHECK-EV". A leading C is enough for the check, but EFC has to
  // match whole: "EFCX" and "efcabc" fall back to interactive. Without an argument the stored
  // value is "X".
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
    // Element 0 is the program's name, so the case's arguments start at 1; an empty list leaves
    // the name alone.
    for (const auto& a : c.args) w.proc.args.push_back(a);
    ChooseRunMode(w.ctx);
    EXPECT_EQ(w.ctx.modeArgument, c.modeArgument);
    EXPECT_EQ(w.ctx.runMode, c.mode) << c.modeArgument;
    EXPECT_EQ(w.ctx.interactive(), c.mode == RunMode::kInteractive);
    EXPECT_EQ(w.ctx.unattended(), !w.ctx.interactive());
  }
}

// An empty string here means that the variable is not set at all, not that it is set to nothing.
// The whole environment is cleared first, so no value from the fixture or an earlier call remains.
void SetDirs(TestWorld& w, const std::string& kx, const std::string& rem,
             const std::string& hauler) {
  w.proc.env.clear();
  if (!kx.empty()) w.proc.env["KXDIR"] = kx;
  if (!rem.empty()) w.proc.env["REMDIR"] = rem;
  if (!hauler.empty()) w.proc.env["HAULERDIR"] = hauler;
}

TEST(ReadHomeDirsTest, NormalisesAndDefaultsHaulerDirToKxDir) {
  TestWorld w;
  // The blank in "c:\kx term" is dropped along with the change to upper case, so the directory
  // that has to exist is KXTERM.
  w.tree.mkdir("KXTERM");
  w.unattended();
  SetDirs(w, "c:\\kx term", "c:\\rem\\", "");
  ReadHomeDirs(w.ctx);
  EXPECT_EQ(w.ctx.home.kxDir, "C:\\KXTERM\\");
  EXPECT_EQ(w.ctx.home.remDir, "C:\\REM\\");
  EXPECT_EQ(w.ctx.home.haulerDir, "C:\\KXTERM\\");
}

// Unattended (check and queue-pop): one line naming the variable and the
// fault, exit code 78, nothing shown. Interactive: the message box, then
// the orderly end with 0.
TEST(ReadHomeDirsTest, DirectoryFailures) {
  struct Case {
    std::string kx, rem, hauler, text;
    std::string line;  // "@" stands for the tree's host root
  };
  // Each row has a single faulty variable, and the line must name that one. An unset HAULERDIR
  // takes over KXDIR's value, yet with a wrong KXDIR the line still speaks of KXDIR.
  const Case cases[] = {
      {"", "C:\\REM", "", "    'KXDIR'             NIET GEVONDEN",
       "hauler: KXDIR is not set"},
      {"C:\\KX", "", "", "    'REMDIR'           NIET GEVONDEN",
       "hauler: REMDIR is not set"},
      {"C:\\NOKX", "C:\\REM", "", "     'KXDIR'           BESTAAT NIET!",
       "hauler: KXDIR=C:\\NOKX\\: no such directory (host @/NOKX)"},
      {"D:\\KX", "C:\\REM", "", "     'KXDIR'           BESTAAT NIET!",
       "hauler: KXDIR=D:\\KX\\: no such directory (drive D: is not mapped; "
       "set HAULER_DRIVE_D to its host directory)"},
      {"C:\\KX", "C:\\NOREM", "", "    'REMDIR'           BESTAAT NIET!",
       "hauler: REMDIR=C:\\NOREM\\: no such directory (host @/NOREM)"},
      {"C:\\KX", "C:\\REM", "C:\\NOHAUL",
       "  'HAULERDIR'           BESTAAT NIET!",
       "hauler: HAULERDIR=C:\\NOHAUL\\: no such directory (host @/NOHAUL)"},
  };
  for (const auto& c : cases) {
    for (RunMode mode : {RunMode::kCheck, RunMode::kQueuePop}) {
      TestWorld w;
      w.unattended();
      // Set after unattended(), so that the loop's mode is the one in force and both unattended
      // modes go through the same checks.
      w.ctx.runMode = mode;
      SetDirs(w, c.kx, c.rem, c.hauler);
      std::string want = c.line;
      // The host root is known only at run time, so it is put in here; lines without "@", such as
      // the one for the unmapped drive D:, stay as they are.
      if (auto at = want.find('@'); at != std::string::npos)
        want.replace(at, 1, w.tree.root().string());
      try {
        ReadHomeDirs(w.ctx);
        ADD_FAILURE() << "no failure for " << c.text;
      } catch (const ConfigError& e) {
        EXPECT_EQ(e.message, want);
      }
      EXPECT_EQ(
          w.con.screen.RowText(25),
          std::string(80, ' ').replace(0, AboutLine().size(), AboutLine()));
    }
    // Interactive: the message box with the text, Enter ends it.
    {
      // The script's single key closes the message box; with an empty script the run would end in
      // InputExhausted, as in the next test.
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
      // Stays false if ReadHomeDirs returns normally, which the catch alone would not notice.
      EXPECT_TRUE(shown);
      EXPECT_NE(w.con.screen.RowText(25).find("Hauler 3.00"),
                std::string::npos);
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
  // Text takes the row first and then the first and last column, whereas At takes column and row.
  // Columns 48 to 68 are 21 cells, exactly the length of the title.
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
  // With the drive, KX and the closing backslash the path is 33 characters long, too long for its
  // box, so it is shown shortened.
  std::string deep = "KX/A-VERY-LONG-DIRECTORY-NAME";
  w.tree.mkdir(deep);
  SetDirs(w, "C:\\KX\\A-VERY-LONG-DIRECTORY-NAME", "C:\\REM", "C:\\HAULER");
  ReadHomeDirs(w.ctx);
  const Screen& s = w.con.screen;
  // "~" and the last 29 characters are 30: three more than the box holds,
  // so the one-row box scrolls and keeps the last three.
  EXPECT_EQ(s.Text(7, 48, 74), "ME\\" + std::string(24, ' '));
  // The blank at the end of the expected text proves that nothing follows the path's closing
  // backslash.
  EXPECT_EQ(s.Text(10, 48, 55), "C:\\REM\\ ");
  EXPECT_EQ(s.Text(13, 48, 58), "C:\\HAULER\\ ");
}

TEST(ReadHomeDirsTest, OnlyTheHundredMillisecondWaitsRunUnattended) {
  struct Case {
    bool interactive;
    std::string rem;
    long long waited;
  };
  const Case cases[] = {
      // 750 + 1500, three times 100, three times 250.
      {true, "C:\\REM", 3300},
      {false, "C:\\REM", 300},
      // REMDIR missing: 750 + 1500 + 100, then the message box's 150 and
      // its three tones of 50.
      {true, "", 2650},
      {false, "", 100},
  };
  for (const auto& c : cases) {
    // Enter is there for the message box of the interactive case without REMDIR.
    TestWorld w(c.interactive ? "Enter\n" : "");
    if (c.interactive)
      w.interactive();
    else
      w.unattended();
    SetDirs(w, "C:\\KX", c.rem, "");
    // A missing REMDIR ends the run by either exception, depending on the mode; both are swallowed
    // because only the waits made up to then are measured.
    try {
      ReadHomeDirs(w.ctx);
    } catch (const ExitRequest&) {
    } catch (const ConfigError&) {
    }
    // Delays are summed in milliseconds, not slept. The unattended run without REMDIR reaches 100
    // and not 300, because it fails after the first of the three short waits.
    EXPECT_EQ(w.backend().delayed, c.waited)
        << c.interactive << " REMDIR=" << c.rem;
  }
}

TEST(DrawLogoTest, FramedShadedBoxAtColumnsTwoToFortyFour) {
  TestWorld w;
  Screen& s = w.con.screen;
  // A small window is set on purpose: the logo must be drawn at its screen position regardless of
  // it, and the window must be gone afterwards.
  s.Window(10, 10, 20, 12);
  DrawLogo(w.ctx);
  EXPECT_EQ(s.ClipWindow(), Rect{});
  EXPECT_EQ(s.WhereX(), 2);
  // The cursor is left on the row just below the frame, whose bottom edge is row 18.
  EXPECT_EQ(s.WhereY(), 19);
  EXPECT_EQ(s.TextAttr(), 0x1E);
  // Columns 2 to 44 are 43 cells: two corners and 41 line characters between them.
  EXPECT_EQ(s.Text(3, 2, 44), "\xDA" + std::string(41, '\xC4') + "\xBF");
  EXPECT_EQ(s.Text(18, 2, 44), "\xC0" + std::string(41, '\xC4') + "\xD9");
  EXPECT_EQ(s.At(1, 3).attr, 0x07);    // nothing left of the box
  EXPECT_EQ(s.At(45, 10).attr, 0x07);  // nor right of it
  int blocks = 0;
  for (int row = 4; row <= 17; ++row) {
    EXPECT_EQ(s.At(2, row).ch, 179);
    EXPECT_EQ(s.At(44, row).ch, 179);
    for (int col = 3; col <= 43; ++col) {
      const Cell cell = s.At(col, row);
      // ASSERT stops at the first wrong cell; the inside has 14 rows of 41 columns, so EXPECT
      // could give 574 messages for one fault.
      ASSERT_EQ(cell.attr, 0x1E) << col << "," << row;
      ASSERT_TRUE(cell.ch == 176 || cell.ch == 177 || cell.ch == 219);
      // Each stroke has its shadow right of it; a shadow follows a stroke.
      if (cell.ch == 219) {
        ++blocks;
        // Right of a stroke may come another stroke, its shadow or, at column 43, the frame, but
        // not the background character 176.
        EXPECT_NE(s.At(col + 1, row).ch, 176) << col << "," << row;
      }
      if (cell.ch == 177) {
        EXPECT_EQ(s.At(col - 1, row).ch, 219);
      }
    }
  }
  // Without this a box filled with nothing but background would pass the loop.
  EXPECT_GT(blocks, 40);
}

TEST(ExitProgramTest, GivesBackScreenCursorAndDirectory) {
  for (bool interactive : {true, false}) {
    TestWorld w;
    if (interactive)
      w.interactive();
    else
      w.unattended();
    Screen& s = w.con.screen;
    // Rows 1 to 25 get the letters b to z, each row its own, so a row restored to the wrong place
    // shows up.
    for (int row = 1; row <= 25; ++row)
      for (int col = 1; col <= 80; ++col)
        s.Put(col, row, Cell{static_cast<std::uint8_t>('a' + row % 26), 0x17});
    // Row 25 is left out because the exit writes the about line there. The copy has to be taken
    // before OpenWindow paints over these rows.
    const std::vector<Cell> dos = s.ReadRect(Rect{1, 1, 80, 24});
    w.ctx.startCursorX = 7;
    w.ctx.startCursorY = 12;
    w.con.HideCursor();
    OpenWindow(w.con, 1, 1, 80, 24, 1, 0, "");
    w.fs.ChangeDir("C:\\KX");
    try {
      ExitProgram(w.ctx);
      ADD_FAILURE() << "ExitProgram returned";
    } catch (const ExitRequest& e) {
      EXPECT_EQ(e.code, 0);
    }
    EXPECT_EQ(w.fs.CurrentDir(), w.ctx.startDir);
    EXPECT_TRUE(s.cursorVisible);
    EXPECT_EQ(s.WhereX(), 7);
    EXPECT_EQ(s.WhereY(), 12);
    EXPECT_EQ(s.RowText(25).substr(0, AboutLine().size()), AboutLine());
    // Compared with the flag, so both directions are tested: an interactive end closes the window
    // and brings back the old rows, an unattended one leaves the window standing.
    EXPECT_EQ(s.ReadRect(Rect{1, 1, 80, 24}) == dos, interactive);
    EXPECT_EQ(w.con.windows.entries.empty(), interactive);
  }
}

}  // namespace
}  // namespace hauler
