// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/dosfs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/piece_reader.h"
#include "platform/process.h"
#include "support/fixture.h"

namespace hauler {
namespace {

using hauler::testing::Names;
using hauler::testing::TempTree;
namespace fs = std::filesystem;

// A tree mapped as drive C:, the working directory put back afterwards.
class DosFsTest : public ::testing::Test {
 protected:
  // Members are initialised in the order they are declared below, so tree already has its root
  // when dos is built from it.
  DosFsTest() : dos({{'C', tree.root().string()}}) {}
  // This body runs before the members are destroyed, so the process has left the tree by the time
  // tree itself goes.
  ~DosFsTest() override { fs::current_path(startDir); }
  // The 0 for an operation that did not throw makes every comparison with a DOS error number fail
  // when the operation wrongly succeeds. Exceptions other than IoError pass through and fail the
  // test on their own.
  int CodeOf(const std::function<void()>& op) {
    try {
      op();
    } catch (const IoError& e) {
      return e.code();
    }
    return 0;
  }
  // The error of a failed operation: its DOS number and the path it names.
  std::pair<int, std::string> ErrorOf(const std::function<void()>& op) {
    try {
      op();
    } catch (const IoError& e) {
      return {e.code(), e.path()};
    }
    return {0, ""};
  }
  // The working directory belongs to the whole process. It is taken here, before a test body can
  // call ChangeDir, so that a change does not leak into the next test.
  fs::path startDir = fs::current_path();
  TempTree tree;
  DosFs dos;
};

// The host path comes back in the spelling found on disk, not the one asked for: KX gives kx, and
// nocall.kxd gives NOCALL.KXD. Forward slashes and a lower-case drive letter are accepted as well.
TEST_F(DosFsTest, EveryComponentIsFoundInAnyCase) {
  tree.writeLines("kx/NOCALL.KXD", {"line"});
  EXPECT_EQ(dos.ToHost("C:\\KX\\nocall.kxd"), tree.host("kx/NOCALL.KXD"));
  EXPECT_EQ(dos.ToHost("c:/Kx/NoCall.Kxd"), tree.host("kx/NOCALL.KXD"));
  EXPECT_EQ(dos.ReadLines("C:\\KX\\nocall.kxd"),
            std::vector<std::string>{"line"});
  // Names that do not exist yet keep the case given, from the first
  // missing component on.
  EXPECT_EQ(dos.ToHost("C:\\KX\\New\\FILE.TXT"), tree.host("kx/New/FILE.TXT"));
  EXPECT_EQ(dos.ToHost("C:\\"), tree.root().string());
  // An unmapped drive and an empty path have no host path; ToHost reports that as nullopt and does
  // not throw.
  EXPECT_EQ(dos.ToHost("Q:\\KX"), std::nullopt);
  EXPECT_EQ(dos.ToHost(""), std::nullopt);
}

// The two files differ only in case, so this needs a host file system that tells the cases apart;
// elsewhere the second write would land in the first file.
TEST_F(DosFsTest, ExactMatchComesFirst) {
  tree.write("a.txt", "lower");
  tree.write("A.TXT", "upper");
  EXPECT_EQ(dos.ToHost("C:\\a.txt"), tree.host("a.txt"));
  EXPECT_EQ(dos.ToHost("C:\\A.TXT"), tree.host("A.TXT"));
  // Neither exact: the same one every time.
  EXPECT_EQ(dos.ToHost("C:\\A.txt"), tree.host("A.TXT"));
}

// In the second path "." is dropped and ".." takes KX off again before KX is looked up anew. In
// the first, both ".." are met at the root and have nothing left to remove, so the path cannot
// climb out of the drive's tree.
TEST_F(DosFsTest, DotDotStopsAtTheDriveRoot) {
  tree.mkdir("KX");
  EXPECT_EQ(dos.ToHost("C:\\..\\..\\KX"), tree.host("KX"));
  EXPECT_EQ(dos.ToHost("C:\\KX\\.\\..\\KX"), tree.host("KX"));
}

TEST_F(DosFsTest, ToDosUnderAMappedDrive) {
  tree.mkdir("HAULER");
  tree.mkdir("other");
  // D: lies inside the tree of C:, so a path under "other" fits both drives and the choice between
  // them is put to the test.
  DosFs two({{'C', tree.root().string()}, {'D', tree.host("other")}});
  EXPECT_EQ(two.ToDos(tree.host("HAULER/HAULER.EXE")),
            "C:\\HAULER\\HAULER.EXE");
  EXPECT_EQ(two.ToDos(tree.root().string()), "C:\\");
  // Nested drive roots: the deeper one names the path.
  EXPECT_EQ(two.ToDos(tree.host("other/X.TXT")), "D:\\X.TXT");
  // A prefix of a name is no parent directory.
  EXPECT_EQ(two.ToDos(tree.root().string() + "X/Y"),
            tree.root().string() + "X/Y");
  // A path under no drive comes back unchanged, still in host form.
  EXPECT_EQ(two.ToDos("/nowhere/at/all"), "/nowhere/at/all");
}

TEST_F(DosFsTest, ADriveMappedToTheHostRoot) {
  // X: at "/" reaches every host path, in any case below the part given;
  // a path in C:'s tree is still named by C:, the deeper root.
  tree.writeLines("kx/NOCALL.KXD", {"line"});
  DosFs two({{'C', tree.root().string()}, {'X', "/"}});
  // The absolute root keeps its leading separator, now a backslash, so a tree at /tmp/t would be
  // asked for as X:\tmp\t\KX\nocall.kxd.
  std::string root = tree.root().string();
  std::replace(root.begin(), root.end(), '/', '\\');
  const std::string viaX = "X:" + root + "\\KX\\nocall.kxd";
  EXPECT_EQ(two.ToHost(viaX), tree.host("kx/NOCALL.KXD"));
  EXPECT_EQ(two.ReadLines(viaX), std::vector<std::string>{"line"});
  EXPECT_EQ(two.ToHost("X:\\"), "/");
  EXPECT_TRUE(DirExists(two, "X:\\"));
  EXPECT_EQ(two.ToDos(tree.host("kx/NOCALL.KXD")), "C:\\kx\\NOCALL.KXD");
  // Any other host path lies on X:, split into its components.
  EXPECT_EQ(two.ToDos("/usr/bin/hauler"), "X:\\usr\\bin\\hauler");
  EXPECT_EQ(two.ToDos("/"), "X:\\");
}

// The path asked about does not start with the text of the drive's root, since one goes through
// "real" and the other through "link". A plain prefix comparison would find no drive here.
TEST_F(DosFsTest, ToDosThroughASymlinkedDriveRoot) {
  // The kernel reports the executable by its real path; the drive may be
  // mapped through a link.
  tree.mkdir("real/HAULER");
  fs::create_directory_symlink(tree.host("real"), tree.host("link"));
  DosFs linked({{'C', tree.host("link")}});
  // realpath with a caller's buffer requires room for PATH_MAX bytes.
  char real[PATH_MAX];
  ASSERT_NE(realpath(tree.host("real").c_str(), real), nullptr);
  EXPECT_EQ(linked.ToDos(std::string(real) + "/HAULER/HAULER.EXE"),
            "C:\\HAULER\\HAULER.EXE");
}

TEST_F(DosFsTest, OwnPathOfTheRunningProgram) {
  char exe[PATH_MAX];
  // readlink puts no terminating NUL behind the path, so the string below is built from the
  // returned length n.
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  ASSERT_GT(n, 0);
  fs::path self(std::string(exe, std::size_t(n)));
  DosFs mapped({{'E', self.parent_path().string()}});
  // argv holds pointers to writable char, which string literals cannot supply, hence the arrays.
  // The null at the end follows the convention for main.
  char arg0[] = "prog", arg1[] = "C";
  char* argv[] = {arg0, arg1, nullptr};
  // The value holds an "=" itself, so a split of the entry at the last "=" would give the wrong
  // name and value.
  setenv("HAULER_TEST_VAR", "a=b", 1);
  Process p = Process::FromMain(2, argv, mapped);
  // The variable is gone before GetEnv is asked for it below, so the Process has to answer from
  // what it took over in FromMain.
  unsetenv("HAULER_TEST_VAR");
  EXPECT_EQ(p.ownPath, "E:\\" + self.filename().string());
  // ArgCount leaves out the program name: an argc of 2 counts as 1. Arg(0) is still the name, and
  // an index past the end gives an empty string.
  EXPECT_EQ(p.ArgCount(), 1u);
  EXPECT_EQ(p.Arg(0), "prog");
  EXPECT_EQ(p.Arg(1), "C");
  EXPECT_EQ(p.Arg(2), "");
  EXPECT_EQ(p.GetEnv("HAULER_TEST_VAR"), "a=b");
  EXPECT_EQ(p.GetEnv("HAULER_NO_SUCH_VAR"), "");
  // Off the drives: the host path.
  EXPECT_EQ(Process::FromMain(2, argv, DosFs()).ownPath, self.string());
}

TEST(DosFsEnvironment, DrivesFromEnvironment) {
  setenv("HAULER_DRIVE_C", "/tmp/c", 1);
  setenv("HAULER_DRIVE_Q", "/tmp/q/", 1);
  // A variable that is set but empty maps no drive, which is why two drives are expected from
  // three variables.
  setenv("HAULER_DRIVE_R", "", 1);
  auto drives = DosFs::DrivesFromEnvironment();
  unsetenv("HAULER_DRIVE_C");
  unsetenv("HAULER_DRIVE_Q");
  unsetenv("HAULER_DRIVE_R");
  EXPECT_EQ(drives.size(), 2u);
  EXPECT_EQ(drives['C'], "/tmp/c");
  DosFs dos(drives);
  std::vector<char> letters;
  for (const auto& [letter, dir] : dos.drives()) letters.push_back(letter);
  EXPECT_EQ(letters, (std::vector<char>{'C', 'Q'}));
  // The trailing slash given for Q: is gone once DosFs has taken the map.
  EXPECT_EQ(dos.drives().at('Q'), "/tmp/q");
}

// Names are ordered without regard to case. The listing with directories shows it: "Sub" comes
// after "c.TXT", while plain byte order would put the capital S ahead of "b.txt".
TEST_F(DosFsTest, SearchOrderAndDots) {
  tree.write("b.txt", "12345");
  tree.write("A.TXT", "1");
  tree.write("c.TXT", "");
  tree.write("Sub/zeta.kxm", "");
  tree.write("Sub/Alpha.KXM", "");
  tree.write("Sub/mid.kxm", "");
  tree.write("Sub/other.dat", "");
  EXPECT_EQ(Names(dos.Search("C:\\*.*", kAttrArchive)),
            (std::vector<std::string>{"A.TXT", "b.txt", "c.TXT"}));
  auto files = dos.Search("C:\\*.TXT", kAttrArchive);
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[1].size, 5);
  EXPECT_EQ(files[1].attr, kAttrArchive);
  // A root holds no "." or "..".
  EXPECT_EQ(Names(dos.Search("C:\\*.*", kAttrDirectory)),
            (std::vector<std::string>{"A.TXT", "b.txt", "c.TXT", "Sub"}));
  EXPECT_EQ(Names(dos.Search("c:\\sub\\*.*", kAttrAny)),
            (std::vector<std::string>{".", "..", "Alpha.KXM", "mid.kxm",
                                      "other.dat", "zeta.kxm"}));
  EXPECT_EQ(Names(dos.Search("c:\\sub\\*.kxm", kAttrAny)),
            (std::vector<std::string>{"Alpha.KXM", "mid.kxm", "zeta.kxm"}));
  // Without the directory bit "." and ".." drop out, so the first entry is an ordinary file.
  EXPECT_EQ(Names(dos.Search("c:\\sub\\*.*", kAttrArchive)).front(),
            "Alpha.KXM");
  // With every attribute asked for, entry 0 is ".", which carries the directory attribute.
  EXPECT_EQ(dos.Search("C:\\Sub\\*.*", kAttrAny)[0].attr, kAttrDirectory);
}

// The mask adds to the ordinary files and does not filter them: plain and read-only files come
// back even for 0. Hidden entries and directories each need their own bit, and .hdir, being both,
// needs both. On the host a leading dot stands for hidden and a missing write permission for
// read-only.
TEST_F(DosFsTest, SearchMaskAndAttributes) {
  tree.write("plain.txt", "x");
  tree.write(".hidden", "x");
  tree.mkdir("dir");
  tree.mkdir(".hdir");
  tree.write("ro.txt", "x");
  ::chmod(tree.host("ro.txt").c_str(), 0444);
  struct Case {
    std::uint8_t mask;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {0, {"plain.txt", "ro.txt"}},
      {kAttrArchive, {"plain.txt", "ro.txt"}},
      {kAttrReadOnly, {"plain.txt", "ro.txt"}},
      {kAttrHidden, {".hidden", "plain.txt", "ro.txt"}},
      {kAttrSystem | kAttrVolume, {"plain.txt", "ro.txt"}},
      {kAttrDirectory, {"dir", "plain.txt", "ro.txt"}},
      {kAttrDirectory | kAttrHidden,
       {".hdir", ".hidden", "dir", "plain.txt", "ro.txt"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Names(dos.Search("C:\\*.*", c.mask)), c.names)
        << "mask " << int(c.mask);
  EXPECT_EQ(dos.Attributes("C:\\RO.TXT"), kAttrArchive | kAttrReadOnly);
  EXPECT_EQ(dos.Attributes("C:\\Plain.Txt"), kAttrArchive);
  EXPECT_EQ(dos.Attributes("C:\\DIR"), kAttrDirectory);
  EXPECT_EQ(dos.Attributes("C:\\.HDIR"), kAttrDirectory | kAttrHidden);
  EXPECT_EQ(dos.Attributes("C:\\.hidden"), kAttrArchive | kAttrHidden);
  EXPECT_EQ(dos.Attributes("C:\\missing"), std::nullopt);
  EXPECT_TRUE(dos.FileExists("C:\\PLAIN.TXT"));
  EXPECT_TRUE(dos.FileExists("C:\\ro.txt"));
  EXPECT_FALSE(dos.FileExists("C:\\dir"));
  // A hidden file counts as absent for FileExists although Attributes finds it; callers must not
  // take false to mean that the name is free.
  EXPECT_FALSE(dos.FileExists("C:\\.hidden"));
  EXPECT_FALSE(dos.FileExists("C:\\missing"));
}

TEST_F(DosFsTest, SearchesThatFindNothing) {
  tree.write("KX/A.TXT", "");
  EXPECT_TRUE(dos.Search("C:\\NOPE\\*.*", kAttrAny).empty());
  // A path that ends in a backslash leaves an empty pattern, which matches no name.
  EXPECT_TRUE(dos.Search("C:\\KX\\", kAttrAny).empty());
  EXPECT_TRUE(dos.Search("C:\\KX\\*.KXM", kAttrAny).empty());
  EXPECT_TRUE(dos.Search("Q:\\*.*", kAttrAny).empty());
  // A file standing where a directory is needed gives an empty result, not an error, just like a
  // missing directory or drive.
  EXPECT_TRUE(dos.Search("C:\\KX\\A.TXT\\*.*", kAttrAny).empty());
  EXPECT_EQ(dos.FindFirst("C:\\KX\\*.KXM", kAttrAny), std::nullopt);
  EXPECT_EQ(dos.FindFirst("C:\\KX\\a.*", kAttrAny)->name, "A.TXT");
}

TEST_F(DosFsTest, SeveralSearchesAtOnceAndNothingCached) {
  tree.write("KX/A.KXM", "");
  tree.write("KX/B.KXM", "");
  tree.write("UP/A/ONE.TXT", "");
  tree.write("UP/B/TWO.TXT", "");
  tree.write("UP/B/THREE.TXT", "");
  std::vector<std::string> seen;
  // The inner Search runs while this result is still being walked, so the two may share no search
  // state. With shared state the outer loop would lose B.KXM after the first inner listing.
  for (const auto& profile : dos.Search("C:\\KX\\*.KXM", kAttrArchive)) {
    std::string call = profile.name.substr(0, 1);
    for (const auto& f : dos.Search("C:\\UP\\" + call + "\\*.*", 0))
      seen.push_back(call + "/" + f.name);
    // The outer listing goes on where it was.
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"A/ONE.TXT", "B/THREE.TXT",
                                            "B/TWO.TXT"}));
  // The same pattern was listed before this file existed; a remembered listing would still count
  // two.
  tree.write("KX/C.KXM", "");
  EXPECT_EQ(dos.Search("C:\\KX\\*.KXM", kAttrArchive).size(), 3u);
}

TEST(MatchDosPattern, Table) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  // "*.*" matches names without a dot too, such as README, yet in "*.KXM" the dot is required, so
  // KXM alone fails. "?" takes any one character, a dot included. Brackets are plain characters
  // here, not a set as in a shell pattern.
  const Case cases[] = {
      {"*.*", "NOCALL.KXM", true},
      {"*.*", "README", true},
      {"*.*", ".", true},
      {"*.*", "..", true},
      {"*.KXM", "nocall.kxm", true},
      {"*.KXM", "NOCALL.KXD", false},
      {"*.KXM", "KXM", false},
      {"NOCALL.KXM", "nocall.KXM", true},
      {"NOCALL.KXM", "NOCALL.KXM2", false},
      {"?.TXT", "A.TXT", true},
      {"?.TXT", "AB.TXT", false},
      {"A*B", "AB", true},
      {"A*B", "AXXB", true},
      {"A*B", "AXXBC", false},
      {"*", "ANY.THING", true},
      {"*X*", "abxcd", true},
      {"", "", true},
      {"", "A", false},
      {"A?C", "A.C", true},
      {"[A]", "[a]", true},
      // Every letter a..z in either case, z too.
      {"QUIZ.ZIP", "quiz.zip", true},
      {"*.zip", "QUIZ.ZIP", true},
      // A trailing "*" also matches nothing.
      {"ABC*", "ABC", true},
      {"abc*", "ABC", true},
      {"A*C*", "AC", true},
      {"ABC*", "AB", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MatchDosPattern(c.pattern, c.name), c.match)
        << c.pattern << " / " << c.name;
}

TEST_F(DosFsTest, ReadLinesOfDosText) {
  struct Case {
    std::string bytes;
    std::size_t limit;
    std::vector<std::string> lines;
  };
  // CR, LF and CR LF each end a line, so "a\r\r\nb" has an empty line between the lone CR and the
  // CR LF. Ctrl-Z ends the text wherever it stands, but what precedes it on its line still counts.
  // Characters past the limit are dropped up to the line end and do not start another line:
  // "abcdef" at 3 gives only "abc". The literal after \x1A is split because the "a" would
  // otherwise be read as a further hex digit.
  const Case cases[] = {
      {"a\r\nb\r\n", 255, {"a", "b"}},
      {"a\nb", 255, {"a", "b"}},
      {"a\rb\r", 255, {"a", "b"}},
      {"a\r\r\nb", 255, {"a", "", "b"}},
      {"\r\n\r\n", 255, {"", ""}},
      {"a\r\nb\x1A\r\nc\r\n", 255, {"a", "b"}},
      {"\x1A"
       "a\r\n",
       255,
       {}},
      {"", 255, {}},
      {"abcdef\r\nxy\r\n", 3, {"abc", "xy"}},
      {"abcdef", 3, {"abc"}},
      {"abc\r\n", 3, {"abc"}},
      {std::string(300, 'x') + "\r\ny", 255, {std::string(255, 'x'), "y"}},
      {"\x84\xFF\x01\r\n", 255, {"\x84\xFF\x01"}},
  };
  for (const auto& c : cases) {
    tree.write("T.TXT", c.bytes);
    EXPECT_EQ(dos.ReadLines("C:\\t.txt", c.limit), c.lines) << c.bytes;
  }
}

// The DOS numbers keep apart what is missing: 2 for the file itself, 3 for a directory or drive on
// the way to it, and 5 when access is denied, as for a directory read as a file.
TEST_F(DosFsTest, ReadErrorsCarryDosNumbers) {
  tree.mkdir("KX");
  EXPECT_EQ(CodeOf([&] { dos.ReadLines("C:\\KX\\MISSING.TXT"); }), 2);
  EXPECT_EQ(CodeOf([&] { dos.ReadLines("C:\\NODIR\\X.TXT"); }), 3);
  EXPECT_EQ(CodeOf([&] { dos.ReadLines("C:\\KX"); }), 5);
  EXPECT_EQ(CodeOf([&] { dos.ReadLines("Q:\\X.TXT"); }), 3);
  try {
    dos.ReadLines("C:\\KX\\MISSING.TXT");
  } catch (const IoError& e) {
    EXPECT_EQ(e.path(), "C:\\KX\\MISSING.TXT");
  }
  // The length is given because the NUL inside would otherwise end the string after "a". ReadBytes
  // returns all five bytes; the Ctrl-Z that stops ReadLines has no meaning for it.
  tree.write("HELP.BIN", std::string("a\0\x1A\r\n", 5));
  EXPECT_EQ(dos.ReadBytes("C:\\help.bin"), std::string("a\0\x1A\r\n", 5));
  EXPECT_EQ(dos.ReadBytes("C:\\none.bin"), std::nullopt);
  EXPECT_EQ(dos.ReadBytes("C:\\KX"), std::nullopt);
}

TEST_F(DosFsTest, APieceReaderReadsWhatReadBytesReads) {
  tree.mkdir("KX");
  std::string bytes;
  // Since 7 is odd, i * 7 runs through all 256 byte values, NUL and Ctrl-Z among them. The file
  // has 5000 * 3 = 15000 bytes, so the pieces below range from one byte to far more than the whole
  // file.
  for (int i = 0; i < 5000; ++i) bytes += char(i * 7) + std::string("\r\n");
  tree.write("BIG.BIN", bytes);
  tree.write("EMPTY.BIN", "");
  for (const char* path : {"C:\\big.bin", "C:\\EMPTY.BIN"}) {
    const std::string whole = *dos.ReadBytes(path);
    for (std::size_t piece : {std::size_t(1), std::size_t(7), std::size_t(4096),
                              std::size_t(1) << 20}) {
      PieceReader in(dos, path);
      ASSERT_TRUE(in.is_open()) << path;
      EXPECT_EQ(in.size(), whole.size());
      std::string got(piece, '\0'), all;
      // Read returns how many bytes it delivered, and 0 ends the loop. Only those n bytes are
      // appended, because the rest of the buffer may hold an earlier piece.
      for (std::size_t n; (n = in.Read(got.data(), piece)) > 0;)
        all.append(got, 0, n);
      EXPECT_EQ(all, whole) << path << " " << piece;
    }
    std::string rest = "before";
    // ReadRest appends to the string and keeps what was already in it.
    PieceReader(dos, path).ReadRest(rest);
    EXPECT_EQ(rest, "before" + whole) << path;
  }
  // No ordinary file: nothing to read, as ReadBytes has nothing.
  for (const char* path : {"C:\\NONE.BIN", "C:\\KX", "C:\\NODIR\\X.BIN"})
    EXPECT_FALSE(PieceReader(dos, path).is_open()) << path;
  // Opening a pipe for reading normally blocks until a writer comes, so the reader has to turn it
  // down without waiting for one.
  ASSERT_EQ(::mkfifo(tree.host("PIPE.BIN").c_str(), 0644), 0);
  EXPECT_FALSE(PieceReader(dos, "C:\\PIPE.BIN").is_open());
}

TEST_F(DosFsTest, WritingCreateAppendAndErrors) {
  {
    TextWriter w = dos.Create("C:\\OUT.TXT");
    w.WriteLine("one");
    // Write adds no line end, so this "t" and the following "wo" form one line.
    w.Write("t");
    w.WriteLine("wo");
    w.WriteLine();
    w.Close();
    EXPECT_FALSE(w.is_open());
  }
  EXPECT_EQ(tree.read("OUT.TXT"), "one\r\ntwo\r\n\r\n");
  {
    TextWriter w = dos.Append("C:\\out.txt");  // the existing file
    w.WriteLine("three");
    w.Close();
  }
  EXPECT_EQ(tree.read("OUT.TXT"), "one\r\ntwo\r\n\r\nthree\r\n");
  // Append found OUT.TXT in its other spelling and made no second file beside it.
  EXPECT_FALSE(tree.exists("out.txt"));
  {
    TextWriter w = dos.Create("C:\\Out.Txt");  // truncates
    w.Close();
  }
  EXPECT_EQ(tree.read("OUT.TXT"), "");
  {
    // Append makes the file when there is none.
    TextWriter w = dos.Append("C:\\NEW.TXT");
    // No Close here: the text must reach the file when the writer goes out of scope.
    w.WriteLine("x");
  }  // the destructor closes
  EXPECT_EQ(tree.read("NEW.TXT"), "x\r\n");

  tree.mkdir("DIR");
  tree.write("RO.TXT", "keep");
  ::chmod(tree.host("RO.TXT").c_str(), 0444);
  EXPECT_EQ(CodeOf([&] { dos.Create("C:\\NODIR\\X.TXT"); }), 3);
  EXPECT_EQ(CodeOf([&] { dos.Append("C:\\NODIR\\X.TXT"); }), 3);
  EXPECT_EQ(CodeOf([&] { dos.Create("C:\\DIR"); }), 5);
  EXPECT_EQ(CodeOf([&] { dos.Append("C:\\DIR"); }), 5);
  EXPECT_EQ(CodeOf([&] { dos.Create("C:\\ro.txt"); }), 5);
  EXPECT_EQ(CodeOf([&] { dos.Create("Q:\\X.TXT"); }), 3);
  // Create truncates, so its refusal of a read-only file has to come before the contents are
  // touched.
  EXPECT_EQ(tree.read("RO.TXT"), "keep");
}

TEST_F(DosFsTest, AppendStartsOnALineOfItsOwn) {
  // A trailing Ctrl-Z is written over; a last line without its line end
  // (edited by hand) is ended first, so no record is glued onto it.
  const struct {
    std::string before, after;
  } cases[] = {
      {"A 1\r\n\x1A", "A 1\r\nB 2\r\n"},
      {"A 1", "A 1\r\nB 2\r\n"},
      {"A 1\x1A", "A 1\r\nB 2\r\n"},
      {"A 1\n", "A 1\nB 2\r\n"},
      {"A 1\r", "A 1\rB 2\r\n"},
      {"", "B 2\r\n"},
      // A file that is only Ctrl-Z; a Ctrl-Z at the first of the last 128
      // bytes.
      {"\x1A", "B 2\r\n"},
      {std::string(72, 'a') + "\x1A" + std::string(127, 'z'),
       std::string(72, 'a') + "\r\nB 2\r\n"},
  };
  // In the last case 72 + 1 + 127 = 200 bytes, so the last 128 start at index 72, exactly on the
  // Ctrl-Z. It and the 127 bytes behind it are cut off; the 72 letters left have no line end and
  // get a CR LF before the new record. A lone CR or LF already counts as a line end, so nothing is
  // added after those.
  for (const auto& c : cases) {
    tree.write("Q.EFC", c.before);
    {
      TextWriter w = dos.Append("C:\\Q.EFC");
      w.WriteLine("B 2");
      w.Close();
    }
    EXPECT_EQ(tree.read("Q.EFC"), c.after) << c.before;
  }
}

// On a POSIX host a rename needs write permission on the directory, not on the file it replaces,
// so the host alone would let this through. DosFs has to refuse it to keep the DOS rule.
TEST_F(DosFsTest, RenameDoesNotReplaceAReadOnlyFile) {
  tree.write("AT.KX", "keep\r\n");
  tree.write("AT.$$$", "new\r\n");
  ::chmod(tree.host("AT.KX").c_str(), 0444);
  EXPECT_EQ(CodeOf([&] { dos.Rename("C:\\AT.$$$", "C:\\AT.KX"); }), 5);
  EXPECT_EQ(tree.read("AT.KX"), "keep\r\n");
  ::chmod(tree.host("AT.KX").c_str(), 0644);
  // With write permission back, the same rename goes through, so the refusal came from the
  // attribute alone.
  dos.Rename("C:\\AT.$$$", "C:\\AT.KX");
  EXPECT_EQ(tree.read("AT.KX"), "new\r\n");
}

TEST(TextWriterErrors, FullDiskAndClosedWriter) {
  // On Linux every write to /dev/full fails with "no space left", which gives a full disk without
  // filling one.
  DosFs dev({{'Z', "/dev"}});
  TextWriter w = dev.Append("Z:\\full");
  w.WriteLine("lost");
  try {
    // The line above was accepted without an error, and the loss shows only here. A caller that
    // must know its text was stored has to call Close itself and not leave it to the destructor.
    w.Close();
    FAIL() << "a full disk must fail";
  } catch (const IoError& e) {
    EXPECT_EQ(e.code(), kDosWriteError);
    EXPECT_EQ(e.path(), "Z:\\full");
  }
  // A failed Close still leaves the writer closed, and writing to it afterwards throws instead of
  // losing the text silently.
  EXPECT_FALSE(w.is_open());
  EXPECT_THROW(w.WriteLine("after"), IoError);
}

TEST_F(DosFsTest, DeleteAndRename) {
  tree.write("KX/A.TXT", "a");
  tree.write("KX/at.kx", "old");
  tree.write("KX/AT.$$$", "new");
  dos.Delete("C:\\KX\\a.txt");
  EXPECT_FALSE(tree.exists("KX/A.TXT"));
  EXPECT_EQ(CodeOf([&] { dos.Delete("C:\\KX\\A.TXT"); }), 2);
  EXPECT_EQ(CodeOf([&] { dos.Delete("C:\\NODIR\\A.TXT"); }), 3);
  EXPECT_EQ(CodeOf([&] { dos.Delete("C:\\KX"); }), 5);
  // Over an existing file of another case: that file is replaced, no
  // second one appears.
  dos.Rename("C:\\KX\\AT.$$$", "C:\\KX\\AT.KX");
  // The replaced file keeps its old spelling at.kx and has the new contents.
  EXPECT_EQ(tree.read("KX/at.kx"), "new");
  EXPECT_FALSE(tree.exists("KX/AT.KX"));
  EXPECT_FALSE(tree.exists("KX/AT.$$$"));
  EXPECT_EQ(CodeOf([&] { dos.Rename("C:\\KX\\NONE", "C:\\KX\\X"); }), 2);
  tree.mkdir("KX/SUB");
  tree.write("KX/F", "");
  // A file cannot be renamed over a directory.
  EXPECT_EQ(CodeOf([&] { dos.Rename("C:\\KX\\F", "C:\\KX\\SUB"); }), 5);
}

TEST_F(DosFsTest, AMissingSourceAndAFailedRenameEachRaiseTheirOwn) {
  tree.write("KX/F.TXT", "f");
  // The source is missing: its own error, naming the source.
  EXPECT_EQ(ErrorOf([&] { dos.Rename("C:\\KX\\NONE", "C:\\KX\\X"); }),
            std::make_pair(int(kDosFileNotFound), std::string("C:\\KX\\NONE")));
  // The rename itself fails (no such target directory): the target's
  // error, and the source stays.
  EXPECT_EQ(ErrorOf([&] { dos.Rename("C:\\KX\\F.TXT", "C:\\NODIR\\X"); }),
            std::make_pair(int(kDosPathNotFound), std::string("C:\\NODIR\\X")));
  // A failed rename must not cost the source, which may be the only copy of the new contents.
  EXPECT_EQ(tree.read("KX/F.TXT"), "f");
}

TEST_F(DosFsTest, ReplaceFileGoesThroughTheSibling) {
  tree.writeLines("KX/AT.KX", {"old"});
  ReplaceFile(dos, "C:\\KX\\AT.KX", "C:\\KX\\AT.$$$", {"new 1", "new 2"});
  EXPECT_EQ(tree.read("KX/AT.KX"), "new 1\r\nnew 2\r\n");
  EXPECT_FALSE(tree.exists("KX/AT.$$$"));
  // No old file is needed, and an empty list of lines gives an empty file, not a missing one.
  ReplaceFile(dos, "C:\\KX\\FRESH.KX", "C:\\KX\\FRESH.$$$", {});
  EXPECT_EQ(tree.read("KX/FRESH.KX"), "");
  // A temporary that cannot be written leaves the old file alone.
  EXPECT_EQ(CodeOf([&] {
              ReplaceFile(dos, "C:\\KX\\AT.KX", "C:\\NODIR\\AT.$$$", {"x"});
            }),
            3);
  // The failure came while making the temporary, before the target was touched.
  EXPECT_EQ(tree.read("KX/AT.KX"), "new 1\r\nnew 2\r\n");
}

TEST_F(DosFsTest, DirExistsTable) {
  tree.mkdir("kx");
  tree.write("kx/FILE.TXT", "");
  tree.mkdir("My");
  struct Case {
    const char* path;
    bool exists;
  };
  // Spaces are ignored anywhere in the path, so "C:\M y" finds My. One trailing backslash changes
  // nothing, a file is no directory, and "*" is not expanded. A bare "C:" counts as existing,
  // while an unmapped drive does not, even for its root.
  const Case cases[] = {
      {"C:\\KX", true},
      {"c:\\kx\\", true},
      {"C:\\Kx\\ ", true},
      {"C:\\M y", true},
      {"C:\\KX\\FILE.TXT", false},
      {"C:\\NOPE", false},
      {"C:\\KX\\NOPE\\", false},
      {"C:\\K*", false},
      {"C:\\", true},
      {"C:", true},
      {"c:\\", true},
      {"Q:\\", false},
      {"Q:\\KX", false},
      {"/", true},
      {"\\", true},
      {"C:\\KX\\.", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DirExists(dos, c.path), c.exists) << c.path;
  // Host paths off the drives.
  EXPECT_TRUE(DirExists(dos, tree.host("kx")));
}

TEST_F(DosFsTest, EnsureFileExists) {
  tree.write("KX/Q.EFC", "keep");
  // The modification time is compared down to the nanosecond, because a rewrite with the same
  // contents would pass a check of the text alone.
  struct stat before;
  ASSERT_EQ(stat(tree.host("KX/Q.EFC").c_str(), &before), 0);
  EnsureFileExists(dos, "C:\\KX\\q.efc");
  struct stat after;
  ASSERT_EQ(stat(tree.host("KX/Q.EFC").c_str(), &after), 0);
  EXPECT_EQ(tree.read("KX/Q.EFC"), "keep");
  EXPECT_EQ(before.st_mtim.tv_sec, after.st_mtim.tv_sec);
  EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);

  EnsureFileExists(dos, "C:\\KX\\NEW.EFC");
  ASSERT_TRUE(tree.exists("KX/NEW.EFC"));
  EXPECT_EQ(fs::file_size(tree.host("KX/NEW.EFC")), 0u);

  tree.write("KX/.HID", "secret");
  tree.mkdir("KX/SUB");
  // FileExists says false for a hidden file, so creating on that answer alone would empty it. The
  // call has to fail with 5 and leave the contents as they are.
  EXPECT_EQ(CodeOf([&] { EnsureFileExists(dos, "C:\\KX\\.hid"); }), 5);
  EXPECT_EQ(tree.read("KX/.HID"), "secret");
  EXPECT_EQ(CodeOf([&] { EnsureFileExists(dos, "C:\\KX\\SUB"); }), 5);
  EXPECT_EQ(CodeOf([&] { EnsureFileExists(dos, "C:\\NODIR\\X"); }), 3);
}

TEST_F(DosFsTest, CurrentDriveAndDirectory) {
  tree.write("kx/NOCALL.KXD", "here\r\n");
  tree.write("HAULER/X.TXT", "root\r\n");
  tree.mkdir("other");
  DosFs two({{'C', tree.root().string()}, {'D', tree.host("other")}});
  // ChangeDir moves the process itself, not just a note inside DosFs, as the next check shows; the
  // fixture's destructor moves it back.
  two.ChangeDir("C:\\KX");
  EXPECT_EQ(fs::current_path(), fs::path(tree.host("kx")));
  EXPECT_EQ(two.CurrentDir(), "C:\\kx");
  EXPECT_EQ(two.CurrentDirOf('C'), "C:\\kx");
  // D: has not been made current yet, so its directory is its root. The drive letter may be given
  // in either case.
  EXPECT_EQ(two.CurrentDirOf('d'), "D:\\");
  // Relative paths, a drive-relative path and a root path of the current
  // drive.
  EXPECT_EQ(two.ReadLines("nocall.kxd"), std::vector<std::string>{"here"});
  // Without a backslash after the colon the path starts from the current directory of C:, here
  // C:\kx, and not from the drive's root.
  EXPECT_EQ(two.ReadLines("C:NOCALL.KXD"), std::vector<std::string>{"here"});
  EXPECT_EQ(two.ReadLines("..\\hauler\\x.txt"),
            std::vector<std::string>{"root"});
  // A leading backslash without a drive means the root of the current drive, here C:.
  EXPECT_EQ(two.ReadLines("\\HAULER\\X.TXT"), std::vector<std::string>{"root"});
  EXPECT_EQ(Names(two.Search("*.KXD", 0)),
            std::vector<std::string>{"NOCALL.KXD"});
  EXPECT_EQ(Names(two.Search("C:*.KXD", 0)),
            std::vector<std::string>{"NOCALL.KXD"});

  two.ChangeDir("C:\\");
  EXPECT_EQ(two.CurrentDir(), "C:\\");
  two.ChangeDir("d:\\");
  EXPECT_EQ(two.CurrentDir(), "D:\\");
  // Changing to D: leaves the directory remembered for C: as it was.
  EXPECT_EQ(two.CurrentDirOf('C'), "C:\\");
  EXPECT_EQ(CodeOf([&] { two.ChangeDir("C:\\NOPE"); }), 3);
  EXPECT_EQ(CodeOf([&] { two.ChangeDir("C:\\KX\\NOCALL.KXD"); }), 3);
  EXPECT_EQ(CodeOf([&] { two.ChangeDir("Q:\\"); }), 3);
  // None of the three failed changes moved anything; the current directory is still the one set
  // before them.
  EXPECT_EQ(two.CurrentDir(), "D:\\");
  // Each drive keeps the directory last made current on it.
  two.ChangeDir("C:\\KX");
  two.ChangeDir("D:\\");
  EXPECT_EQ(two.CurrentDirOf('C'), "C:\\kx");
  // D: is current at this point, so the directory removed is only the remembered one of C:.
  // CurrentDirOf then falls back to the root of C: and does not name a directory that is gone.
  fs::remove_all(tree.host("kx"));
  EXPECT_EQ(two.CurrentDirOf('C'), "C:\\");

  // Off the drives: the host path; "\X" is then on the host.
  two.ChangeDir(tree.root().parent_path().string());
  // The parent of the tree lies under neither C: nor D:, so there is no DOS name for it.
  EXPECT_EQ(two.CurrentDir(), tree.root().parent_path().string());
  EXPECT_EQ(two.ToHost("\\tmp"), "/tmp");
}

}  // namespace
}  // namespace hauler
