// SPDX-License-Identifier: GPL-2.0-or-later
#include "profiles/profile.h"

#include <gtest/gtest.h>

#include "profiles/config_error.h"
#include "station/profile_lines.h"
#include "support/fixture.h"
#include "util/text.h"

namespace hauler {
namespace {

using testing::LayoutA;
using testing::LayoutB;
using testing::Settings;
using testing::TestWorld;
using testing::WriteProfile;

// Load HAULER\<fileName> written with the given lines.
void Load(TestWorld& w, const std::string& fileName,
          const std::vector<std::string>& lines) {
  // Some tests call this more than once on one world to check what a second profile replaces or
  // keeps; the context stays the same between calls.
  WriteProfile(w, fileName, lines);
  LoadStationProfile(w.ctx, "C:\\HAULER\\" + fileName);
}

TEST(LoadStationProfileTest, LayoutANormalisesAndDerives) {
  TestWorld w;
  Load(w, "PD0ABC.KXM",
       LayoutA(Settings("kx", {{kSlotUploadDir, "c:\\up load\\pd0abc"},
                               {kSlotMycall, "pa3xyz"},
                               {kSlotSysop, "ja"},
                               {kSlotDownloadDir, "data"},
                               {kSlotReverse, "pd0abcdefgh"},
                               {kSlotCatalogDays, "7"},
                               {kSlotCaptureDir, "c:\\kx\\cap"},
                               {kSlotFwdInterval, "12"},
                               {kSlotPreambleLine, "Forward Preamble  "},
                               {kSlotAutoSelect, "Ja"},
                               {kSlotMaxBytes, "250 000"},
                               {kSlotListTemplate, "@@   %   +"}}),
               {"\\FILES\\", "\\"}));
  const StationProfile& p = w.ctx.profile;
  EXPECT_EQ(p.call, "PD0ABC");
  EXPECT_EQ(p.programType, ProgramType::KX);
  EXPECT_EQ(p.programText(), "kx");
  EXPECT_EQ(p.uploadDir(), "C:\\UPLOAD\\PD0ABC\\");
  EXPECT_EQ(p.mycall(), "PA3XYZ");
  EXPECT_TRUE(p.sysop);
  EXPECT_EQ(p.downloadDir(), "DATA\\");
  EXPECT_EQ(p.reverse(), "PD0ABCDEFGH");
  EXPECT_TRUE(p.reverseOn);
  // reverse() keeps all eleven characters; reverseCall is cut to eight.
  EXPECT_EQ(p.reverseCall, "PD0ABCDE");
  EXPECT_EQ(p.catalogDays, 7);
  EXPECT_EQ(p.captureDir(), "C:\\KX\\CAP\\");
  EXPECT_EQ(p.fwdInterval, 12);
  EXPECT_EQ(p.preambleLine(), "Forward Preamble  ");  // trailing blanks kept
  EXPECT_TRUE(p.autoSelect);
  EXPECT_EQ(p.maxBytes, 250000);
  // Columns count from 1 and the last marker of a run decides: in "@@   %   +" the second @ is
  // column 2, % is column 6 and + is column 10.
  EXPECT_EQ(p.numberColumn, 2);
  EXPECT_EQ(p.callColumn, 6);
  EXPECT_EQ(p.sizeColumn, 10);
  // A lone backslash is the current directory; parents come first.
  EXPECT_EQ(p.catalogs, (std::vector<std::string>{"", "\\FILES"}));
}

TEST(LoadStationProfileTest, LayoutBTakesTheClosingSeparatorAsTemplate) {
  TestWorld w;
  // LayoutB cuts the settings to nineteen, so the template "@ % +" given here does not reach the
  // file; the closing separator stands in slot 20 instead.
  Load(w, "QZ.KXM",
       LayoutB(Settings("QZBOX", {{kSlotListTemplate, "@ % +"}}),
               {"L >", "LB\\"}));
  const StationProfile& p = w.ctx.profile;
  EXPECT_EQ(p.programType, ProgramType::QZBOX);
  EXPECT_EQ(p.listTemplate(), testing::kSeparator);
  // A separator holds no markers, so the three columns take the defaults 1, 31 and 0; the dropped
  // template would have given 1, 3 and 5.
  EXPECT_EQ(p.numberColumn, 1);
  EXPECT_EQ(p.callColumn, 31);
  EXPECT_EQ(p.sizeColumn, 0);
  // A mailbox's list commands stay as written.
  EXPECT_EQ(p.catalogs, (std::vector<std::string>{"L >", "LB\\"}));
}

TEST(LoadStationProfileTest, Utf8SeparatorCountsAsSeparator) {
  std::string utf8;
  for (int i = 0; i < 8; ++i) utf8 += "\xE2\x95\x90";
  auto lines = Settings("GP");
  lines.resize(19);
  lines.push_back(utf8);
  lines.push_back("\\PUB\\");
  lines.push_back(utf8);
  TestWorld w;
  Load(w, "GP.KXM", lines);
  EXPECT_EQ(w.ctx.profile.listTemplate(), utf8);
  EXPECT_EQ(w.ctx.profile.catalogs, std::vector<std::string>{"\\PUB"});
}

TEST(LoadStationProfileTest, CommentsAndBlankLinesAnywhere) {
  auto s = Settings("KX", {{kSlotMycall, "pa3xyz"}});
  std::vector<std::string> lines = {"# profile of PD0ABC", "", "   "};
  for (std::size_t i = 0; i < s.size(); ++i) {
    lines.push_back("  " + s[i]);  // leading blanks are dropped
    // Index 5 is the sixth setting. If the comment took a slot, the settings after it would shift
    // and the count would be 21.
    if (i == 5) lines.push_back("   # a comment between settings");
  }
  lines.push_back(testing::kSeparator);
  lines.push_back("# catalogue comment");
  lines.push_back("\\FILES\\");
  lines.push_back("");
  lines.push_back("  \\HAM\\");
  TestWorld w;
  Load(w, "PD0ABC.KXM", lines);
  EXPECT_EQ(w.ctx.profile.mycall(), "PA3XYZ");
  // \HAM has 4 characters and \FILES has 6, so the sort by length puts the later line first.
  EXPECT_EQ(w.ctx.profile.catalogs,
            (std::vector<std::string>{"\\HAM", "\\FILES"}));
}

// What editors add: a byte-order mark before the first setting is skipped,
// and tabs before a setting or a separator count as blanks.
TEST(LoadStationProfileTest, ByteOrderMarkAndLeadingTabsAreSkipped) {
  auto lines =
      LayoutA(Settings("KX", {{kSlotMycall, "pa3xyz"}}), {"\\FILES\\"});
  lines[0] = "\xEF\xBB\xBF\tKX";
  lines[2] = "\t\tpa3xyz";
  lines[20] = "\t" + lines[20];  // the separator
  TestWorld w;
  w.unattended();
  Load(w, "PD0ABC.KXM", lines);
  EXPECT_EQ(w.ctx.profile.programType, ProgramType::KX);
  EXPECT_EQ(w.ctx.profile.mycall(), "PA3XYZ");
  EXPECT_EQ(w.ctx.profile.catalogs, (std::vector<std::string>{"\\FILES"}));
}

// Intervals of 1 and -5 become 3, but 0 stays 0. Text that is no number, or a number outside the
// field's range, gives 0: 40000 is above 32767, and 2147483648 is one more than a signed 32-bit
// value can hold. -40000 also gives 0 and not 3, so a value out of range is not raised like a
// small one. The blank in "6 " spoils the interval, while the one in "250 000" is dropped. JA must
// match as a whole word, in either case.
TEST(LoadStationProfileTest, SettingsFieldsTable) {
  struct Case {
    int slot;
    std::string text;
    int fwdInterval, catalogDays;
    std::int32_t maxBytes;
    bool sysop;
    std::string downloadDir;
  };
  // Defaults of Settings(): fwd 0, days 0, max 0, sysop NEE, \INCOMING\.
  const Case cases[] = {
      {kSlotFwdInterval, "1", 3, 0, 0, false, "\\INCOMING\\"},
      {kSlotFwdInterval, "-5", 3, 0, 0, false, "\\INCOMING\\"},
      {kSlotFwdInterval, "0", 0, 0, 0, false, "\\INCOMING\\"},
      {kSlotFwdInterval, "vaak", 0, 0, 0, false, "\\INCOMING\\"},
      {kSlotFwdInterval, "6 ", 0, 0, 0, false, "\\INCOMING\\"},
      {kSlotFwdInterval, "12", 12, 0, 0, false, "\\INCOMING\\"},
      {kSlotFwdInterval, "40000", 0, 0, 0, false,
       "\\INCOMING\\"},  // outside 16 bits
      {kSlotFwdInterval, "-40000", 0, 0, 0, false, "\\INCOMING\\"},
      {kSlotCatalogDays, "32767", 0, 32767, 0, false, "\\INCOMING\\"},
      {kSlotCatalogDays, "32768", 0, 0, 0, false, "\\INCOMING\\"},
      {kSlotMaxBytes, "250 000", 0, 0, 250000, false, "\\INCOMING\\"},
      {kSlotMaxBytes, "veel", 0, 0, 0, false, "\\INCOMING\\"},
      {kSlotMaxBytes, "2147483648", 0, 0, 0, false, "\\INCOMING\\"},
      {kSlotSysop, "JA", 0, 0, 0, true, "\\INCOMING\\"},
      {kSlotSysop, "jA", 0, 0, 0, true, "\\INCOMING\\"},
      {kSlotSysop, "J", 0, 0, 0, false, "\\INCOMING\\"},
      {kSlotSysop, "JAWEL", 0, 0, 0, false, "\\INCOMING\\"},
      {kSlotDownloadDir, "\\", 0, 0, 0, false, ""},
      {kSlotDownloadDir, "data", 0, 0, 0, false, "DATA\\"},
      {kSlotDownloadDir, "\\pub lic\\", 0, 0, 0, false, "\\PUBLIC\\"},
  };
  // Each row gets a new world, since a load can leave values of an earlier profile in the context,
  // as reverseCall shows.
  for (const auto& c : cases) {
    TestWorld w;
    Load(w, "PD0ABC.KXM", LayoutA(Settings("KX", {{c.slot, c.text}}), {}));
    const StationProfile& p = w.ctx.profile;
    SCOPED_TRACE("slot " + std::to_string(c.slot) + " '" + c.text + "'");
    EXPECT_EQ(p.fwdInterval, c.fwdInterval);
    EXPECT_EQ(p.catalogDays, c.catalogDays);
    EXPECT_EQ(p.maxBytes, c.maxBytes);
    EXPECT_EQ(p.sysop, c.sysop);
    EXPECT_EQ(p.downloadDir(), c.downloadDir);
  }
}

TEST(LoadStationProfileTest, CatalogueOfKxAndGp) {
  TestWorld w;
  // No lines: the remote's current directory.
  Load(w, "A.KXM", LayoutA(Settings("KX"), {}));
  EXPECT_EQ(w.ctx.profile.catalogs, std::vector<std::string>{""});
  // Sorted by length, equal lengths in file order, the root dropped
  // without sysop rights.
  Load(w, "B.KXM",
       LayoutA(Settings("GP"), {"\\FILES\\UPLOAD\\", "\\", "\\FILES\\", "\\\\",
                                "\\HAM\\", "C:\\"}));
  EXPECT_EQ(w.ctx.profile.catalogs,
            (std::vector<std::string>{"", "", "C:", "\\HAM", "\\FILES",
                                      "\\FILES\\UPLOAD"}));
  // With sysop rights "\\" keeps its root.
  Load(w, "C.KXM",
       LayoutA(Settings("KX", {{kSlotSysop, "JA"}}), {"\\\\", "\\A\\"}));
  EXPECT_EQ(w.ctx.profile.catalogs, (std::vector<std::string>{"\\", "\\A"}));
}

TEST(LoadStationProfileTest, CatalogueKeepsAtMostHundredEntriesOf75) {
  std::vector<std::string> cats;
  for (int i = 0; i < 105; ++i) cats.push_back("L " + std::to_string(i));
  // This line has 92 characters and is cut to 75 on loading. It stays first because mailbox
  // commands are not sorted; in a KX catalogue the longest line would go last.
  cats[0] = "L " + std::string(90, 'x');
  TestWorld w;
  Load(w, "QZ.KXM",
       LayoutA(Settings("QZBOX", {{kSlotTitleText, std::string(80, 't')}}),
               cats));
  const StationProfile& p = w.ctx.profile;
  ASSERT_EQ(p.catalogCount(), 100);
  EXPECT_EQ(p.catalogs[0].size(), 75u);
  EXPECT_EQ(p.catalogs[99], "L 99");
  EXPECT_EQ(p.titleText(), std::string(75, 't'));
}

TEST(LoadStationProfileTest, CallFromTheFileName) {
  const std::pair<std::string, std::string> cases[] = {
      {"NOCALL12.KXM", "NOCALL12"},
      {"nocall.kxm", "NOCALL"},
      {"pd0abc.KXM", "PD0ABC"},
  };
  for (const auto& [file, call] : cases) {
    TestWorld w;
    WriteProfile(w, file, LayoutA(Settings("KX"), {}));
    // The caller's path may differ in case from the stored name.
    LoadStationProfile(w.ctx, "C:\\HAULER\\" + UpperText(file));
    EXPECT_EQ(w.ctx.profile.call, call);
  }
}

TEST(LoadStationProfileTest, ReverseCallSurvivesAProfileWithoutReverse) {
  TestWorld w;
  // Both loads must use one world: the second profile says nee, which clears reverseOn but leaves
  // reverseCall from the first. Code that uses reverseCall therefore has to look at reverseOn
  // first.
  Load(w, "A.KXM", LayoutA(Settings("KX", {{kSlotReverse, "pd1rev"}}), {}));
  EXPECT_EQ(w.ctx.profile.reverseCall, "PD1REV");
  Load(w, "B.KXM", LayoutA(Settings("KX", {{kSlotReverse, "nee"}}), {}));
  EXPECT_FALSE(w.ctx.profile.reverseOn);
  EXPECT_EQ(w.ctx.profile.reverseCall, "PD1REV");
  EXPECT_EQ(w.ctx.profile.call, "B");
}

TEST(LoadStationProfileTest, ProgramTypeWords) {
  // Case does not matter, but blanks do: "KX " and "K X" are refused, although blanks in a
  // directory are removed.
  const std::pair<std::string, bool> cases[] = {
      {"kx", true},   {"Gp", true},   {"qzbox", true}, {"KX ", false},
      {"KXX", false}, {"BBS", false}, {"K X", false},
  };
  for (const auto& [type, ok] : cases) {
    TestWorld w;
    // The error has to arrive as ConfigError, which an unattended run throws; an interactive one
    // shows a box and ends in ExitRequest.
    w.unattended();
    WriteProfile(w, "T.KXM", LayoutA(Settings(type), {}));
    if (ok) {
      EXPECT_NO_THROW(LoadStationProfile(w.ctx, "C:\\HAULER\\T.KXM")) << type;
    } else {
      EXPECT_THROW(LoadStationProfile(w.ctx, "C:\\HAULER\\T.KXM"), ConfigError)
          << type;
    }
  }
}

// The screen as text, for looking for a message.
std::string ScreenText(const Screen& s) {
  // Rows count from 1 and each ends in a line feed, so a search for a message cannot match text
  // that runs from one row into the next.
  std::string t;
  for (int r = 1; r <= Screen::kRows; ++r) t += s.RowText(r) + "\n";
  return t;
}

// Unattended, a faulty profile ends the run with one line that names the
// file, the rule and the line; nothing is shown.
TEST(LoadStationProfileTest, ErrorsNameTheFileTheRuleAndTheLine) {
  const std::string file = "hauler: profile C:\\HAULER\\BAD.KXM: ";
  const std::string rule =
      ": a separator is exactly eight double lines (CP437 byte 205, or "
      "U+2550 in UTF-8) and nothing after them";
  // Layout A whose separator an editor changed: the settings run on into
  // the catalogue line, and the error names the line and what it is.
  auto edited = [](const std::string& separator) {
    auto l = Settings("KX");
    l.push_back(separator);
    l.push_back("\\FILES");
    return l;
  };
  auto times = [](std::string_view unit) {
    std::string s;
    for (int i = 0; i < 8; ++i) s += unit;
    return s;
  };
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      // Layout A with a closing separator: 21 settings.
      {[] {
         auto l = LayoutA(Settings("KX"), {"\\FILES\\"});
         l.push_back(testing::kSeparator);
         return l;
       }(),
       "21 settings lines, 20 needed; line 23 is settings line 21 (a closing "
       "separator after 20 settings lines)"},
      // 19 settings and no separator at all.
      {[] {
         auto l = Settings("KX");
         l.resize(19);
         return l;
       }(),
       "19 settings lines, 20 needed; no separator line"},
      // Comments count as lines: 18 settings, the separator on line 21.
      {[] {
         std::vector<std::string> l = {"# PD0ABC", ""};
         auto s = Settings("KX");
         s.resize(18);
         l.insert(l.end(), s.begin(), s.end());
         l.push_back(testing::kSeparator);
         l.push_back("\\FILES");
         return l;
       }(),
       "18 settings lines, 20 needed; the separator is line 21"},
      // A separator of nine 0xCD is an ordinary line: 21 settings.
      {[] {
         auto l = Settings("KX");
         l.push_back(std::string(9, '\xCD'));
         return l;
       }(),
       "21 settings lines, 20 needed; line 21 is settings line 21; line 21 "
       "is no separator (9 double lines)" +
           rule},
      // A separator with a trailing blank: the catalogue becomes settings.
      {[] {
         auto l = Settings("KX");
         l.push_back(testing::kSeparator + " ");
         l.push_back("\\FILES");
         return l;
       }(),
       "22 settings lines, 20 needed; line 21 is settings line 21; line 21 "
       "is no separator (8 double lines and a blank after them)" +
           rule},
      {edited("========"),
       "22 settings lines, 20 needed; line 21 is settings line 21; line 21 "
       "is no separator (8 '=' signs)" +
           rule},
      {edited(times("\xEF\xBF\xBD")),
       "22 settings lines, 20 needed; line 21 is settings line 21; line 21 "
       "is no separator (8 times U+FFFD, a separator an editor could not "
       "read as UTF-8)" +
           rule},
      {edited(times("\xC3\x8D")),
       "22 settings lines, 20 needed; line 21 is settings line 21; line 21 "
       "is no separator (8 times U+00CD, a separator an editor read as "
       "Latin-1 and saved as UTF-8)" +
           rule},
      // 19 settings and a look-alike: no word of a missing separator.
      {[&] {
         auto l = edited("========");
         l.erase(l.begin() + 1);
         return l;
       }(),
       "21 settings lines, 20 needed; line 21 is settings line 21; line 20 "
       "is no separator (8 '=' signs)" +
           rule},
      {{}, "0 settings lines, 20 needed; no separator line"},
      // A wrong program type, after a comment line.
      {[] {
         std::vector<std::string> l = {"# mailbox"};
         auto s = LayoutA(Settings("BBS"), {});
         l.insert(l.end(), s.begin(), s.end());
         return l;
       }(),
       "line 2: program type 'BBS' is not KX, GP or QZBOX"},
  };
  for (const auto& [lines, fault] : cases) {
    TestWorld w;
    w.unattended();
    WriteProfile(w, "BAD.KXM", lines);
    try {
      LoadStationProfile(w.ctx, "C:\\HAULER\\BAD.KXM");
      ADD_FAILURE() << "loaded";
    } catch (const ConfigError& e) {
      EXPECT_EQ(e.message, file + fault);
    }
    // Unattended: nothing shown.
    EXPECT_EQ(ScreenText(w.con.screen).find("STRUCTUURFOUT"),
              std::string::npos);
    EXPECT_EQ(ScreenText(w.con.screen).find("programma?"), std::string::npos);
    // The world is new, so an empty call shows that the failed load threw without leaving a call
    // behind.
    EXPECT_TRUE(w.ctx.profile.call.empty());
  }
}

TEST(LoadStationProfileTest, InteractiveErrorShowsBoxAndWaitsForEnter) {
  struct Case {
    std::vector<std::string> lines;
    std::string shown;
    int row;
    std::size_t column;  // 1-based
  };
  // Nineteen settings give the structure box; the second file has a sound structure and fails on
  // the type BBS, which has its own box at another place.
  const Case cases[] = {
      {[] {
         auto l = Settings("KX");
         l.resize(19);
         return l;
       }(),
       "STRUCTUURFOUT:", 9, 39},  // box at (35, 8), two blanks first
      {LayoutA(Settings("BBS"), {}), "FOUT: programma?", 9, 22},  // (20, 8)
  };
  for (const auto& c : cases) {
    // The script holds the one key the box waits for. After Enter the loader throws ExitRequest,
    // where an unattended run gets ConfigError.
    TestWorld w("Enter\n");
    w.interactive();
    WriteProfile(w, "BAD.KXM", c.lines);
    EXPECT_THROW(LoadStationProfile(w.ctx, "C:\\HAULER\\BAD.KXM"), ExitRequest);
    const std::string text = ScreenText(w.con.screen);
    // find counts from 0 and the table from 1. A missing text gives npos, which equals neither
    // expected column, so this also checks that the message is there.
    EXPECT_EQ(w.con.screen.RowText(c.row).find(c.shown), c.column - 1) << text;
    EXPECT_NE(text.find("(BAD.KXM)"), std::string::npos) << text;
    EXPECT_NE(text.find("Hauler 3.00, Do Dizirarove.  Initialisatie"),
              std::string::npos);
  }
}

TEST(LoadStationProfileTest, InteractiveErrorShowsStatusLineBeforeWaiting) {
  TestWorld w;  // no keys: the box waits, the script ends the run
  w.interactive();
  auto lines = Settings("KX");
  lines.resize(19);
  WriteProfile(w, "BAD.KXM", lines);
  // The script has no key, so the wait throws InputExhausted and leaves the screen as it was at
  // that moment. A status line written after the key would be missing from row 25.
  EXPECT_THROW(LoadStationProfile(w.ctx, "C:\\HAULER\\BAD.KXM"),
               InputExhausted);
  EXPECT_NE(w.con.screen.RowText(25).find("Druk op ENTER voor einde."),
            std::string::npos);
}

TEST(LoadStationProfileTest, MissingFileIsAnIoError) {
  TestWorld w;
  // A file that is not there throws IoError, not the ConfigError that reports faulty contents.
  EXPECT_THROW(LoadStationProfile(w.ctx, "C:\\HAULER\\NONE.KXM"), IoError);
}

}  // namespace
}  // namespace hauler
