// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/main_menu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/drivers.h"
#include "platform/file_lock.h"
#include "support/fixture.h"
#include "ui/headless.h"
#include "ui/windows.h"

namespace hauler {
namespace {

using testing::TestWorld;

// The headless backend that keeps a copy of every screen the program shows
// while it waits.
class RecordingBackend : public HeadlessBackend {
 public:
  using HeadlessBackend::HeadlessBackend;
  void Present(const Screen& s) override {
    if (frames.empty() || s.version() != lastVersion_) {
      frames.push_back(s);
      lastVersion_ = s.version();
    }
  }
  // Called with every key the program reads: another program at work
  // while the operator types.
  std::uint16_t ReadKey() override {
    const std::uint16_t key = HeadlessBackend::ReadKey();
    if (onKey) onKey(key);
    return key;
  }
  std::vector<Screen> frames;
  std::function<void(std::uint16_t)> onKey;

 private:
  std::uint64_t lastVersion_ = 0;
};

// A station profile: 20 settings, a separator, one catalogue line.
std::vector<std::string> Profile(const std::string& type,
                                 const std::string& autoSelect = "NEE") {
  return {type,  "C:\\UP\\", "PD0ABC",
          "NEE", "\\",       "NEE",
          "-",   "0",        "C:\\CAP\\",
          "0",   "NEE",      ">",
          "x",   "x",        "x",
          "x",   "OK",       autoSelect,
          "0",   "@  %  +",  std::string(8, '\xCD'),
          "\\"};
}

// The program's world with a recording console; the process's working
// directory is put back at the end.
struct MenuWorld : TestWorld {
  explicit MenuWorld(const std::string& keys)
      : rcon(std::make_unique<RecordingBackend>(ParseKeyScript(keys))),
        c(rcon, fs, clock, proc) {
    c.home = ctx.home;
    c.startDir = ctx.startDir;
    c.runMode = RunMode::kInteractive;
    rcon.helpFile = tree.host("HAULER/HAULER.HLP");
  }
  ~MenuWorld() {
    std::error_code ec;
    std::filesystem::current_path(cwd, ec);
  }
  RecordingBackend& rec() {
    return static_cast<RecordingBackend&>(rcon.backend());
  }
  void station(const std::string& call, const std::string& type,
               const std::string& autoSelect = "NEE") {
    tree.writeLines("HAULER/" + call + ".KXM", Profile(type, autoSelect));
  }
  // Some frame shows text at (col, row).
  bool shown(const std::string& text, int col, int row) const {
    for (const Screen& s : const_cast<MenuWorld*>(this)->rec().frames)
      if (s.Text(row, col, col + static_cast<int>(text.size()) - 1) == text)
        return true;
    return false;
  }
  // Some frame shows text anywhere.
  bool shownAnywhere(const std::string& text) const {
    for (const Screen& s : const_cast<MenuWorld*>(this)->rec().frames)
      for (int row = 1; row <= Screen::kRows; ++row)
        if (s.RowText(row).find(text) != std::string::npos) return true;
    return false;
  }
  void runMenu() {
    try {
      MainMenu(c);
    } catch (const ExitRequest& e) {
      exitCode = e.code;
    }
  }

  std::filesystem::path cwd = std::filesystem::current_path();
  Console rcon;
  Context c;
  int exitCode = -1;
};

TEST(QueueCommandDialogTest, AsksAgainForEmptyFieldsAndAppendsTheRecord) {
  // A call in lower case with a blank finds NOCALL.KXM; empty command and
  // save file are asked for again.
  MenuWorld w(
      "\"no call\nEnter\nEnter\n\"//PAR\nEnter\nEnter\n\"PAR.TXT\nEnter");
  w.station("NOCALL", "KX");
  w.tree.writeLines("HAULER/NOCALL.EFC", {"B\\OLD.ZIP|0"});
  EXPECT_EQ(QueueCommandDialog(w.c),
            "Commando opdracht voor NOCALL in de wachtrij gezet.");
  EXPECT_EQ(w.lines("HAULER/NOCALL.EFC"),
            (std::vector<std::string>{"B\\OLD.ZIP|0", "D//PAR|PAR.TXT"}));
  EXPECT_EQ(w.c.profile.call, "NOCALL");
  EXPECT_TRUE(w.shown("Bij Welke Call wilt u een commando uitvoeren?", 17, 5));
  EXPECT_TRUE(w.shown("Cmd: ", 4, 9));
  EXPECT_TRUE(w.shown("Save in file: ", 4, 13));
}

TEST(LookupCallTest, UnknownCallSaysSoAndBlankCallSaysNothing) {
  struct Case {
    std::string keys;
    bool message;
  };
  for (const Case& k : {Case{"\"PA0XYZ\nEnter\nEnter", true},
                        Case{"\"   \nEnter", false}, Case{"Enter", false}}) {
    MenuWorld w(k.keys);
    w.station("NOCALL", "KX");
    EXPECT_FALSE(LookupCall(w.c, "Call?")) << k.keys;
    EXPECT_EQ(w.shown("  Onbekende Call!", 37, 11), k.message) << k.keys;
    EXPECT_FALSE(w.tree.exists("HAULER/NOCALL.EFC"));
    EXPECT_EQ(w.c.profile.call, "");
  }
}

TEST(LookupCallTest, FindsTheProfileAndNamesItsQueue) {
  MenuWorld w("\"nocall\nEnter");
  w.tree.writeLines("HAULER/nocall.kxm", Profile("KX"));
  auto found = LookupCall(w.c, "Call?");
  ASSERT_TRUE(found);
  // The station's files are named after its call, in upper case.
  EXPECT_EQ(found->baseName, "NOCALL");
  EXPECT_EQ(found->queueFile, "C:\\HAULER\\NOCALL.EFC");
  EXPECT_EQ(w.c.profile.call, "NOCALL");
}

TEST(QueueDownloadDialogTest, RecordOnlyForKxStations) {
  struct Case {
    std::string type;
    std::vector<std::string> queue;  // after the dialog; {"-"}: no file
    bool gpMessage;
    std::string queued;  // the confirmation
  };
  for (const Case& k :
       {Case{"KX",
             {"B\\FILES\\A.ZIP|0"},
             false,
             "Ontvang opdracht voor NOCALL in de wachtrij gezet."},
        Case{"QZBOX", {}, false, ""}, Case{"GP", {"-"}, true, ""}}) {
    MenuWorld w("\"NOCALL\nEnter\n\"\\FILES\\A.ZIP\nEnter\nEnter");
    w.station("NOCALL", k.type);
    EXPECT_EQ(QueueDownloadDialog(w.c), k.queued) << k.type;
    if (k.queue == std::vector<std::string>{"-"})
      EXPECT_FALSE(w.tree.exists("HAULER/NOCALL.EFC")) << k.type;
    else
      EXPECT_EQ(w.lines("HAULER/NOCALL.EFC"), k.queue) << k.type;
    EXPECT_EQ(w.shown("    Gp is niet     ", 37, 11), k.gpMessage) << k.type;
  }
}

TEST(QueueDownloadDialogTest, EmptyPathOpensTheWholeSelectionList) {
  // AutoSelect JA in the profile; the dialog switches it off, so only the
  // entry answered S is queued, the seen one included in the list.
  MenuWorld w("\"NOCALL\nEnter\nEnter\n\"S\n\"V\n");
  w.station("NOCALL", "KX", "JA");
  w.tree.writeLines("HAULER/NOCALL.DIR",
                    {"+\\FILES\\OLD.ZIP 100", " \\FILES\\NEW.ZIP 200"});
  EXPECT_EQ(QueueDownloadDialog(w.c),
            "Ontvang opdracht voor NOCALL in de wachtrij gezet.");
  EXPECT_FALSE(w.c.profile.autoSelect);
  EXPECT_EQ(w.lines("HAULER/NOCALL.EFC"),
            (std::vector<std::string>{"B\\FILES\\OLD.ZIP|100"}));
}

TEST(QueuedTextTest, NamesTheKindTheCountAndTheStation) {
  EXPECT_EQ(QueuedText(1, "Verzend opdracht", "PI8KX"),
            "Verzend opdracht voor PI8KX in de wachtrij gezet.");
  EXPECT_EQ(QueuedText(3, "Ontvang opdracht", "PI8KX"),
            "3 Ontvang opdracht(ten) voor PI8KX in de wachtrij gezet.");
}

// The operator may take long over the list: the menu holds no lock while
// asking, and an entry a capture adds meanwhile (under the station's lock)
// stays new beside the ones just marked seen.
TEST(QueueDownloadDialogTest, ASelectionKeepsWhatACaptureAddedMeanwhile) {
  MenuWorld w("\"NOCALL\nEnter\nEnter\n\"S\n\"V\n");
  w.station("NOCALL", "KX", "JA");
  w.tree.writeLines("HAULER/NOCALL.DIR",
                    {"+\\FILES\\OLD.ZIP 100", " \\FILES\\NEW.ZIP 200"});
  bool added = false;
  w.rec().onKey = [&](std::uint16_t key) {
    if ((key & 0xFF) != 'S' || added) return;
    added = true;
    FileLock capture(w.fs, "C:\\HAULER\\NOCALL.LCK", w.clock, 0);
    w.tree.write("HAULER/NOCALL.DIR", w.tree.read("HAULER/NOCALL.DIR") +
                                          " \\FILES\\LATE.ZIP 300\r\n");
  };
  QueueDownloadDialog(w.c);
  ASSERT_TRUE(added);
  EXPECT_EQ(w.lines("HAULER/NOCALL.DIR"),
            (std::vector<std::string>{"+\\FILES\\OLD.ZIP 100",
                                      "+\\FILES\\NEW.ZIP 200",
                                      " \\FILES\\LATE.ZIP 300"}));
  EXPECT_EQ(w.lines("HAULER/NOCALL.EFC"),
            (std::vector<std::string>{"B\\FILES\\OLD.ZIP|100"}));
}

// The menu's append waits for the station's lock on the status line and,
// past the bound, ends the run with the queue as it was.
TEST(QueueCommandDialogTest, WaitsForTheStationOnTheStatusLine) {
  MenuWorld w("\"NOCALL\nEnter\n\"//PAR\nEnter\n\"PAR.TXT\nEnter");
  w.station("NOCALL", "KX");
  w.tree.writeLines("HAULER/NOCALL.EFC", {"B\\OLD.ZIP|0"});
  w.c.lockWaitSeconds = 2;
  FileLock pass(w.fs, "C:\\HAULER\\NOCALL.LCK", w.clock, 0);
  EXPECT_THROW(QueueCommandDialog(w.c), LockTimeout);
  EXPECT_EQ(w.lines("HAULER/NOCALL.EFC"),
            (std::vector<std::string>{"B\\OLD.ZIP|0"}));
  EXPECT_TRUE(
      w.shown("Wachten op C:\\HAULER\\NOCALL.LCK: in gebruik bij een "
              "ander programma..",
              3, 25));
}

// C:\SEND with the files named; the selector starts there.
void SendDir(MenuWorld& w, const std::vector<std::string>& files) {
  w.tree.mkdir("SEND");
  for (const auto& f : files) w.tree.write("SEND/" + f, "data");
  std::filesystem::current_path(w.tree.host("SEND"));
}

TEST(QueueFileDialogTest, RecordWithTheRemoteDirectoryAndTheAnswer) {
  struct Case {
    std::string dir, answer, record;
  };
  // "\" gives the empty remote directory; the answer is upper-cased.
  for (const Case& k : {Case{"\\", "j", "CC:\\SEND\\LOG.TXT||J"},
                        Case{"files", "N", "CC:\\SEND\\LOG.TXT|FILES\\|N"}}) {
    // The selector lists "..", LOG.TXT; empty directory and a wrong answer
    // are asked for again.
    MenuWorld w("\"NOCALL\nEnter\nDown\nEnter\nEnter\n\"" + k.dir +
                "\nEnter\n\"x\nEnter\n\"" + k.answer + "\nEnter");
    w.station("NOCALL", "KX");
    SendDir(w, {"LOG.TXT"});
    EXPECT_EQ(QueueFileDialog(w.c),
              "Verzend opdracht voor NOCALL in de wachtrij gezet.");
    EXPECT_EQ(w.lines("HAULER/NOCALL.EFC"),
              (std::vector<std::string>{k.record}));
    EXPECT_TRUE(w.shown(" Change Drive with ALT-Drive.", 21, 4));
    // The chosen file centred in its box on row 4.
    EXPECT_TRUE(w.shown(" C:\\SEND\\LOG.TXT", 34, 4));
    EXPECT_TRUE(w.shownAnywhere(
        "In welke directory bij NOCALL wilt u de file wegschrijven?"));
  }
}

TEST(QueueFileDialogTest, OffTheDrivesTheSelectorStartsInTheUploadDir) {
  // Started in a host directory outside drive C:, the selector opens the
  // station's UploadDir C:\UP\ (or the root of C: when that is missing), so
  // the file chosen has a path the terminal can read.
  for (const bool uploadDir : {true, false}) {
    MenuWorld w(
        "\"NOCALL\nEnter\n" +
        std::string(uploadDir ? "Down\nEnter" : "Down\nDown\nDown\nEnter") +
        "\n\"\\\nEnter\n\"N\nEnter");
    w.station("NOCALL", "KX");
    w.tree.write(uploadDir ? "UP/LOG.TXT" : "LOG.TXT", "data");
    testing::TempTree outside;
    std::filesystem::current_path(outside.root());
    QueueFileDialog(w.c);
    EXPECT_EQ(w.lines("HAULER/NOCALL.EFC"),
              (std::vector<std::string>{uploadDir ? "CC:\\UP\\LOG.TXT||N"
                                                  : "CC:\\LOG.TXT||N"}))
        << uploadDir;
  }
}

TEST(QueueFileDialogTest, FileWithoutADosPathIsRefusedAndSaysWhy) {
  // No drive C: and the working directory on no mapped drive: the selector
  // lists the host directory, and the file it gives there is not queued.
  MenuWorld w("\"NOCALL\nEnter\nDown\nEnter\nEnter");
  DosFs onlyD({{'D', w.tree.root().string()}});
  Context c(w.rcon, onlyD, w.clock, w.proc);
  c.home = {"D:\\KX\\", "D:\\REM\\", "D:\\HAULER\\"};
  c.runMode = RunMode::kInteractive;
  w.station("NOCALL", "KX");
  testing::TempTree outside;
  outside.write("LOG.TXT", "data");
  std::filesystem::current_path(outside.root());
  EXPECT_EQ(QueueFileDialog(c), "");
  EXPECT_FALSE(w.tree.exists("HAULER/NOCALL.EFC"));
  EXPECT_TRUE(w.shown("  Geen DOS-pad:", 37, 11));
  EXPECT_TRUE(w.shownAnywhere("De file ligt op geen DOS-drive"));
}

TEST(QueueFileDialogTest, EscInTheSelectorQueuesNothing) {
  MenuWorld w("\"NOCALL\nEnter\nEsc");
  w.station("NOCALL", "KX");
  SendDir(w, {"LOG.TXT"});
  QueueFileDialog(w.c);
  EXPECT_FALSE(w.tree.exists("HAULER/NOCALL.EFC"));
}

TEST(QueueFileDialogTest, PathThatCannotStandInADosLineIsRefused) {
  for (const std::string name : {"MY LOG.TXT", "A+B.TXT", "A;B", "X[1].TXT"}) {
    MenuWorld w("\"NOCALL\nEnter\nDown\nEnter\nEnter");
    w.station("NOCALL", "KX");
    SendDir(w, {name});
    QueueFileDialog(w.c);
    EXPECT_FALSE(w.tree.exists("HAULER/NOCALL.EFC")) << name;
    EXPECT_TRUE(w.shown("  Ongeldige naam:", 37, 11)) << name;
  }
}

TEST(QueueFileDialogTest, PathTooLongForAWholeQueueLineIsRefused) {
  // Queue lines are read cut at 255: with the longest remote directory
  // (56 after normalising), the kind, two bars and the answer, a path of
  // 195 characters still fits and one of 196 does not.
  const std::string dir55(55, 'D');
  for (const std::size_t length : {std::size_t{195}, std::size_t{196}}) {
    // C:\SEND\ + directory + \A.TXT
    const std::string sub(length - 14, 'X');
    const bool fits = length == 195;
    MenuWorld w(
        "\"NOCALL\nEnter\nDown\nEnter\n" +
        std::string(fits ? "\"" + dir55 + "\nEnter\n\"N\nEnter" : "Enter"));
    w.station("NOCALL", "KX");
    SendDir(w, {});
    w.tree.write("SEND/" + sub + "/A.TXT", "data");
    std::filesystem::current_path(w.tree.host("SEND/" + sub));
    QueueFileDialog(w.c);
    if (fits) {
      const std::string record =
          "CC:\\SEND\\" + sub + "\\A.TXT|" + dir55 + "\\|N";
      EXPECT_EQ(record.size(), 255u);
      EXPECT_EQ(w.lines("HAULER/NOCALL.EFC"),
                (std::vector<std::string>{record}));
    } else {
      EXPECT_FALSE(w.tree.exists("HAULER/NOCALL.EFC"));
      EXPECT_TRUE(w.shown("  Ongeldige naam:", 37, 11));
    }
  }
}

TEST(DoFileActionsTest, CountsLinesByTheirBeginnings) {
  const std::vector<std::string> lines = {
      "//WP \\X.TXT", "SP AUTO7P", "SB ALL", "//E WT>",  "//RP A.ZIP A.ZIP",
      "R 12",         "NEW",       "!!M>",   "//ESC DO", "//CAT \\FILES",
      "!!1OK",        "!!S C:\\X", " //WP",  "//W",      "SPX",
      "r 1",          ""};
  DoFileActions n = CountDoFileActions(lines);
  EXPECT_EQ(n.send, 3);
  EXPECT_EQ(n.receive, 7);
}

TEST(DoFileActionsTest, OneBoxPerDoFileCascadingSevenDeep) {
  // Eight do-files: seven boxes cascade from (3,3) by (2,1), the eighth
  // starts again at (3,3) on a cleared screen.
  std::string keys;
  for (int i = 0; i < 8; ++i) keys += "Enter\n";
  MenuWorld w(keys);
  for (int i = 1; i <= 8; ++i)
    w.tree.writeLines("KX/ST" + std::to_string(i) + ".KXD",
                      {"//WP \\A", "//E WT>", "//RP B B", "!!DDEL X"});
  ShowDoFileActions(w.c);
  // The frames that wait on an OK button; the last one is the eighth box.
  std::vector<const Screen*> boxes;
  for (const Screen& s : w.rec().frames)
    for (int row = 1; row <= 25; ++row)
      if (s.RowText(row).find("[ OK ]") != std::string::npos) {
        boxes.push_back(&s);
        break;
      }
  ASSERT_GE(boxes.size(), 8u);
  for (int i = 0; i < 7; ++i) {
    const int x = 3 + 2 * i, y = 3 + i;
    EXPECT_TRUE(w.shown("ST" + std::to_string(i + 1) + ".KXD:", x + 1, y + 1));
    EXPECT_TRUE(w.shown("[ OK ]", x + 18, y + 6)) << i;
  }
  EXPECT_TRUE(w.shown(" 1 Verzend opdracht(ten)", 4, 6));
  EXPECT_TRUE(w.shown(" 2 Ontvang opdracht(ten)", 4, 7));
  // The last box stands alone at (3,3).
  const Screen& last = *boxes.back();
  EXPECT_EQ(last.Text(4, 4, 11), "ST8.KXD:");
  EXPECT_NE(last.At(55, 12).ch, 179);  // the seventh box's edge is gone
  EXPECT_FALSE(w.shownAnywhere("Geen Acties!"));
}

TEST(DoFileActionsTest, NoDoFilesSaysSo) {
  MenuWorld w("Enter");
  ShowDoFileActions(w.c);
  EXPECT_TRUE(w.shown("   Geen Acties!", 35, 8));
}

TEST(ShowAllProfilesTest, ThreeBoxesCascadeThenTheScreenIsCleared) {
  MenuWorld w("Enter\nEnter\nEnter\nEnter");
  for (const char* call : {"AA", "BB", "CC", "DD"}) w.station(call, "KX");
  ShowAllProfiles(w.c);
  EXPECT_TRUE(w.shown("[ OK ]", 21, 17));
  EXPECT_TRUE(w.shown("[ OK ]", 23, 18));
  EXPECT_TRUE(w.shown("[ OK ]", 25, 19));
  EXPECT_EQ(w.c.profile.call, "DD");
  // The fourth box again at (3,3) on a cleared screen.
  const Screen& last = w.rec().frames.back();
  EXPECT_EQ(last.At(3, 3).ch, 213);
  EXPECT_NE(last.At(7, 20).ch, 212);  // the third box's corner is gone
}

TEST(SelectAllNewFilesTest, NothingNewSaysSoAfterEveryStation) {
  MenuWorld w("Enter");
  w.station("AA", "KX");
  w.station("BB", "KX");
  w.tree.writeLines("HAULER/BB.DIR", {"+\\SEEN.ZIP 1"});
  SelectAllNewFiles(w.c);
  EXPECT_TRUE(w.shownAnywhere("Geen nieuwe Files bij AA"));
  EXPECT_TRUE(w.shownAnywhere("Geen nieuwe Files bij BB"));
  EXPECT_GE(w.rec().delayed, 2000);
  EXPECT_TRUE(w.shown("  Niets Nieuws!", 35, 8));
}

TEST(SelectAllNewFilesTest, StationWithNewEntriesGetsItsSelection) {
  MenuWorld w("\"S\n");
  w.station("AA", "KX");
  w.tree.writeLines("HAULER/AA.DIR", {"+\\SEEN.ZIP 1", " \\NEW.ZIP 20"});
  SelectAllNewFiles(w.c);
  EXPECT_EQ(w.lines("HAULER/AA.EFC"),
            (std::vector<std::string>{"B\\NEW.ZIP|20"}));
  EXPECT_FALSE(w.shownAnywhere("Niets Nieuws!"));
}

TEST(MainMenuTest, EscOnTheMainBarEndsTheProgram) {
  MenuWorld w("Esc");
  w.runMenu();
  EXPECT_EQ(w.exitCode, 0);
  // The splash under the main bar.
  EXPECT_TRUE(w.shown(MenuLine(2).substr(0, 30), 1, 1));
}

TEST(MainMenuTest, SubmenusReturnToTheMainBarAndEindeEnds) {
  // OVERDRACHT, COMMANDO for NOCALL; Esc back to the main bar; FORWARD,
  // TERUG (Left wraps to it); the "≡" help; EINDE (Left from item 1).
  MenuWorld w(
      "Right\nRight\nEnter\n"
      "Right\nEnter\n\"NOCALL\nEnter\n\"//PAR\nEnter\n\"PAR.TXT\nEnter\n"
      "Esc\n"
      "Right\nEnter\nLeft\nEnter\n"
      "Enter\nEnter\n"
      "Left\nEnter");
  w.station("NOCALL", "KX");
  w.runMenu();
  EXPECT_EQ(w.exitCode, 0);
  EXPECT_EQ(w.lines("HAULER/NOCALL.EFC"),
            (std::vector<std::string>{"D//PAR|PAR.TXT"}));
  // Back on the OVERDRACHT bar, the status line confirms the job.
  EXPECT_TRUE(w.shown(
      "\xFE Commando opdracht voor NOCALL in de wachtrij gezet. Maak uw Keuze",
      1, 25));
  EXPECT_TRUE(w.shown(MenuLine(5), 1, 1));
  EXPECT_TRUE(w.shown(MenuLine(4), 1, 1));
  // The help file is missing here: the help box says so.
  EXPECT_TRUE(w.shownAnywhere("HAULER.HLP niet Gevonden!"));
}

}  // namespace
}  // namespace hauler
