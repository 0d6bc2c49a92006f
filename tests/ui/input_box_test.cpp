// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include "ui/headless_ui.h"
#include "ui/menu.h"

namespace hauler {
namespace {

using testing::Script;
using testing::Ui;

TEST(InputBox, GeometryOfTheCallPrompt) {
  Ui ui(Script({"\"pa0abc", "Enter"}));
  Screen& s = ui.con.screen;
  const std::string prompt = "Bij Welke Call wilt u een commando uitvoeren?";
  ASSERT_EQ(prompt.size(), 45u);
  EXPECT_EQ(InputBox(ui.con, 15, 4, 8, prompt), "pa0abc");
  // Frame 15..73, rows 4..6.
  EXPECT_EQ(s.At(15, 4).ch, 213);
  EXPECT_EQ(s.At(73, 4).ch, 184);
  EXPECT_EQ(s.At(15, 6).ch, 212);
  EXPECT_EQ(s.At(73, 6).ch, 190);
  EXPECT_EQ(s.At(73, 5).ch, 179);
  EXPECT_NE(s.At(74, 5).ch, 179);
  // Blank, prompt and two blanks in columns 16..63, white on black.
  EXPECT_EQ(s.Text(5, 16, 63), " " + prompt + "  ");
  for (int c = 16; c <= 63; ++c) EXPECT_EQ(s.At(c, 5).attr, 0x0F) << c;
  // The field in 64..71, black on light grey; 72 stays light grey.
  EXPECT_EQ(s.Text(5, 64, 71), "pa0abc  ");
  for (int c = 64; c <= 71; ++c) EXPECT_EQ(s.At(c, 5).attr, 0x70) << c;
  EXPECT_EQ(s.At(72, 5), (Cell{' ', 0x7F}));
  // Afterwards: whole screen, white on black, cursor and pointer hidden.
  EXPECT_EQ(s.ClipWindow(), Rect{});
  EXPECT_EQ(s.TextAttr(), 0x0F);
  EXPECT_FALSE(s.cursorVisible);
  EXPECT_FALSE(ui.con.PointerVisible());
}

TEST(InputBox, EnterAtOnceAndEscIgnored) {
  {
    Ui ui(Script({"Enter"}));
    EXPECT_EQ(InputBox(ui.con, 2, 8, 60, "Cmd: "), "");
  }
  {
    Ui ui(Script({"Esc", "\"//PAR", "Esc", "Enter"}));
    EXPECT_EQ(InputBox(ui.con, 2, 8, 60, "Cmd: "), "//PAR");
    EXPECT_TRUE(ui.ScriptUsedUp());
  }
}

TEST(InputBox, OneCharacterAnswer) {
  Ui ui(Script({"\"jn", "Enter"}));
  EXPECT_EQ(InputBox(ui.con, 2, 12, 1, "Wilt u de file achteraf wissen? J/N"),
            "n");
  // x2 = 2 + 5 + 35 + 1 = 43.
  EXPECT_EQ(ui.con.screen.At(43, 13).ch, 179);
  EXPECT_EQ(ui.con.screen.At(41, 13).attr, 0x70);
  EXPECT_EQ(ui.con.screen.At(42, 13).attr >> 4, 7);
}

}  // namespace
}  // namespace hauler
