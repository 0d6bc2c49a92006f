// SPDX-License-Identifier: GPL-2.0-or-later
#include "catalogue/local_picker.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/fixture.h"
#include "ui/windows.h"

namespace hauler {
namespace {

using testing::TempTree;
using testing::TestWorld;

// The selector changes the process's working directory; every test puts it
// back.
struct CwdGuard {
  std::filesystem::path saved = std::filesystem::current_path();
  ~CwdGuard() {
    std::error_code ec;
    std::filesystem::current_path(saved, ec);
  }
};

// The frame the FILE dialog draws; the selector writes inside it. Window
// row r is screen row 3 + r, window column c is screen column 20 + c.
std::string Pick(Context& ctx) {
  DrawBox(ctx.con, 20, 3, 60, 19, 0, 15, "");
  return PickLocalFile(ctx);
}

std::string Trim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The window row's text from column c1 to c2.
std::string Cells(const Screen& s, int row, int c1, int c2) {
  return s.Text(3 + row, 20 + c1, 20 + c2);
}

// What the page shows: the names of rows 5..15, the highlighted row (0 for
// none) and the thumb's row.
struct Page {
  std::vector<std::string> names;
  int lit = 0;
  int thumb = 0;
};

Page PageOf(const Screen& s) {
  Page p;
  for (int row = 5; row <= 15; ++row) {
    std::string name = Trim(Cells(s, row, 3, 16));
    if (name.empty()) break;
    p.names.push_back(name);
    if (s.At(20 + 3, 3 + row).attr == 0x4F) p.lit = row;
    if (s.At(20 + 1, 3 + row).ch == 0xDB) p.thumb = row;
  }
  return p;
}

// C:\DATA with three directories and `files` files F01.TXT...
struct DataDir : TestWorld {
  explicit DataDir(const std::string& keys, int files = 20) : TestWorld(keys) {
    for (const char* d : {"GAMMA", "ALPHA", "BETA"})
      tree.mkdir(std::string("DATA/") + d);
    for (int i = 1; i <= files; ++i) {
      std::string n = std::to_string(i);
      if (n.size() < 2) n = "0" + n;
      tree.write("DATA/F" + n + ".TXT", "x");
    }
    std::filesystem::current_path(tree.host("DATA"));
  }
  CwdGuard guard;
};

std::string Name(int i) {  // F01.TXT ...
  std::string n = std::to_string(i);
  return "F" + (n.size() < 2 ? "0" + n : n) + ".TXT";
}

TEST(PickLocalFileTest, ListsParentThenDirectoriesThenFilesWithHeader) {
  DataDir w("Esc");
  EXPECT_EQ(Pick(w.ctx), "");
  const Screen& s = w.con.screen;
  EXPECT_EQ(Trim(Cells(s, 1, 1, 39)), " Change Drive with ALT-Drive.");
  EXPECT_EQ(Trim(Cells(s, 2, 1, 39)), " Path: C:\\DATA");
  EXPECT_EQ(Trim(Cells(s, 3, 1, 39)), " 24 File(s)");
  EXPECT_EQ(s.At(21, 4).attr & 0x0F, 9);
  Page p = PageOf(s);
  std::vector<std::string> want = {"..", "ALPHA", "BETA", "GAMMA"};
  for (int i = 1; i <= 7; ++i) want.push_back(Name(i));
  EXPECT_EQ(p.names, want);
  EXPECT_EQ(p.lit, 5);
  EXPECT_EQ(p.thumb, 5);
  EXPECT_EQ(Cells(s, 6, 17, 21), "<DIR>");
  EXPECT_EQ(Cells(s, 9, 17, 21), "   A ");
  EXPECT_EQ(s.At(20 + 3, 3 + 6).attr, 0x03);  // an entry row, not lit
}

struct PagingCase {
  std::string keys;
  int files;  // plus ".." and three directories
  std::string top;
  std::string lit;
  int litRow;
  int thumb;
};

TEST(PickLocalFileTest, CursorKeysPageOneEntryAtATime) {
  const PagingCase cases[] = {
      // 24 entries: PgDn from 1 to 11 on page 1..11, then to 21 on 11..21.
      {"PgDn\nEsc", 20, "..", Name(7), 15, 9},
      {"PgDn\nPgDn\nEsc", 20, Name(7), Name(17), 15, 13},
      // 30 entries: End to 30 on the page 20..30, Home back to 1..11.
      {"End\nEsc", 26, Name(16), Name(26), 15, 15},
      {"End\nHome\nEsc", 26, "..", "..", 5, 5},
      {"End\nPgUp\nEsc", 26, Name(16), Name(16), 5, 11},
      {"Down\nDown\nUp\nEsc", 26, "..", "ALPHA", 6, 5},
      // The cursor stops at the ends.
      {"Up\nEsc", 26, "..", "..", 5, 5},
      {"End\nDown\nEsc", 26, Name(16), Name(26), 15, 15},
  };
  for (const auto& c : cases) {
    DataDir w(c.keys, c.files);
    EXPECT_EQ(Pick(w.ctx), "") << c.keys;
    Page p = PageOf(w.con.screen);
    ASSERT_EQ(p.names.size(), 11u) << c.keys;
    EXPECT_EQ(p.names.front(), c.top) << c.keys;
    EXPECT_EQ(p.lit, c.litRow) << c.keys;
    EXPECT_EQ(p.names[c.litRow - 5], c.lit) << c.keys;
    EXPECT_EQ(p.thumb, c.thumb) << c.keys;
  }
}

TEST(PickLocalFileTest, ShortListUsesOnlyItsRowsAndBar) {
  DataDir w("Esc", 0);  // "..", three directories
  Pick(w.ctx);
  const Screen& s = w.con.screen;
  EXPECT_EQ(PageOf(s).names.size(), 4u);
  for (int row = 5; row <= 8; ++row) {
    const Cell bar = s.At(21, 3 + row);
    EXPECT_TRUE(bar.ch == 0xB3 || bar.ch == 0xDB) << row;
    EXPECT_EQ(bar.attr & 0x70, 0x00);
  }
  EXPECT_EQ(s.At(21, 3 + 5).ch, 0xDB);
  EXPECT_EQ(s.At(21, 3 + 5).attr, 0x0F);
  EXPECT_EQ(s.At(21, 3 + 6).attr, 0x0E);
  EXPECT_EQ(s.At(21, 3 + 9).ch, ' ');
}

TEST(PickLocalFileTest, EnterChoosesAFileOrEntersADirectory) {
  {
    DataDir w("Down\nDown\nDown\nDown\nEnter");  // F01.TXT
    EXPECT_EQ(Pick(w.ctx), "C:\\DATA\\F01.TXT");
  }
  {
    // Into BETA, back up with "..", up again into the root, which has no
    // parent entry; then DATA's first file from the root.
    DataDir w("Down\nDown\nEnter\nEnter\nEnter\nEsc");
    w.tree.write("DATA/BETA/IN.TXT", "x");
    EXPECT_EQ(Pick(w.ctx), "");
    EXPECT_EQ(w.fs.CurrentDir(), "C:\\");
    const Screen& s = w.con.screen;
    EXPECT_EQ(Trim(Cells(s, 2, 1, 39)), " Path: C:\\");
    Page p = PageOf(s);
    EXPECT_EQ(p.names,
              (std::vector<std::string>{"DATA", "HAULER", "KX", "REM"}));
  }
  {
    DataDir w("Down\nDown\nEnter\nDown\nEnter");
    w.tree.write("DATA/BETA/IN.TXT", "x");
    EXPECT_EQ(Pick(w.ctx), "C:\\DATA\\BETA\\IN.TXT");
    EXPECT_EQ(w.fs.CurrentDir(), "C:\\DATA\\BETA");
  }
}

TEST(PickLocalFileTest, EscEndsAtOnceAndChangesNoDirectory) {
  DataDir w("Esc\nEnter");
  EXPECT_EQ(Pick(w.ctx), "");
  EXPECT_EQ(w.fs.CurrentDir(), "C:\\DATA");
}

TEST(PickLocalFileTest, MarksShowTheAttributes) {
  DataDir w("Esc", 0);
  w.tree.write("DATA/.RO", "x");
  chmod(w.tree.host("DATA/.RO").c_str(), 0444);
  Pick(w.ctx);
  const Screen& s = w.con.screen;
  // "..", ALPHA, BETA, GAMMA, .RO
  EXPECT_EQ(Trim(Cells(s, 9, 3, 16)), ".RO");
  EXPECT_EQ(Cells(s, 9, 17, 21), "RH A ");
  EXPECT_EQ(Cells(s, 5, 17, 21), "<DIR>");
}

// A file system whose search reports the attributes given, as a DOS disk
// can (a file with no bit set, a volume label).
class FixedSearchFs : public DosFs {
 public:
  using DosFs::DosFs;
  std::vector<DirEntry> entries;
  std::vector<DirEntry> Search(std::string_view, std::uint8_t) const override {
    return entries;
  }
};

TEST(PickLocalFileTest, EntriesWithoutAttributesAreNotListed) {
  TempTree tree;
  tree.mkdir("D");
  CwdGuard guard;
  std::filesystem::current_path(tree.host("D"));
  FixedSearchFs fs({{'C', tree.root().string()}});
  fs.entries = {{".", 0, kAttrDirectory},
                {"LABEL", 0, kAttrVolume},
                {"LABEL2", 0, kAttrVolume | kAttrArchive},
                {"PLAIN.TXT", 0, 0},
                {"ZED.TXT", 0, kAttrArchive},
                {"SYS.BIN", 0, kAttrSystem | kAttrHidden},
                {"SUB", 0, kAttrDirectory | kAttrArchive}};
  FixedClock clock({2026, 3, 5}, 10);
  Process proc;
  Console con(std::make_unique<HeadlessBackend>(ParseKeyScript("Esc")));
  Context ctx(con, fs, clock, proc);
  Pick(ctx);
  // No ".." from the search in a directory that is not a root: one is
  // added at the end.
  EXPECT_EQ(PageOf(con.screen).names,
            (std::vector<std::string>{"SUB", "SYS.BIN", "ZED.TXT", ".."}));
  EXPECT_EQ(Cells(con.screen, 5, 17, 21), "<DIR>");
  EXPECT_EQ(Cells(con.screen, 6, 17, 21), " HS  ");
  EXPECT_EQ(Trim(Cells(con.screen, 3, 1, 39)), " 4 File(s)");
}

TEST(PickLocalFileTest, RootListsNoParentEvenWhenTheSearchGivesOne) {
  TempTree tree;
  CwdGuard guard;
  std::filesystem::current_path(tree.root());
  FixedSearchFs fs({{'C', tree.root().string()}});
  fs.entries = {{"..", 0, kAttrDirectory}, {"A.TXT", 0, kAttrArchive}};
  FixedClock clock({2026, 3, 5}, 10);
  Process proc;
  Console con(std::make_unique<HeadlessBackend>(ParseKeyScript("Esc")));
  Context ctx(con, fs, clock, proc);
  Pick(ctx);
  EXPECT_EQ(PageOf(con.screen).names, (std::vector<std::string>{"A.TXT"}));
}

TEST(PickLocalFileTest, AltLetterListsThatDrive) {
  TempTree d;
  d.write("X.TXT", "x");
  d.mkdir("SUB");
  DataDir w("Alt-Q\nEnter\nAlt-D\nDown\nEnter");
  DosFs fs({{'C', w.tree.root().string()}, {'D', d.root().string()}});
  Context ctx(w.con, fs, w.clock, w.proc);
  // Alt-Q: no such drive, no entries, Enter does nothing. Alt-D: its root,
  // SUB then X.TXT, no parent entry.
  EXPECT_EQ(Pick(ctx), "D:\\X.TXT");
  EXPECT_EQ(fs.CurrentDir(), "C:\\DATA");
}

TEST(PickLocalFileTest, OffTheDrivesItStartsInTheGivenDirectoryOrOnC) {
  // The working directory lies on no mapped drive: the selector starts in
  // the directory given when that exists on a drive, else at C:\.
  struct Case {
    std::string startDir, path;
  };
  for (const Case& k :
       {Case{"C:\\DATA\\BETA", " Path: C:\\DATA\\BETA"},
        Case{"C:\\NOWHERE", " Path: C:\\"}, Case{"", " Path: C:\\"}}) {
    DataDir w("Esc");
    TempTree outside;
    std::filesystem::current_path(outside.root());
    DrawBox(w.ctx.con, 20, 3, 60, 19, 0, 15, "");
    PickLocalFile(w.ctx, k.startDir);
    EXPECT_EQ(Trim(Cells(w.con.screen, 2, 1, 39)), k.path) << k.startDir;
  }
  // A host path is no place for the terminal either.
  DataDir w("Esc");
  TempTree outside;
  std::filesystem::current_path(outside.root());
  PickLocalFile(w.ctx, outside.root().string());
  EXPECT_EQ(w.fs.CurrentDir(), "C:\\");
}

TEST(PickLocalFileTest, UnknownDriveShowsAnEmptyList) {
  DataDir w("Alt-Q\nEsc");
  Pick(w.ctx);
  const Screen& s = w.con.screen;
  EXPECT_EQ(Trim(Cells(s, 2, 1, 39)), " Path: Q:\\");
  EXPECT_EQ(Trim(Cells(s, 3, 1, 39)), " 0 File(s)");
  EXPECT_TRUE(PageOf(s).names.empty());
  // No track, but the thumb on the cursor's row 5.
  EXPECT_EQ(s.At(21, 8).ch, 0xDB);
  EXPECT_EQ(s.At(21, 8).attr, 0x0F);
  EXPECT_EQ(s.At(21, 9).ch, ' ');
}

}  // namespace
}  // namespace hauler
