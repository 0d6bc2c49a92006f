// SPDX-License-Identifier: GPL-2.0-or-later
// Capture at scale.
//
// DirectoryCheck/N: a save file that lists N remote directories under one
// catalogue header, against a profile that lists all but 50 of them (as
// "\NAME\", the way operators write them): 50 lines added, 50 messages.
// The cost of 4,000 against that of 400 shows whether the check grows
// with the profile.
//
// CaptureAgainstFloor/1000000: a save file of 1,000,000 layout A
// entries and a DirList that knows every second one. The floor is the
// plain program that reads both files, looks every entry up in a hash set
// of the listed texts and appends the new lines in one write; both must
// leave the same DirList. Peak memory is measured for one run of each in
// a process of its own (the benchmark starts itself again).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "bench/bench_text.h"
#include "bench/capture_scale.h"
#include "catalogue/capture.h"
#include "support/fixture.h"
#include "support/lines.h"
#include "util/text.h"

namespace hauler::bench {
namespace {

using testing::Joined;
using testing::TempTree;
using testing::TestWorld;

const std::string kSep(8, '\xCD');
constexpr long kNewDirectories = 50;
constexpr long kEntries = 1000000;

void WriteFile(const std::string& host, const std::string& bytes) {
  std::ofstream(host, std::ios::binary) << bytes;
}

std::string ReadFile(const std::string& host) {
  std::ifstream in(host, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// ---- the directory check ----

struct DirectoryCase {
  std::string profile, saveFile;
};

DirectoryCase GenerateDirectories(long n) {
  std::vector<std::string> profile, save;
  for (int i = 1; i <= 19; ++i) profile.push_back("setting " + IntToText(i));
  profile.push_back(kSep);
  save.push_back("A>//CAT of *.*]");
  const long every = n / kNewDirectories;
  for (long i = 0; i < n; ++i) {
    const std::string name = "D" + Num(i, 6);
    if (i % every != 0) profile.push_back("\\" + name + "\\");
    save.push_back(Place(Place("", 1, name), 14, "Dir"));
  }
  profile.push_back(kSep);
  save.push_back("     1234567 Bytes free");
  return {Joined(profile), Joined(save)};
}

struct DirectoryResults {
  std::map<long, double> seconds;
  std::map<long, bool> right;
};

void MeasureDirectories(benchmark::State& state, const DirectoryCase& c, long n,
                        DirectoryResults& r) {
  double total = 0;
  bool right = true;
  for (auto _ : state) {
    state.PauseTiming();
    auto w = std::make_unique<TestWorld>();
    w->unattended();
    w->ctx.profile.call = "BENCH";
    w->ctx.profile.slot[kSlotMycall] = "MY";
    w->ctx.profile.slot[kSlotReverse] = "NEE";
    WriteFile(w->tree.host("HAULER/BENCH.KXM"), c.profile);
    WriteFile(w->tree.host("HAULER/BENCH.STP"), c.saveFile);
    state.ResumeTiming();
    auto t0 = std::chrono::steady_clock::now();
    ProcessCapture(w->ctx);
    total +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0)
            .count();
    state.PauseTiming();
    // 50 lines added, one message each, the last one numbered 049.
    const long lines = static_cast<long>(w->lines("HAULER/BENCH.KXM").size());
    right = right && lines == 21 + n && w->tree.exists("REM/MY.049") &&
            !w->tree.exists("REM/MY.050");
    w.reset();
    state.ResumeTiming();
  }
  r.seconds[n] = total / double(state.iterations());
  r.right[n] = right;
  state.counters["directories"] = double(n);
}

// ---- a million entries ----

std::string EntryLine(long i) {
  std::string l = Place("", 1, "F" + Num(i, 7) + ".ZIP");
  l = Place(l, 15, IntToText(100 + (i * 7919) % 900000));
  l = Place(l, 23, "05/03/26");
  return Place(l, 32, "12:30:45");
}

struct EntryCase {
  std::string saveFile, dirList;
};

EntryCase GenerateEntries(long n) {
  EntryCase c;
  c.saveFile = "A>//CAT of \\FILES\\*.*]\r\n";
  for (long i = 0; i < n; ++i) {
    const std::string line = EntryLine(i);
    c.saveFile += line + "\r\n";
    if (i % 2 == 0) c.dirList += "+\\FILES\\" + line + "\r\n";
  }
  c.saveFile += "     1234567 Bytes free\r\n";
  return c;
}

// The plain program: both files read whole, the listed texts in a hash
// set, every entry of the save file under its catalogue header looked up
// as a whole, the new lines gathered and appended in one write.
void Floor(const std::string& saveHost, const std::string& listHost) {
  const std::string list = ReadFile(listHost);
  const std::string save = ReadFile(saveHost);
  std::unordered_set<std::string_view> known;
  known.reserve(list.size() / 32 + save.size() / 32);
  std::size_t from = 0;
  while (from < list.size()) {
    std::size_t end = list.find("\r\n", from);
    if (end == std::string::npos) end = list.size();
    if (end - from >= 2)
      known.insert(std::string_view(list).substr(from + 1, end - from - 1));
    from = end + 2;
  }
  // The new lines, one after the other; reserved so that the views into
  // it stay put.
  std::string out;
  out.reserve(save.size() * 2);
  std::string dir;
  from = 0;
  while (from < save.size()) {
    std::size_t end = save.find("\r\n", from);
    if (end == std::string::npos) end = save.size();
    std::string_view line = std::string_view(save).substr(from, end - from);
    from = end + 2;
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    if (std::size_t at = line.find("//CAT of "); at != std::string_view::npos) {
      std::string_view d = line.substr(at + 9);
      dir = std::string(d.substr(0, d.find("*.*")));
      continue;
    }
    if (line.size() <= 38 || line[24] != '/' || line[33] != ':') continue;
    const std::size_t at = out.size();
    out += ' ';
    out += dir;
    out += line;
    const std::string_view text = std::string_view(out).substr(at + 1);
    if (!known.insert(text).second) {
      out.resize(at);
      continue;
    }
    out += "\r\n";
  }
  std::FILE* f = std::fopen(listHost.c_str(), "ab");
  std::fwrite(out.data(), 1, out.size(), f);
  std::fflush(f);
  ::fsync(fileno(f));
  std::fclose(f);
}

struct EntryResults {
  std::string captureList, floorList;
  double captureSeconds = 0, floorSeconds = 0;
  long inputBytes = 0;
};

EntryResults& Entries() {
  static EntryResults r;
  return r;
}

const EntryCase& EntryFiles() {
  static const EntryCase c = GenerateEntries(kEntries);
  return c;
}

// One run of the capture or the floor on fresh files; its seconds.
double RunEntries(bool floor, std::string* listAfter) {
  const EntryCase& c = EntryFiles();
  auto w = std::make_unique<TestWorld>();
  w->unattended();
  w->ctx.profile.call = "BENCH";
  w->ctx.profile.slot[kSlotMycall] = "MY";
  w->ctx.profile.slot[kSlotReverse] = "NEE";
  w->tree.writeLines("HAULER/BENCH.KXM", {"KX", kSep, "\\", "FILES", kSep});
  WriteFile(w->tree.host("HAULER/BENCH.STP"), c.saveFile);
  WriteFile(w->tree.host("HAULER/BENCH.DIR"), c.dirList);
  auto t0 = std::chrono::steady_clock::now();
  if (floor)
    Floor(w->tree.host("HAULER/BENCH.STP"), w->tree.host("HAULER/BENCH.DIR"));
  else
    ProcessCapture(w->ctx);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0)
          .count();
  *listAfter = w->tree.read("HAULER/BENCH.DIR");
  return seconds;
}

// The capture and the floor in turn, each iteration one of each, so that
// a machine that gets busier or quieter meets both alike. The time shown
// is that of the capture; the floor's is in the counters.
void MeasureEntries(benchmark::State& state) {
  EntryResults& r = Entries();
  r.inputBytes =
      long(EntryFiles().saveFile.size() + EntryFiles().dirList.size());
  double capture = 0, floor = 0;
  for (auto _ : state) {
    state.PauseTiming();
    floor += RunEntries(true, &r.floorList);
    const double c = RunEntries(false, &r.captureList);
    capture += c;
    state.SetIterationTime(c);
    state.ResumeTiming();
  }
  const double n = double(state.iterations());
  r.captureSeconds = capture / n;
  r.floorSeconds = floor / n;
  state.counters["floor_ms"] = r.floorSeconds * 1e3;
  state.counters["ratio"] = r.captureSeconds / r.floorSeconds;
}

// ---- peak memory, each run in a process of its own ----

struct Peak {
  long kilobytes = -1;
  bool ok = false;
};

// The peak resident size of this process (VmHWM), in kB.
long OwnPeakKilobytes() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

// The benchmark itself, started again for one run that reports its own
// peak: a fresh process, so nothing of this one is counted.
Peak RunChild(const std::string& mode, const std::string& root) {
  const std::string self =
      std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string command =
      "'" + self + "' --capture-once " + mode + " '" + root + "'";
  std::FILE* p = ::popen(command.c_str(), "r");
  if (!p) return {};
  long kb = -1;
  const bool read = std::fscanf(p, "%ld", &kb) == 1;
  const int status = ::pclose(p);
  return {kb, read && status == 0};
}

Peak MeasurePeak(const std::string& mode) {
  const EntryCase& c = EntryFiles();
  TempTree tree;
  tree.mkdir("HAULER");
  tree.mkdir("REM");
  tree.mkdir("KX");
  tree.writeLines("HAULER/BENCH.KXM", {"KX", kSep, "\\", "FILES", kSep});
  WriteFile(tree.host("HAULER/BENCH.STP"), c.saveFile);
  WriteFile(tree.host("HAULER/BENCH.DIR"), c.dirList);
  return RunChild(mode, tree.root().string());
}

DirectoryResults& Directories() {
  static DirectoryResults r;
  return r;
}

}  // namespace

void RegisterCaptureScale() {
  static std::map<long, DirectoryCase> cases;
  for (long n : {400L, 4000L}) {
    cases[n] = GenerateDirectories(n);
    benchmark::RegisterBenchmark(
        ("DirectoryCheck/" + std::to_string(n)).c_str(),
        [n](benchmark::State& s) {
          MeasureDirectories(s, cases.at(n), n, Directories());
        })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  benchmark::RegisterBenchmark(
      ("CaptureAgainstFloor/" + std::to_string(kEntries)).c_str(),
      [](benchmark::State& s) { MeasureEntries(s); })
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Iterations(5);
}

bool ReportCaptureScale() {
  bool ok = true;
  const DirectoryResults& d = Directories();
  if (d.seconds.count(400) && d.seconds.count(4000)) {
    const double a = d.seconds.at(400), b = d.seconds.at(4000);
    const bool right = d.right.at(400) && d.right.at(4000);
    ok = ok && right;
    std::printf(
        "\ndirectory check, 50 new: 400 dirs %.2f ms, 4000 dirs %.2f ms, "
        "ratio %.1fx (at most 12x), results %s\n",
        a * 1e3, b * 1e3, b / a, right ? "right" : "WRONG");
  }
  const EntryResults& e = Entries();
  if (e.captureSeconds > 0 && e.floorSeconds > 0) {
    const bool same = e.captureList == e.floorList;
    ok = ok && same;
    std::printf(
        "capture of %ld entries: %.0f ms, plain program %.0f ms, ratio "
        "%.2fx (at most 1x), DirLists %s\n",
        kEntries, e.captureSeconds * 1e3, e.floorSeconds * 1e3,
        e.captureSeconds / e.floorSeconds, same ? "identical" : "DIFFER");
  }
  if (e.captureSeconds > 0) {
    const Peak base = RunChild("none", "/");
    const Peak cap = MeasurePeak("capture");
    const Peak flo = MeasurePeak("floor");
    ok = ok && cap.ok && flo.ok;
    const double input = double(e.inputBytes) / 1024.0;
    std::printf(
        "peak memory: input %.1f MB; capture %.1f MB (%.2fx input), plain "
        "program %.1f MB (%.2fx), process at start %.1f MB\n",
        input / 1024, double(cap.kilobytes) / 1024,
        double(cap.kilobytes) / input, double(flo.kilobytes) / 1024,
        double(flo.kilobytes) / input, double(base.kilobytes) / 1024);
  }
  return ok;
}

int CaptureOnce(int argc, char** argv) {
  if (argc != 4 || std::strcmp(argv[1], "--capture-once") != 0) return -1;
  const std::string mode = argv[2], root = argv[3];
  if (mode == "none") {
    std::printf("%ld\n", OwnPeakKilobytes());
    return 0;
  }
  if (mode == "floor") {
    Floor(root + "/HAULER/BENCH.STP", root + "/HAULER/BENCH.DIR");
    std::printf("%ld\n", OwnPeakKilobytes());
    return 0;
  }
  DosFs fs({{'C', root}});
  FixedClock clock(Date{2026, 3, 5}, 10);
  Process proc;
  proc.args = {"hauler", "C"};
  Console con(std::make_unique<HeadlessBackend>(ParseKeyScript("")));
  Context ctx(con, fs, clock, proc);
  ctx.home = {"C:\\KX\\", "C:\\REM\\", "C:\\HAULER\\"};
  ctx.runMode = RunMode::kCheck;
  ctx.profile.call = "BENCH";
  ctx.profile.slot[kSlotMycall] = "MY";
  ctx.profile.slot[kSlotReverse] = "NEE";
  ProcessCapture(ctx);
  std::printf("%ld\n", OwnPeakKilobytes());
  return 0;
}

}  // namespace hauler::bench
