// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/dosfs.h"
#include "support/temp_tree.h"
#include "ui/headless_ui.h"
#include "ui/menu.h"
#include "ui/windows.h"

namespace hauler {
namespace {

using testing::HelpRecords;
using testing::Script;
using testing::TempTree;
using testing::Ui;

// The lines printed into the window 1..80, 2..24, joined with "|", each
// without its trailing blanks.
std::string Printed(const Screen& s) {
  const Rect w = s.ClipWindow();
  // A cursor in column 1 stands on the empty row after a finished line, so the last printed row is
  // one higher: with WhereY 3 in a window from row 2, rows 2 and 3 are read. With nothing printed,
  // last is 1, the loop is skipped and the result is empty.
  int last = w.y1 + s.WhereY() - (s.WhereX() > 1 ? 1 : 2);
  std::string out;
  for (int row = w.y1; row <= last; ++row) {
    std::string t = s.Text(row, w.x1, w.x2);
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row is
    // erased.
    t.erase(t.find_last_not_of(' ') + 1);
    if (row > w.y1) out += "|";
    out += t;
  }
  return out;
}

struct ShowCase {
  std::vector<std::string> file;
  int level, item;
  std::string printed;
};

TEST(ShowHelp, MarkersJoinsAndRunOn) {
  // Level 3 has item 1 but no item 2. Asking for 3, 2 must print nothing, not fall back to "b" of
  // level 2, and still return true.
  const std::vector<std::string> sample = {":2", ";1", "a1", "a2", ";2",
                                           "b",  ":3", ";1", "c"};
  const ShowCase cases[] = {
      {sample, 2, 1, "a1|a2"},
      {sample, 2, 2, "b"},
      {sample, 3, 1, "c"},
      {sample, 3, 2, ""},
      {sample, 4, 1, ""},
      // "@" joins a line to the next one.
      {{":2", ";1", "Hallo @", "wereld", "volgende"},
       2,
       1,
       "Hallo wereld|volgende"},
      {{":2", ";1", "@", "x@", "y"}, 2, 1, "xy"},
      // ":" or ";" with no number is text.
      {{":2", ";1", "een", ":x", "twee", ";", ";2x", ";2", "niet"},
       2,
       1,
       "een|:x|twee|;|;2x"},
      // An item text runs on into the next level until an item marker.
      {{":2", ";2", "A", ":3", "B", ";1", "C"}, 3, 2, "B"},
      {{":2", ";2", "A", ":3", "B", ";1", "C"}, 2, 2, "A"},
      // Numbers: leading blanks and a sign count; beyond 16 bits is text.
      {{":2", ";1", "x", "; 2", "y", ";+1", "z"}, 2, 2, "y"},
      {{":2", ";1", "x", "; 2", "y", ";+1", "z"}, 2, 1, "x|z"},
      {{":2", ";1", "x", ";70000", "y", ";32767", "q"}, 2, 1, "x|;70000|y"},
      {{": 2", ";1", "x"}, 2, 1, "x"},
      // Empty records are empty lines.
      {{":2", ";1", "a", "", "b"}, 2, 1, "a||b"},
  };
  for (const auto& c : cases) {
    TempTree dir;
    dir.write("HAULER.HLP", HelpRecords(c.file));
    Ui ui;
    ui.con.helpFile = dir.host("HAULER.HLP");
    ui.con.screen.Window(1, 2, 80, 24);
    ui.con.screen.SetTextAttr(0x1E);
    EXPECT_TRUE(ShowHelp(ui.con, c.level, c.item));
    EXPECT_EQ(Printed(ui.con.screen), c.printed)
        << c.file[2] << " level " << c.level << " item " << c.item;
    EXPECT_EQ(ui.con.screen.TextAttr(), 0x1E);
    EXPECT_EQ(ui.con.screen.ClipWindow(), (Rect{1, 2, 80, 24}));
  }
}

// Written in lower case and asked for in upper case: on a case-sensitive file system a plain open
// would not find it.
TEST(ShowHelp, NameMatchedRegardlessOfCase) {
  TempTree dir;
  dir.write("hauler.hlp", HelpRecords({":4", ";6", "terug"}));
  Ui ui;
  ui.con.helpFile = dir.host("HAULER.HLP");
  EXPECT_TRUE(ShowHelp(ui.con, 4, 6));
  EXPECT_EQ(ui.con.screen.Text(1, 1, 5), "terug");
}

TEST(ShowHelp, LongTextScrollsTheWindow) {
  std::vector<std::string> lines = {":5", ";1"};
  for (int i = 1; i <= 10; ++i) lines.push_back("regel " + std::to_string(i));
  TempTree dir;
  dir.write("HAULER.HLP", HelpRecords(lines));
  Ui ui;
  ui.con.helpFile = dir.host("HAULER.HLP");
  DrawBox(ui.con, 4, 3, 76, 11, 1, 14, "");
  EXPECT_TRUE(ShowHelp(ui.con, 5, 1));
  // The box leaves rows 4 to 10 to print in. Ten lines, each with its line end, scroll four away,
  // so "regel 5" is on row 4, "regel 10" on row 9 and the cursor on the empty row 10.
  EXPECT_EQ(ui.con.screen.Text(4, 5, 12), "regel 5 ");
  EXPECT_EQ(ui.con.screen.Text(9, 5, 12), "regel 10");
  EXPECT_EQ(ui.con.screen.At(4, 4).ch, 179);  // the frame stays
}

TEST(ShowHelp, MissingFileMessageAndButton) {
  TempTree dir;
  Ui ui(Script({"Esc", "Enter"}));
  ui.con.helpFile = dir.host("HAULER.HLP");
  DrawBox(ui.con, 4, 3, 76, 11, 1, 14, "");
  EXPECT_FALSE(ShowHelp(ui.con, 2, 1));
  EXPECT_EQ(ui.con.screen.Text(6, 5, 61),
            "                ====== HAULER.HLP niet Gevonden! ========");
  EXPECT_EQ(ui.con.screen.Text(10, 37, 42), "[ OK ]");
  // Esc must be taken without closing the button: had it ended the call, Enter would still be
  // waiting and this would be false.
  EXPECT_TRUE(ui.ScriptUsedUp());
}

TEST(ShowHelp, PartialRecordIsAReadError) {
  TempTree dir;
  // Three whole records and four loose bytes. No marker follows "x", so ShowHelp reads on for the
  // end of the item and meets the short record there.
  dir.write("HAULER.HLP", HelpRecords({":2", ";1", "x"}) + "rest");
  Ui ui;
  ui.con.helpFile = dir.host("HAULER.HLP");
  try {
    ShowHelp(ui.con, 2, 1);
    ADD_FAILURE() << "no error";
  } catch (const IoError& e) {
    EXPECT_EQ(e.code(), kDosReadError);
  }
}

// The help file the build makes: every item of the three bars has a text
// that fits the help box above its button.
TEST(HelpFile, EveryItemHasATextThatFitsTheBox) {
  const std::pair<int, std::vector<int>> bars[] = {
      {2, {1, 2, 3, 4, 6}}, {4, {1, 2, 3, 6}}, {5, {1, 2, 3, 6}}};
  for (const auto& [level, items] : bars) {
    for (int item : items) {
      Ui ui;
      ui.con.helpFile = HAULER_BIN_DIR "/HAULER.HLP";
      DrawBox(ui.con, 4, 3, 76, 11, 1, 14, "");
      ASSERT_TRUE(ShowHelp(ui.con, level, item));
      const Screen& s = ui.con.screen;
      // A true result does not prove that the item exists, so the first row inside the frame,
      // columns 5 to 75, must hold more than 71 blanks.
      EXPECT_NE(s.Text(4, 5, 75), std::string(71, ' ')) << level << "," << item;
      EXPECT_LE(s.WhereY(), 7) << level << "," << item;
    }
  }
  Ui ui;
  ui.con.helpFile = HAULER_BIN_DIR "/HAULER.HLP";
  ShowHelp(ui.con, 2, 6);
  EXPECT_EQ(ui.con.screen.Text(1, 1, 9), "Be\x89indigt");
}

// The help compiler: comments, escapes, UTF-8 to CP437, and its checks.
class Hlpc : public ::testing::Test {
 protected:
  // Returns the status of std::system: 0 is success, other values depend on the platform, so tests
  // compare with 0. The quotes keep a path with blanks in one piece.
  int Run(const std::string& source) {
    dir.write("src.txt", source);
    std::string cmd = std::string("\"") + HAULER_BIN_DIR "/../tools/hlpc\" \"" +
                      dir.host("src.txt") + "\" \"" + dir.host("OUT.HLP") +
                      "\" 2>/dev/null";
    return std::system(cmd.c_str());
  }
  TempTree dir;
};

// The comment and the empty line give no record, and the CR and trailing blanks are dropped. A
// lone backslash makes an empty record, and one before "#" makes it text. The "@" stays in the
// record, as the join is done when the help is shown.
TEST_F(Hlpc, CompilesToRecords) {
  ASSERT_EQ(Run("# comment\n"
                "\n"
                ":2\r\n"
                ";1\n"
                "Beëindigt   \n"
                "\\\n"
                "\\#geen commentaar\n"
                "samen @\n"
                "verder ≡\n"),
            0);
  EXPECT_EQ(dir.read("OUT.HLP"),
            HelpRecords({":2", ";1", "Be\x89indigt", "", "#geen commentaar",
                         "samen @", "verder \xF0"}));
}

TEST_F(Hlpc, RejectsWhatTheBoxCannotShow) {
  const std::string item = ":2\n;1\n";
  EXPECT_NE(Run(":2\ntekst\n"), 0);  // level without an item marker
  EXPECT_NE(Run(item + std::string(71, 'x') + "\n"), 0);
  // Each part fits, but the join makes one line of 40 + 31 = 71 characters.
  EXPECT_NE(
      Run(item + std::string(40, 'x') + "@\n" + std::string(31, 'y') + "\n"),
      0);
  // Seven lines: the box has seven rows inside and the button takes the last, which leaves six.
  EXPECT_NE(Run(item + "1\n2\n3\n4\n5\n6\n7\n"), 0);
  EXPECT_NE(Run(item + "prijs 5 \xE2\x82\xAC\n"), 0);  // the euro sign
  EXPECT_NE(Run(item + "tab\there\n"), 0);
  // Both limits met exactly, 70 characters and six lines, so the shared start of the source is not
  // what fails above.
  EXPECT_EQ(Run(item + std::string(70, 'x') + "\n1\n2\n3\n4\n5\n"), 0);
}

}  // namespace
}  // namespace hauler
