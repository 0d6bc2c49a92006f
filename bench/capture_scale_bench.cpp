// SPDX-License-Identifier: GPL-2.0-or-later
// Capture at scale.
//
// DirectoryCheck/N: a save file that lists N remote directories under one
// catalogue header, against a profile that lists all but 50 of them (as
// "\NAME\", the way operators write them): 50 lines added, 50 messages.
// The cost of 4,000 against that of 400 shows whether the check grows
// with the profile.
//
// CaptureAgainstPlain/1000000: a save file of 1,000,000 layout A
// entries (41 MB) and a DirList that knows every second one (24.5 MB).
// Beside the capture run, each iteration, on fresh copies of the files:
// the plain program, the same set difference written the way one writes
// it with the standard library (getline, an unordered_set of strings, the
// new lines appended in one write and synced), which must leave the same
// DirList; and the byte floor, reading the bytes of both files once.
// Peak memory is measured for one run of each in a process of its own
// (the benchmark starts itself again).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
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

// The plain program: the DirList's texts in a hash set, every entry of
// the save file under its catalogue header looked up as a whole, the new
// lines gathered and appended in one write.
void Plain(const std::string& saveHost, const std::string& listHost) {
  std::unordered_set<std::string> known;
  std::string line;
  {
    std::ifstream list(listHost, std::ios::binary);
    while (std::getline(list, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.size() >= 2) known.insert(line.substr(1));
    }
  }
  std::ifstream save(saveHost, std::ios::binary);
  std::string dir, out;
  while (std::getline(save, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (auto at = line.find("//CAT of "); at != std::string::npos) {
      dir = line.substr(at + 9);
      dir = dir.substr(0, dir.find("*.*"));
      continue;
    }
    if (line.size() <= 38 || line[24] != '/' || line[33] != ':') continue;
    std::string text = dir + line;
    if (known.insert(text).second) out += " " + text + "\r\n";
  }
  const int fd = ::open(listHost.c_str(), O_WRONLY | O_APPEND);
  if (fd < 0 || ::write(fd, out.data(), out.size()) != ssize_t(out.size()))
    std::abort();
  ::fsync(fd);
  ::close(fd);
}

// The byte floor: both files read once, a piece at a time, their line
// ends counted so that the reading cannot be left out.
long ByteFloor(const std::string& saveHost, const std::string& listHost) {
  static char piece[256 * 1024];
  long lines = 0;
  for (const std::string& host : {listHost, saveHost}) {
    const int fd = ::open(host.c_str(), O_RDONLY);
    if (fd < 0) std::abort();
    for (ssize_t n; (n = ::read(fd, piece, sizeof piece)) > 0;)
      lines += std::count(piece, piece + n, '\n');
    ::close(fd);
  }
  return lines;
}

struct EntryResults {
  std::string captureList, plainList;
  double captureSeconds = 0, plainSeconds = 0, floorSeconds = 0;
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

enum class Runner { kCapture, kPlain, kFloor };

// One run on fresh files; its seconds.
double RunEntries(Runner runner, std::string* listAfter) {
  const EntryCase& c = EntryFiles();
  auto w = std::make_unique<TestWorld>();
  w->unattended();
  w->ctx.profile.call = "BENCH";
  w->ctx.profile.slot[kSlotMycall] = "MY";
  w->ctx.profile.slot[kSlotReverse] = "NEE";
  w->tree.writeLines("HAULER/BENCH.KXM", {"KX", kSep, "\\", "FILES", kSep});
  const std::string save = w->tree.host("HAULER/BENCH.STP");
  const std::string list = w->tree.host("HAULER/BENCH.DIR");
  WriteFile(save, c.saveFile);
  WriteFile(list, c.dirList);
  auto t0 = std::chrono::steady_clock::now();
  switch (runner) {
    case Runner::kCapture:
      ProcessCapture(w->ctx);
      break;
    case Runner::kPlain:
      Plain(save, list);
      break;
    case Runner::kFloor:
      benchmark::DoNotOptimize(ByteFloor(save, list));
      break;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0)
          .count();
  if (listAfter) *listAfter = w->tree.read("HAULER/BENCH.DIR");
  return seconds;
}

// The three in turn, each iteration one of each, so that a machine that
// gets busier or quieter meets them alike. The time shown is that of the
// capture; the others' are in the counters.
void MeasureEntries(benchmark::State& state) {
  EntryResults& r = Entries();
  r.inputBytes =
      long(EntryFiles().saveFile.size() + EntryFiles().dirList.size());
  double capture = 0, plain = 0, floor = 0;
  for (auto _ : state) {
    floor += RunEntries(Runner::kFloor, nullptr);
    plain += RunEntries(Runner::kPlain, &r.plainList);
    const double c = RunEntries(Runner::kCapture, &r.captureList);
    capture += c;
    state.SetIterationTime(c);
  }
  const double n = double(state.iterations());
  r.captureSeconds = capture / n;
  r.plainSeconds = plain / n;
  r.floorSeconds = floor / n;
  state.counters["plain_ms"] = r.plainSeconds * 1e3;
  state.counters["floor_ms"] = r.floorSeconds * 1e3;
  state.counters["to_plain"] = r.captureSeconds / r.plainSeconds;
  state.counters["to_floor"] = r.captureSeconds / r.floorSeconds;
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
      ("CaptureAgainstPlain/" + std::to_string(kEntries)).c_str(),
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
  if (e.captureSeconds > 0 && e.plainSeconds > 0) {
    const bool same = e.captureList == e.plainList;
    ok = ok && same;
    std::printf(
        "capture of %ld entries, half known: %.0f ms; plain program %.0f ms, "
        "ratio %.2fx (at most 0.5x); byte floor %.1f ms, capture %.1fx it; "
        "DirLists %s\n",
        kEntries, e.captureSeconds * 1e3, e.plainSeconds * 1e3,
        e.captureSeconds / e.plainSeconds, e.floorSeconds * 1e3,
        e.captureSeconds / e.floorSeconds, same ? "identical" : "DIFFER");
  }
  if (e.captureSeconds > 0) {
    const Peak base = RunChild("none", "/");
    const Peak cap = MeasurePeak("capture");
    const Peak plain = MeasurePeak("plain");
    const Peak floor = MeasurePeak("floor");
    ok = ok && cap.ok && plain.ok && floor.ok;
    const double input = double(e.inputBytes) / 1024.0;
    std::printf(
        "peak memory: input %.1f MB; capture %.1f MB (%.2fx input, at most "
        "1.5x), plain program %.1f MB (%.2fx), byte floor %.1f MB, process "
        "at start %.1f MB\n",
        input / 1024, double(cap.kilobytes) / 1024,
        double(cap.kilobytes) / input, double(plain.kilobytes) / 1024,
        double(plain.kilobytes) / input, double(floor.kilobytes) / 1024,
        double(base.kilobytes) / 1024);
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
  if (mode == "plain" || mode == "floor") {
    const std::string save = root + "/HAULER/BENCH.STP";
    const std::string list = root + "/HAULER/BENCH.DIR";
    if (mode == "plain")
      Plain(save, list);
    else
      benchmark::DoNotOptimize(ByteFloor(save, list));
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
