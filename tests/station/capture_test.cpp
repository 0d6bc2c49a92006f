// SPDX-License-Identifier: GPL-2.0-or-later
// Capture processing: the line tests of the three listing layouts, the
// DirList they leave, the panes, the directory checks and the notice.
#include "catalogue/capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "support/fixture.h"
#include "util/text.h"

namespace hauler {
namespace {

using testing::At;
using testing::TestWorld;

// The line that divides the sections of the station profile NOCALL.KXM. The directory list stands
// between the second and the last of these lines, and newly found directories go in just before
// the last one.
const std::string kSep(8, '\xCD');

// Layout A: name, size, date at 23, time at 32 (39 characters).
std::string LineA(const std::string& name, const std::string& size) {
  // A date of 8 characters from column 23 ends at 30 and a time from 32 ends at 39, which makes
  // the length 39. The name must be shorter than 14 characters to leave a blank before the size at
  // 15.
  return At({{1, name}, {15, size}, {23, "05/03/26"}, {32, "12:30:45"}});
}
// Layout B, one column, with a remark after column 38.
std::string LineB(const std::string& name, const std::string& size) {
  return At(
      {{1, name}, {14, size}, {22, "05/03/26"}, {31, "12:30:45"}, {40, "*"}});
}
// Layout B, two columns (78 characters).
std::string PairB(const std::string& n1, const std::string& s1,
                  const std::string& n2, const std::string& s2) {
  // The second half repeats the first one 40 columns further on (1 and 41, 14 and 54, 22 and 62,
  // 31 and 71). So substr(0, 38) and substr(40, 38) give two entries of the same form.
  return At({{1, n1},
             {14, s1},
             {22, "05/03/26"},
             {31, "12:30:45"},
             {41, n2},
             {54, s2},
             {62, "05/03/26"},
             {71, "12:30:45"}});
}
// Layout C: indented, date with dashes at 24.
std::string LineC(const std::string& name, const std::string& size) {
  // The name starts at column 3, so the raw line opens with two blanks. The DirList holds this
  // layout without them, which is why expectations pass the line through LeftTrimmed. The time has
  // no seconds and ends the line at column 37.
  return At({{3, name}, {15, size}, {24, "05-03-26"}, {33, "12:30"}});
}
std::string LeftTrimmed(const std::string& s) {
  // The text must hold at least one character that is not a blank: otherwise the search gives npos
  // and substr throws out_of_range.
  return s.substr(s.find_first_not_of(' '));
}
std::string Header(const std::string& dirText) {
  return "A>//CAT of " + dirText + "]";
}
// Ends a listing. A catalogue header that follows another one takes effect only after this line,
// so saves that change directory by such headers need it in between.
const std::string kBytesFree = "     1234567 Bytes free";

// A station NOCALL ready for one capture run. Save writes the save file NOCALL.STP, Run picks the
// mode and calls ProcessCapture, and the results are read back from NOCALL.DIR (the DirList),
// NOCALL.KXM (the profile), the messages under REM and the screen. Save comes before Run, since a
// run that succeeds deletes the save file; settings in the context or a screen log must also be in
// place by then.
struct CaptureWorld : TestWorld {
  CaptureWorld() {
    ctx.profile.call = "NOCALL";
    ctx.profile.slot[kSlotMycall] = "MYCALL";  // the addressee: no reverse call
    ctx.profile.slot[kSlotReverse] = "NEE";
    proc.args = {"hauler", "C"};
    // The root and FILES are already listed as known directories, so listings under those two
    // headers raise no message about a new directory and messageCount shows the new-files message
    // alone.
    tree.writeLines("HAULER/NOCALL.KXM",
                    {"KX", "C:\\UP\\", kSep, "\\", "FILES", kSep});
  }
  void Save(const std::vector<std::string>& lines) {
    tree.writeLines("HAULER/NOCALL.STP", lines);
  }
  // The parameter hides the member function of the same name, hence the call through this. The
  // sysop flag is written on each call, so a value that a test puts into the profile beforehand is
  // lost; pass it as the second argument.
  void Run(bool interactive, bool sysop = false) {
    if (interactive)
      this->interactive();
    else
      unattended();
    ctx.profile.sysop = sysop;
    ProcessCapture(ctx);
  }
  std::vector<std::string> dirList() const {
    return lines("HAULER/NOCALL.DIR");
  }
  // Counts the files in REM whose name begins with "MYCALL.", whatever number follows; rfind with
  // position 0 matches at the start of the name only. REM has to exist, or the iterator throws.
  int messageCount() const {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(tree.host("REM")))
      if (e.path().filename().string().rfind("MYCALL.", 0) == 0) ++n;
    return n;
  }
};

// One backslash goes at each end and a drive stays in front. A path with nothing left, such as ""
// or "\\", comes out as the root "\". A path that ends in "." or ".." comes out empty, which is
// different from the root.
TEST(TrimPathTest, Table) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"\\FILES\\UPLOAD\\", "FILES\\UPLOAD"},
      {"\\", "\\"},
      {"", "\\"},
      {"\\FILES\\.\\", ""},
      {"\\FILES\\..\\", ""},
      {"C:\\FILES\\", "C:\\FILES"},
      {"\\\\", "\\"},
      {"FILES", "FILES"},
  };
  for (const auto& c : cases) EXPECT_EQ(TrimPath(c.in), c.out) << c.in;
}

// One run of the capture: the DirList and save file it starts with and the whole DirList it must
// leave. The name becomes part of the test name, so it must be unique and made of letters, digits
// or underscores.
struct LayoutCase {
  const char* name;
  std::vector<std::string> dirListBefore;
  std::vector<std::string> saveFile;
  std::vector<std::string> dirListAfter;
};

class LayoutTest : public ::testing::TestWithParam<LayoutCase> {};

// The DirList is compared as a whole, so order, extra entries and the mark in the first column all
// count. The save file must be gone in each case, also when no entry was found.
TEST_P(LayoutTest, LeavesTheExpectedDirList) {
  CaptureWorld w;
  // An empty list stands for no DirList file at all, not for a file without lines, so most cases
  // start as a station's first capture does.
  if (!GetParam().dirListBefore.empty())
    w.tree.writeLines("HAULER/NOCALL.DIR", GetParam().dirListBefore);
  w.Save(GetParam().saveFile);
  w.Run(false);
  EXPECT_EQ(w.dirList(), GetParam().dirListAfter);
  EXPECT_FALSE(w.tree.exists("HAULER/NOCALL.STP"));
}

// The samples that the cases below cut to length: kA has 39 characters, kB 40, kPair 78 and kC 37.
// A change to the columns in the Line functions moves the limits that those cuts probe.
const std::string kA = LineA("README.TXT", "1234");
const std::string kA2 = LineA("GAME.ZIP", "20480");
const std::string kB = LineB("NEWS.TXT", "300");
const std::string kPair = PairB("ONE.ZIP", "100", "TWO.ZIP", "200");
const std::string kC = LineC("NOTES.TXT", "512");
// Layout A lines with only the date and time separators ("//::" at 25, 28,
// 34 and 37) and a digit sample of "  Q25" or "    5".
const std::string kSampleLetterFirst = At({{1, "L.TXT"},
                                           {25, "/"},
                                           {28, "/"},
                                           {29, "Q"},
                                           {33, "2"},
                                           {34, ":"},
                                           {37, ":"},
                                           {39, "5"}});
// Columns 23, 27, 29 and 33 stay blank and only column 39 has a digit, so the whole sample rests
// on that last digit.
const std::string kSampleLoneDigit =
    At({{1, "D.TXT"}, {25, "/"}, {28, "/"}, {34, ":"}, {37, ":"}, {39, "5"}});

// An expected entry is a mark (blank for a new file), the directory in upper case and the listing
// line. For a header on "*.*" the last four characters of its path go and a backslash follows:
// "\FILES\*.*" gives "\FILES\", and "A:*.*" loses its colon and gives "A\".
// "KnownEntriesNotAppended" stores only the first 20 characters of kA, its name and size, and this
// is enough to make the full line a known one.
INSTANTIATE_TEST_SUITE_P(
    Lines, LayoutTest,
    ::testing::Values(
        LayoutCase{"HeaderAllFiles", {}, {Header("*.*"), kA}, {" \\" + kA}},
        LayoutCase{"HeaderFilesPattern",
                   {},
                   {Header("\\FILES\\*.*"), kA},
                   {" \\FILES\\" + kA}},
        LayoutCase{
            "HeaderEndingInStar", {}, {Header("\\FILES\\*"), kA}, {" \\" + kA}},
        LayoutCase{"HeaderPlainDirectory",
                   {},
                   {Header("\\files"), kA},
                   {" \\FILES\\" + kA}},
        // The last four characters go, whatever stands before "*.*".
        LayoutCase{
            "HeaderDriveStarDotStar", {}, {Header("A:*.*"), kA}, {" A\\" + kA}},
        LayoutCase{"HeaderNameBeforeStarDotStar",
                   {},
                   {Header("\\DIR\\X*.*"), kA},
                   {" \\DIR\\" + kA}},
        LayoutCase{"BeforeAnyHeaderNoDirectoryAndNoLayoutC",
                   {},
                   {kA, kB, kC},
                   {" " + kA, " " + kB.substr(0, 38)}},
        LayoutCase{"TrailingBlanksRemoved",
                   {},
                   {Header("*.*"), kA + "    "},
                   {" \\" + kA}},
        LayoutCase{"SecondHeaderOnlyAfterBytesFree",
                   {},
                   {Header("\\FILES\\*.*"), Header("\\OTHER\\*.*"), kA,
                    kBytesFree, Header("\\OTHER\\*.*"), kA2},
                   {" \\FILES\\" + kA, " \\OTHER\\" + kA2}},
        // Layout A's sample columns are 23, 27, 29, 33 and 39: blanks,
        // then a letter where a sign or digit must stand, is no number; a
        // lone digit is.
        LayoutCase{"LayoutASampleLetterFirst",
                   {},
                   {Header("*.*"), kSampleLetterFirst},
                   {}},
        LayoutCase{"LayoutASampleLoneDigit",
                   {},
                   {Header("*.*"), kSampleLoneDigit},
                   {" \\" + kSampleLoneDigit}},
        LayoutCase{"LinkStatusLinesAreNoEntries",
                   {},
                   {Header("*.*"),
                    At({{1, "CONNECTED:"},
                        {15, "1"},
                        {23, "05/03/26"},
                        {32, "12:30:45"}}),
                    At({{1, "DISCONNECTED"},
                        {14, "1"},
                        {22, "05/03/26"},
                        {31, "12:30:45"},
                        {40, "*"}})},
                   {}},
        // A one-column line without remark is 38 characters long.
        LayoutCase{"LayoutBOneColumnOf38",
                   {},
                   {Header("*.*"), kB.substr(0, 38)},
                   {" \\" + kB.substr(0, 38)}},
        LayoutCase{"LayoutBOddListingKeepsItsLastFile",
                   {},
                   {Header("*.*"), kPair, LineB("LAST.ZIP", "9").substr(0, 38)},
                   {" \\" + kPair.substr(0, 38), " \\" + kPair.substr(40, 38),
                    " \\" + LineB("LAST.ZIP", "9").substr(0, 38)}},
        LayoutCase{"LayoutBShorterThan38IsNoEntry",
                   {},
                   {Header("*.*"), kB.substr(0, 37)},
                   {}},
        // A second column only on lines longer than 40: the line of 40
        // characters (a remark in column 40) holds one file.
        LayoutCase{"LayoutBLineOf40",
                   {},
                   {Header("*.*"), kB},
                   {" \\" + kB.substr(0, 38)}},
        LayoutCase{"TwoColumns",
                   {},
                   {Header("*.*"), kPair},
                   {" \\" + kPair.substr(0, 38), " \\" + kPair.substr(40, 38)}},
        LayoutCase{"SecondColumnOnlyPast76",
                   {},
                   {Header("*.*"), kPair.substr(0, 76)},
                   {" \\" + kPair.substr(0, 38)}},
        LayoutCase{"LayoutCUnderDriveHeader",
                   {},
                   {"C:\\files:", kC},
                   {" C:\\FILES\\" + LeftTrimmed(kC)}},
        // Layout C only on lines longer than 28: the line cut after the
        // day and month of its date is none.
        LayoutCase{"LayoutCLineOf28",
                   {},
                   {Header("\\FILES\\*.*"), kC.substr(0, 28)},
                   {}},
        LayoutCase{"LayoutCUnderCatalogueHeader",
                   {},
                   {Header("\\FILES\\*.*"), kC},
                   {" \\FILES\\" + LeftTrimmed(kC)}},
        LayoutCase{"DuplicatesOnce",
                   {},
                   {Header("*.*"), kA, kA2, kA},
                   {" \\" + kA, " \\" + kA2}},
        LayoutCase{"KnownEntriesNotAppended",
                   {"+\\" + kA.substr(0, 20)},
                   {Header("*.*"), kA, kA2},
                   {"+\\" + kA.substr(0, 20), " \\" + kA2}},
        LayoutCase{"DirectoryLinesAreNoFiles",
                   {},
                   {Header("*.*"), At({{1, "UPLOAD"}, {14, "Dir"}}),
                    At({{1, "DOCS"}, {13, "Dir"}})},
                   {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Three headers with seven files each and a drive header with three give 24 entries.
TEST(CaptureTest, LongListingsUnderChangingHeadersKeepTheirOrder) {
  // More lines than the capture looks ahead, with the directory changing
  // between them: every entry under the header before it, in file order.
  CaptureWorld w;
  std::vector<std::string> save, expected;
  for (const std::string dir : {"ONE", "TWO", "THREE"}) {
    save.push_back(Header("\\" + dir + "\\*.*"));
    for (int i = 0; i < 7; ++i) {
      const std::string line = LineA(dir + IntToText(i) + ".ZIP", "1");
      save.push_back(line);
      expected.push_back(" \\" + dir + "\\" + line);
    }
    // Without this line the next catalogue header would be passed over, and the files of TWO and
    // THREE would be listed under ONE.
    save.push_back(kBytesFree);
  }
  save.push_back("C:\\FOUR:");
  for (int i = 0; i < 3; ++i) {
    save.push_back(LineC("C" + IntToText(i) + ".TXT", "5"));
    // Uses the line just pushed, so the push into the save list has to come first.
    expected.push_back(" C:\\FOUR\\" + LeftTrimmed(save.back()));
  }
  w.Save(save);
  w.Run(false);
  EXPECT_EQ(w.dirList(), expected);
}

TEST(CaptureTest, NoSaveFileTouchesNothing) {
  CaptureWorld w;
  // The version number of the screen shows whether anything was drawn at all, even if it was
  // cleared again afterwards; comparing the rows would miss that.
  auto before = w.con.screen.version();
  w.Run(false);
  EXPECT_EQ(w.con.screen.version(), before);
  EXPECT_FALSE(w.tree.exists("HAULER/NOCALL.DIR"));
  EXPECT_EQ(w.messageCount(), 0);
}

// Differs from the run without a save file: here the save file is used up and an empty DirList is
// created, although no line counts as an entry.
TEST(CaptureTest, NothingRecognisableLeavesAnEmptyListAndNoNotice) {
  CaptureWorld w;
  w.Save({"*** connected to NOCALL", "Welcome", "NOCALL>"});
  // In this mode the panes and the box are closed before the run ends, so the final screen cannot
  // show whether a notice appeared. The log can, and it must be set before the run.
  w.con.SetScreenLog(w.tree.host("screen.log"));
  w.Run(false);
  EXPECT_TRUE(w.tree.exists("HAULER/NOCALL.DIR"));
  EXPECT_EQ(w.tree.read("HAULER/NOCALL.DIR"), "");
  EXPECT_FALSE(w.tree.exists("HAULER/NOCALL.STP"));
  EXPECT_EQ(w.messageCount(), 0);
  EXPECT_EQ(w.tree.read("screen.log").find("SYSTEEM MELDING"),
            std::string::npos);
}

// The only listed file is already in the DirList. The entry stays as it was, with its "+" mark and
// without a second copy marked as new.
TEST(CaptureTest, KnownOnlyGivesNoNotice) {
  CaptureWorld w;
  w.tree.writeLines("HAULER/NOCALL.DIR", {"+\\" + kA});
  w.Save({Header("*.*"), kA});
  w.con.SetScreenLog(w.tree.host("screen.log"));
  w.Run(false);
  EXPECT_EQ(w.dirList(), std::vector<std::string>{"+\\" + kA});
  EXPECT_EQ(w.messageCount(), 0);
  EXPECT_EQ(w.tree.read("screen.log").find("SYSTEEM MELDING"),
            std::string::npos);
}

TEST(CaptureTest, CheckModeShowsTheNoticeAndSendsIt) {
  CaptureWorld w;
  // Five lines, but kA stands there twice and the header is no file, so the notice must count 3.
  w.Save({Header("*.*"), kA, kA2, kB, kA});
  w.con.SetScreenLog(w.tree.host("screen.log"));
  // Keeps the 25 rows as they were before the run, to prove that closing the windows restores what
  // lay under them.
  std::vector<std::string> before;
  for (int r = 1; r <= 25; ++r) before.push_back(w.con.screen.RowText(r));
  w.Run(false);

  const std::string notice = "Er zijn 3 nieuwe File(s) bij NOCALL.";
  std::string log = w.tree.read("screen.log");
  EXPECT_NE(log.find("SYSTEEM MELDING"), std::string::npos);
  EXPECT_NE(log.find(notice), std::string::npos);
  // Both panes and the box are closed again.
  for (int r = 1; r <= 25; ++r)
    EXPECT_EQ(w.con.screen.RowText(r), before[r - 1]);
  EXPECT_TRUE(w.con.windows.entries.empty());

  // Stops the test here if the message is missing, since the next line reads it. The first message
  // to an addressee has the number 000.
  ASSERT_TRUE(w.tree.exists("REM/MYCALL.000"));
  EXPECT_NE(w.tree.read("REM/MYCALL.000").find(notice), std::string::npos);
}

TEST(CaptureTest, TheBoxTitleCarriesTheSecondArgument) {
  CaptureWorld w;
  // The argument at index 2 follows the fixed title, after one blank. Index 0 is the program and
  // index 1 the mode letter.
  w.proc.args = {"hauler", "C", "RUN7"};
  w.Save({Header("*.*"), kA});
  w.con.SetScreenLog(w.tree.host("screen.log"));
  w.Run(false);
  EXPECT_NE(w.tree.read("screen.log").find("SYSTEEM MELDING RUN7"),
            std::string::npos);
}

// Six lines are echoed in the save pane: kA twice, the two halves of kPair, kC and knownC. Four of
// them are new and appear in the other pane as well: README.TXT, ONE.ZIP, TWO.ZIP and NOTES.TXT.
// The repeated kA and the entry known from the DirList give an echo only.
TEST(CaptureTest, InteractivePanesShowEchoesAndNewFiles) {
  CaptureWorld w;
  const std::string knownC = LineC("OLD.TXT", "77");
  w.tree.writeLines("HAULER/NOCALL.DIR",
                    {"+C:\\FILES\\" + LeftTrimmed(knownC)});
  w.Save({Header("\\FILES\\*.*"), kA, kA, kBytesFree, kPair, "C:\\FILES:", kC,
          knownC});
  w.Run(true);
  const Screen& s = w.con.screen;
  // Row 4 holds the top frame, so pane row 1 is screen row 5. The save pane is 43 columns wide (31
  // to 73) and the new-files pane 24 (4 to 27).
  auto save = [&](int row) { return s.Text(4 + row, 31, 73); };
  auto fresh = [&](int row) { return s.Text(4 + row, 4, 27); };
  // Fills up with blanks to the width of the pane, because Text returns the blank cells too. A
  // longer text would be cut.
  auto pad = [](std::string t, std::size_t n) {
    t.resize(n, ' ');
    return t;
  };
  EXPECT_EQ(save(1), pad("  " + ShortenLeft(kA, 29), 43));
  EXPECT_EQ(save(2), pad("  " + ShortenLeft(kA, 29), 43));  // known echo
  EXPECT_EQ(save(3), pad("  " + kPair.substr(0, 38), 43));
  EXPECT_EQ(save(4), pad("  " + kPair.substr(40, 38), 43));
  // Layout C echoes a new entry as it echoes a known one.
  EXPECT_EQ(save(5), pad("  " + LeftTrimmed(kC).substr(0, 31), 43));
  // Layout C is echoed without its indent and cut at 31 characters: of the 35 left after trimming,
  // the last four characters of the time are missing.
  EXPECT_EQ(save(6), pad("  " + LeftTrimmed(knownC).substr(0, 31), 43));
  // The two headers and the "Bytes free" line were not echoed, or a seventh row would be filled.
  EXPECT_EQ(save(7), std::string(43, ' '));

  EXPECT_EQ(fresh(1), pad(" " + ListingLine("README.TXT", 1234), 24));
  EXPECT_EQ(fresh(2), pad(" " + ListingLine("ONE.ZIP", 100), 24));
  EXPECT_EQ(fresh(3), pad(" " + ListingLine("TWO.ZIP", 200), 24));
  // Layout C names its file from the first column of the trimmed line.
  EXPECT_EQ(fresh(4), pad(" " + ListingLine("NOTES.TXT", 512), 24));
  EXPECT_EQ(fresh(5), std::string(24, ' '));

  // Frames stay; the status line tells of the deletion.
  EXPECT_NE(s.RowText(4).find("NIEUW"), std::string::npos);
  EXPECT_NE(s.RowText(4).find("SAVE FILE"), std::string::npos);
  EXPECT_NE(s.RowText(25).find("Wissen Save File.."), std::string::npos);
  ASSERT_TRUE(w.tree.exists("REM/MYCALL.000"));
  EXPECT_NE(w.tree.read("REM/MYCALL.000")
                .find("Er zijn 4 nieuwe File(s) bij NOCALL."),
            std::string::npos);
}

TEST(CaptureTest, InteractiveEchoesTakeTheStatusLineColoursAfterAHeader) {
  // The boxes leave yellow on blue; a status line leaves white on blue,
  // and returning to a pane changes the window and row only.
  CaptureWorld w;
  // kA stands before any header and lands on row 5; kA2 and kC each follow a header and land on
  // rows 6 and 7.
  w.Save({kA, Header("*.*"), kA2, "C:\\FILES:", kC});
  w.Run(true);
  const Screen& s = w.con.screen;
  for (int row : {5, 6, 7}) {
    // The high digit of the attribute is the background (1, blue) and the low one the text colour:
    // E is yellow, F is white.
    const std::uint8_t attr = row == 5 ? 0x1E : 0x1F;
    // Columns 33 and 5 are the first text columns of the panes, after two blanks from column 31
    // and one from column 4.
    EXPECT_EQ(s.At(33, row).attr, attr) << "save pane row " << row;
    EXPECT_EQ(s.At(5, row).attr, attr) << "new-files pane row " << row;
  }
}

// Of 17 rows 16 hold text, so of the 20 files F0 to F3 scroll out: F4 stands on row 5 and F19 on
// row 20.
TEST(CaptureTest, NewFilesPaneScrollsAtItsBottom) {
  CaptureWorld w;
  std::vector<std::string> save = {Header("*.*")};
  for (int i = 0; i < 20; ++i)
    save.push_back(LineA("F" + std::to_string(i) + ".ZIP", "1"));
  w.Save(save);
  w.Run(true);
  const Screen& s = w.con.screen;
  // 17 rows, the last one kept free by the final line end: the first four
  // scrolled out.
  EXPECT_EQ(s.Text(5, 4, 27).substr(0, 22), " " + ListingLine("F4.ZIP", 1));
  EXPECT_EQ(s.Text(20, 4, 27).substr(0, 22), " " + ListingLine("F19.ZIP", 1));
  EXPECT_EQ(s.Text(21, 4, 27), std::string(24, ' '));
  // Scrolling affects the pane only; the files that left it are in the DirList all the same.
  EXPECT_EQ(w.dirList().size(), 20u);
}

TEST(CaptureTest, DirectoriesAreCheckedAgainstTheProfile) {
  CaptureWorld w;
  // Tries "Dir" at column 14, at column 13 and in a second column at 53. The entries "." and ".."
  // add no directory, and DOCS, listed twice, is added once.
  w.Save({Header("\\FILES\\*.*"), At({{1, "."}, {14, "Dir"}}),
          At({{1, ".."}, {14, "Dir"}}), At({{1, "UPLOAD"}, {14, "Dir"}}),
          At({{1, "DOCS"}, {13, "Dir"}, {41, "MORE"}, {53, "Dir"}}),
          At({{1, "DOCS"}, {13, "Dir"}})});
  w.Run(false);
  // New directories are joined to the one in the header, stored without a leading backslash and
  // put before the closing separator in listing order.
  EXPECT_EQ(w.lines("HAULER/NOCALL.KXM"),
            (std::vector<std::string>{"KX", "C:\\UP\\", kSep, "\\", "FILES",
                                      "FILES\\UPLOAD", "FILES\\DOCS",
                                      "FILES\\MORE", kSep}));
  EXPECT_EQ(w.messageCount(), 3);  // one a new directory, no files
  // The messages in the order of the listing.
  const std::string text =
      "Er is een nieuwe directorie opgemerkt bij: NOCALL.\r\nDit is: '";
  EXPECT_NE(w.tree.read("REM/MYCALL.000").find(text + "FILES\\UPLOAD'"),
            std::string::npos);
  EXPECT_NE(w.tree.read("REM/MYCALL.001").find(text + "FILES\\DOCS'"),
            std::string::npos);
  EXPECT_NE(w.tree.read("REM/MYCALL.002").find(text + "FILES\\MORE'"),
            std::string::npos);
}

TEST(CaptureTest, TheNewFilesMessageGoesBeforeTheSaveFile) {
  // A message that cannot be written ends the run with the save file and
  // the DirList as they were: the rerun counts the same files again.
  CaptureWorld w;
  w.Save({Header("*.*"), kA, kA2});
  // A directory that does not exist makes writing the message fail while the save file itself is
  // still readable.
  w.ctx.home.remDir = "C:\\NONE\\";
  EXPECT_THROW(w.Run(false), IoError);
  EXPECT_TRUE(w.tree.exists("HAULER/NOCALL.STP"));
  // An entry written before the failure would make its file a known one, and the rerun would count
  // fewer than two.
  EXPECT_EQ(w.tree.read("HAULER/NOCALL.DIR"), "");

  w.ctx.home.remDir = "C:\\REM\\";
  // The first run ended in an exception, so the list of open windows is emptied by hand before the
  // same world is used again.
  w.con.windows.entries.clear();
  w.Run(false);
  EXPECT_EQ(w.dirList(), (std::vector<std::string>{" \\" + kA, " \\" + kA2}));
  EXPECT_NE(w.tree.read("REM/MYCALL.000").find("Er zijn 2 nieuwe File(s)"),
            std::string::npos);
  EXPECT_FALSE(w.tree.exists("HAULER/NOCALL.STP"));
}

TEST(CaptureTest, ADirListThatCannotBeWrittenKeepsTheSaveFile) {
  CaptureWorld w;
  w.tree.write("HAULER/NOCALL.DIR", "+\\" + kA + "\r\n");
  const auto dirList = w.tree.host("HAULER/NOCALL.DIR");
  // The list can still be read but not written. This relies on an account that permission bits
  // apply to; the superuser of a POSIX system writes in spite of them.
  std::filesystem::permissions(dirList, std::filesystem::perms::owner_read);
  w.Save({Header("*.*"), kA, kA2, kB});
  EXPECT_THROW(w.Run(false), IoError);
  EXPECT_TRUE(w.tree.exists("HAULER/NOCALL.STP"));
  // The list is unchanged, with none of the new entries added before the error.
  EXPECT_EQ(w.dirList(), std::vector<std::string>{"+\\" + kA});

  // Write access must be back before the rerun, which then adds exactly the two files missing from
  // the list.
  std::filesystem::permissions(dirList, std::filesystem::perms::owner_all);
  w.con.windows.entries.clear();
  w.Run(false);
  EXPECT_EQ(w.dirList(), (std::vector<std::string>{"+\\" + kA, " \\" + kA2,
                                                   " \\" + kB.substr(0, 38)}));
  EXPECT_FALSE(w.tree.exists("HAULER/NOCALL.STP"));
}

// The header gives FILES while the profile has "\FILES\". Both name the same directory, so nothing
// is added, and the line in the profile keeps its spelling.
TEST(CaptureTest, ADirectoryListedWithBackslashesIsNotNew) {
  CaptureWorld w;
  const std::vector<std::string> profile = {"KX", "C:\\UP\\", kSep, "\\FILES\\",
                                            kSep};
  w.tree.writeLines("HAULER/NOCALL.KXM", profile);
  w.Save({Header("\\FILES\\*.*"), kA});
  w.Run(false);
  EXPECT_EQ(w.lines("HAULER/NOCALL.KXM"), profile);
  EXPECT_EQ(w.messageCount(), 1);  // the new file only
}

TEST(CaptureTest, SysopDirectoriesGoInAsComments) {
  CaptureWorld w;
  w.Save({Header("\\FILES\\*.*"), At({{1, "UPLOAD"}, {14, "Dir"}})});
  w.Run(false, true);
  auto profile = w.lines("HAULER/NOCALL.KXM");
  // A leading "#" marks the directory for a sysop station, where the same listing gives the plain
  // path "FILES\UPLOAD" to others.
  EXPECT_NE(std::find(profile.begin(), profile.end(), "#FILES\\UPLOAD"),
            profile.end());
}

}  // namespace
}  // namespace hauler
