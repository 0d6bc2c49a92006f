// SPDX-License-Identifier: GPL-2.0-or-later
// Capture processing at catalogue sizes of 1,000 to 100,000 entries, against
// the plain rescan: every candidate looked up by reading the DirList from
// its first line, every append a fresh open, write and close.
//
// Each run gets a SaveFile of N entries (blocks of 1,000 in layout A, B in
// two columns and C, under catalogue and drive headers) and a DirList of N
// entries, half of them files of the SaveFile (known) and half older files,
// so that half of the SaveFile is new. The DirList each way leaves must be
// byte for byte the same.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_text.h"
#include "bench/capture_scale.h"
#include "catalogue/capture.h"
#include "catalogue/messages.h"
#include "support/fixture.h"
#include "ui/colours.h"
#include "ui/windows.h"
#include "util/text.h"

namespace hauler {
namespace {

using bench::Num;
using bench::Place;
using testing::TestWorld;

// The block size is even, so the two-column layout pairs entries 0 and 1, 2 and 3 and so on, and
// no pair crosses into the next directory.
constexpr int kBlock = 1000;
const std::string kSep(8, '\xCD');

// Exactly 12 characters up to i = 9,999,999, such as F0000042.ZIP, so the name fills the 12
// columns that the capture cuts out as the file name.
std::string Name(long i) { return "F" + Num(i, 7) + ".ZIP"; }
// Stays within 100 to 900099, so three to six digits (i = 1 gives 8019); even the longest ends
// before the date column of every layout.
std::string Size(long i) { return IntToText(100 + (i * 7919) % 900000); }

// The date starts at column 23 and the time at 32, which puts the slashes at 25 and 28 and the
// colons at 34 and 37. RescanCapture recognises the layout by those positions, so columns may only
// move in both places together.
std::string LayoutA(long i) {
  std::string l = Place("", 1, Name(i));
  l = Place(l, 15, Size(i));
  l = Place(l, 23, "05/03/26");
  return Place(l, 32, "12:30:45");
}
// From the size on, one column to the left of layout A, and 38 characters long. Two halves joined
// by two blanks therefore start the second at column 41 and its date at 62.
std::string HalfB(long i) {
  std::string l = Place("", 1, Name(i));
  l = Place(l, 14, Size(i));
  l = Place(l, 22, "05/03/26");
  return Place(l, 31, "12:30:45");
}
// The two blanks of indent move the dashes to columns 26 and 29. They are not part of the stored
// entry: Generate and RescanCapture both strip them.
std::string LayoutC(long i) {
  std::string l = Place("", 3, Name(i));
  l = Place(l, 16, Size(i));
  l = Place(l, 24, "05-03-26");
  return Place(l, 33, "12:30");
}

struct Catalogue {
  std::vector<std::string> saveFile;
  std::vector<std::string> dirList;
  std::vector<std::string> profile;
};

// The SaveFile and the DirList for n entries.
Catalogue Generate(long n) {
  Catalogue c;
  c.profile = {"KX", "C:\\UP\\", kSep};
  std::vector<std::string> known;
  // The layouts take turns by block: 0 is A, 1 is B, 2 is C, 3 is A again. A run of 1,000 entries
  // therefore holds layout A alone; the larger sizes mix all three.
  for (long b = 0; b * kBlock < n; ++b) {
    const std::string dir = "DIR" + Num(b, 3);
    const long first = b * kBlock, last = std::min(n, first + kBlock);
    const int layout = static_cast<int>(b % 3);
    std::string prefix;
    if (layout == 2) {
      prefix = "C:\\" + dir + "\\";
      c.saveFile.push_back("C:\\" + dir + ":");
    } else {
      prefix = "\\" + dir + "\\";
      // Only the catalogue headers lead to a directory check in RescanCapture. A drive header
      // merely sets the current directory, so the layout C directories stay out of the profile.
      c.profile.push_back(dir);
      c.saveFile.push_back("A>//CAT of \\" + dir + "\\*.*]");
    }
    for (long i = first; i < last; ++i) {
      std::string entry;
      if (layout == 0) {
        entry = LayoutA(i);
        c.saveFile.push_back(entry);
      } else if (layout == 1) {
        entry = HalfB(i);
        if (i % 2 == 0) {
          // Two columns; the partner is the next entry (or a remark).
          c.saveFile.push_back(entry +
                               (i + 1 < last ? "  " + HalfB(i + 1) : " *"));
        }
      } else {
        entry = LayoutC(i);
        c.saveFile.push_back(entry);
        entry = entry.substr(entry.find_first_not_of(' '));
      }
      // Even entries become known, odd ones stay new. The leading plus is a mark that the lookup
      // skips.
      if (i % 2 == 0) known.push_back("+" + prefix + entry);
    }
    // Ends the catalogue. Without it RescanCapture would still be inside the old catalogue at the
    // next header and would not look for it.
    if (layout != 2) c.saveFile.push_back("    12345678 Bytes free");
  }
  c.profile.push_back(kSep);
  // Older files between the known ones.
  for (std::size_t k = 0; k < known.size(); ++k) {
    c.dirList.push_back("+\\OLD\\O" + Num(long(k), 7) + ".ZIP   123 01/01/26");
    c.dirList.push_back(known[k]);
  }
  if (static_cast<long>(c.dirList.size()) < n)
    c.dirList.push_back("+\\OLD\\LAST.ZIP   1 01/01/26");
  return c;
}

// ---- the plain rescan: each candidate and each append opens the file ----

bool RescanKnows(const std::string& host, const std::string& candidate) {
  std::FILE* f = std::fopen(host.c_str(), "rb");
  if (!f) return false;
  char buf[4096];
  bool found = false;
  while (!found && std::fgets(buf, sizeof buf, f)) {
    std::string s(buf);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    // A line with nothing after its mark would compare as empty text and so match every candidate.
    if (s.size() < 2) continue;  // the same mend as the program's
    // The first character of both is ignored, and the list line need only be a leading part of the
    // candidate: a stored line that stops after the file name still makes the full entry known.
    found = candidate.size() >= s.size() &&
            candidate.compare(1, s.size() - 1, s, 1) == 0;
  }
  std::fclose(f);
  return found;
}

// The line is in the file before the next lookup, so an entry that the SaveFile lists twice is
// appended and counted once.
void RescanAppend(const std::string& host, const std::string& line) {
  std::FILE* f = std::fopen(host.c_str(), "ab");
  std::fputs((line + "\r\n").c_str(), f);
  std::fclose(f);
}

// Leading blanks and one sign are allowed, then at least one digit and nothing else: " 5" passes,
// "5 " and an empty text do not.
bool IsNumber(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  if (i == s.size()) return false;
  for (; i < s.size(); ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

// Columns count from 1. Past the end the result is a NUL, which is neither digit nor mark, so a
// line too short for a layout fails its test without a length check.
char Ch(const std::string& l, std::size_t c) {
  return c <= l.size() ? l[c - 1] : '\0';
}
// Columns a to b, both included; cut short at the line's end, and empty when a lies beyond it.
std::string Sub(const std::string& l, std::size_t a, std::size_t b) {
  return a <= l.size() ? l.substr(a - 1, b - a + 1) : std::string();
}
std::string Pick(const std::string& l, std::initializer_list<std::size_t> cs) {
  std::string s;
  for (auto c : cs) s += Ch(l, c);
  return s;
}
bool Starts(const std::string& l, const char* p) { return l.rfind(p, 0) == 0; }

// The capture written out plainly, with the same line tests, directory
// checks, echoes and notice, over the rescanning list.
void RescanCapture(Context& ctx, const std::string& hauler,
                   const std::string& rem, const std::string& call) {
  const std::string save = hauler + call + ".STP";
  const std::string list = hauler + call + ".DIR";
  EnsureFileExists(ctx.fs, list);
  const std::string host = *ctx.fs.ToHost(list);
  OpenWindow(ctx.con, kNewFilesFrame, 2, WindowColours(kYellow, kRed), "NIEUW");
  OpenWindow(ctx.con, kSaveFileFrame, 2, WindowColours(kYellow, kRed),
             "SAVE FILE");
  Screen& s = ctx.con.screen;
  std::string cur;
  bool inCat = false;
  long count = 0;
  // Both windows share one screen cursor, so the row of each is kept here while the other is
  // written to.
  int saveRow = 1, newRow = 1;
  auto file = [&](const std::string& e, const std::string& echo,
                  const std::string& name) {
    // The blank takes the place of the mark, so a new entry differs from a known one in its first
    // character.
    std::string cand = Cut(" " + cur + e);
    if (RescanKnows(host, cand)) {
      s.WriteLn("  " + echo);
      return;
    }
    ++count;
    RescanAppend(host, cand);
    s.WriteLn("  " + echo);
    saveRow = s.WhereY();
    WindowOn(s, Inside(kNewFilesFrame));
    s.GotoXY(1, newRow);
    s.WriteLn(" " + ListingLine(name, 0));
    newRow = s.WhereY();
    WindowOn(s, Inside(kSaveFileFrame));
    s.GotoXY(1, saveRow);
  };
  auto dir = [&](const std::string& d) {
    if (!d.empty()) CheckNewDirectory(ctx, false, hauler, rem, d, "MY", call);
  };
  for (std::string l : ctx.fs.ReadLines(save)) {
    while (!l.empty() && l.back() == ' ') l.pop_back();
    // Tested before the header search, which is skipped for as long as a catalogue is open.
    if (inCat && l.size() >= 10 &&
        l.compare(l.size() - 10, 10, "Bytes free") == 0)
      inCat = false;
    if (!inCat)
      for (std::size_t i = 0; i + 8 <= l.size(); ++i)
        if (l.compare(i, 8, "//CAT of") == 0) {
          inCat = true;
          // In "A>//CAT of \DIR000\*.*]" the match is at index 2; the text from index 11 without
          // the closing bracket is "\DIR000\*.*".
          std::string d =
              i + 9 < l.size() ? l.substr(i + 9, l.size() - 1 - (i + 9)) : "";
          if (d == "*.*") d = "\\";
          // Drops the wildcard and the backslash before it, leaving "\DIR000". A bare "*.*" has no
          // such fourth character and was turned into the root above.
          if (d.size() >= 3 && d.compare(d.size() - 3, 3, "*.*") == 0)
            d.resize(d.size() - 4);
          if (!d.empty() && d.back() == '*') d.clear();
          cur = NormaliseDir(d);
          dir(TrimPath(cur));
        }
    // dg are columns that must read as a number, mk those of the two slashes and two colons, dc
    // the place where a directory line has "Dir"; the line must be longer than len.
    auto listed = [&](std::initializer_list<std::size_t> dg, std::size_t dc,
                      std::size_t len, std::initializer_list<std::size_t> mk) {
      return IsNumber(Pick(l, dg)) && Sub(l, dc, dc + 2) != "Dir" &&
             !Starts(l, "CONNECTED") && l.size() > len &&
             !Starts(l, "DISCONNECTED") && Pick(l, mk) == "//::";
    };
    if (Sub(l, 14, 16) == "Dir")
      dir(TrimPath(cur + NormaliseDir(Sub(l, 1, 12))));
    if (listed({23, 27, 29, 33, 39}, 14, 38, {25, 28, 34, 37}))
      file(l, ShortenLeft(l, 29), Sub(l, 1, 12));
    if (Sub(l, 13, 15) == "Dir")
      dir(TrimPath(cur + NormaliseDir(Sub(l, 1, 12))));
    if (listed({22, 26, 28, 32, 38}, 13, 37, {24, 27, 33, 36}))
      file(Sub(l, 1, 38), Sub(l, 1, 38), Sub(l, 1, 12));
    // The right half of a two-column line, tested besides the left one, so one line can yield two
    // entries. A left half that ends in " *" is 40 long and stops here.
    if (l.size() > 40) {
      if (Sub(l, 53, 55) == "Dir")
        dir(TrimPath(cur + NormaliseDir(Sub(l, 41, 52))));
      if (listed({62, 66, 68, 72, 78}, 53, 76, {64, 67, 73, 76}))
        file(Sub(l, 41, 78), Sub(l, 41, 78), Sub(l, 41, 52));
    }
    // A drive header such as "C:\DIR002:"; the closing colon is not part of the path.
    if (!l.empty() && l.back() == ':' && Sub(l, 2, 3) == ":\\")
      cur = NormaliseDir(l.substr(0, l.size() - 1));
    if (!cur.empty() && IsNumber(Pick(l, {25, 27, 28, 30})) && l.size() > 28 &&
        Pick(l, {26, 29}) == "--") {
      l.erase(0, l.find_first_not_of(' '));
      file(l, Sub(l, 1, 31), Sub(l, 1, 12));
    }
  }
  ctx.fs.Delete(save);
  CloseWindow(ctx.con);
  CloseWindow(ctx.con);
  if (count != 0)
    SendSystemMessage(
        ctx,
        "Er zijn " + IntToText(count) + " nieuwe File(s) bij " + call + ".",
        rem + "MY");
}

// ---- one run on a fresh tree ----

struct Run {
  // Each run has a tree of its own, since a capture deletes the SaveFile and extends the DirList.
  TestWorld w;
  explicit Run(const Catalogue& c) {
    w.unattended();
    w.ctx.profile.call = "BENCH";
    w.ctx.profile.slot[kSlotMycall] = "MY";
    w.ctx.profile.slot[kSlotReverse] = "NEE";
    w.tree.writeLines("HAULER/BENCH.STP", c.saveFile);
    w.tree.writeLines("HAULER/BENCH.DIR", c.dirList);
    w.tree.writeLines("HAULER/BENCH.KXM", c.profile);
  }
  void Indexed() { ProcessCapture(w.ctx); }
  void Rescan() { RescanCapture(w.ctx, "C:\\HAULER\\", "C:\\REM\\", "BENCH"); }
  std::string dirList() const { return w.tree.read("HAULER/BENCH.DIR"); }
};

struct Results {
  std::map<long, Catalogue> catalogues;
  std::map<long, std::string> indexedList;  // the DirList ProcessCapture left
  std::map<long, double> indexedSeconds, rescanSeconds;
  std::map<long, bool> identical;
};

// Building the tree, reading the result and removing the tree stay outside both clocks. The
// separate steady_clock sum supplies the seconds for the table that main prints.
void Measure(benchmark::State& state, Results& r, long n, bool rescan) {
  const Catalogue& c = r.catalogues.at(n);
  double total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto run = std::make_unique<Run>(c);
    state.ResumeTiming();
    auto t0 = std::chrono::steady_clock::now();
    if (rescan)
      run->Rescan();
    else
      run->Indexed();
    total +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0)
            .count();
    state.PauseTiming();
    std::string list = run->dirList();
    // The rescan is compared with the list that the indexed run of the same size left, so that run
    // has to come first; main registers them in that order.
    if (rescan)
      r.identical[n] = list == r.indexedList[n];
    else
      r.indexedList[n] = list;
    run.reset();
    state.ResumeTiming();
  }
  double per = total / double(state.iterations());
  (rescan ? r.rescanSeconds : r.indexedSeconds)[n] = per;
  state.counters["entries"] = double(n);
  state.counters["us_per_entry"] = per * 1e6 / double(n);
}

}  // namespace
}  // namespace hauler

int main(int argc, char** argv) {
  using namespace hauler;
  // Comes before the catalogues are generated, so that their memory does not count in the child's
  // peak.
  if (int code = bench::CaptureOnce(argc, argv); code >= 0) return code;
  Results r;
  const std::vector<long> sizes = {1000, 10000, 100000};
  // The rescan's work grows with the square of the size: at 100,000 entries the 50,000 new ones
  // would each read at least 100,000 lines.
  const std::vector<long> rescanSizes = {1000, 10000};
  for (long n : sizes) r.catalogues[n] = Generate(n);

  for (long n : sizes)
    benchmark::RegisterBenchmark(
        ("ProcessCapture/" + std::to_string(n)).c_str(),
        [&r, n](benchmark::State& s) { Measure(s, r, n, false); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  for (long n : rescanSizes)
    benchmark::RegisterBenchmark(
        ("PlainRescan/" + std::to_string(n)).c_str(),
        [&r, n](benchmark::State& s) { Measure(s, r, n, true); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(n >= 10000 ? 1 : 3);

  bench::RegisterCaptureScale();

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  bool allSame = true;
  std::printf("\n%8s %12s %14s %14s %10s %12s %10s\n", "entries", "list after",
              "indexed ms", "rescan ms", "ratio", "us/entry", "identical");
  for (long n : sizes) {
    // A size without an indexed run, for instance one filtered out on the command line, gets no
    // row and does not affect the exit code.
    if (!r.indexedSeconds.count(n)) continue;
    double idx = r.indexedSeconds[n];
    const std::string& list = r.indexedList[n];
    const long lines =
        static_cast<long>(std::count(list.begin(), list.end(), '\n'));
    bool haveRescan = r.rescanSeconds.count(n) != 0;
    if (haveRescan) {
      double re = r.rescanSeconds[n];
      bool same = r.identical[n];
      allSame = allSame && same;
      std::printf("%8ld %12ld %14.2f %14.2f %9.1fx %12.3f %10s\n", n, lines,
                  idx * 1e3, re * 1e3, re / idx, idx * 1e6 / double(n),
                  same ? "yes" : "NO");
    } else {
      std::printf("%8ld %12ld %14.2f %14s %10s %12.3f %10s\n", n, lines,
                  idx * 1e3,
                  std::find(rescanSizes.begin(), rescanSizes.end(), n) ==
                          rescanSizes.end()
                      ? "(too slow)"
                      : "(not run)",
                  "-", idx * 1e6 / double(n), "-");
    }
  }
  // Called before the results are combined, so its report is printed even when a DirList differed.
  const bool scaleRight = bench::ReportCaptureScale();
  return allSame && scaleRight ? 0 : 1;
}
