// SPDX-License-Identifier: GPL-2.0-or-later
// The unattended forwarding pass over 100, 1,000 and 10,000 stations, on
// the headless console with waits that take no time.
//
// Each station has a profile (the three program types in turn), an upload
// directory with two files (one in lower case), a queue with a download, a
// send of a file that exists (once as given, once in another case), a send
// of a file that is gone and a read, and a day file that makes its
// catalogue request due. So the data directory holds four files a station,
// the directory of files to send one a station, and the do-file directory
// gets one a station: every lookup of a station is made in directories
// that grow with the number of stations.
//
// Printed at the end: the time per station, the ratio to the size before
// (10 is linear), and the looks at the file system (status queries and
// directory listings) per station, which must not grow.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/drivers.h"
#include "support/fixture.h"
#include "util/text.h"

namespace hauler {
namespace {

using testing::TestWorld;

std::string Call(long i) {
  std::string n = IntToText(i);
  n.insert(0, 5 - n.size(), '0');
  return "ST" + n;
}

std::string Profile(long i) {
  static const char* kTypes[] = {"KX", "GP", "QZBOX"};
  const std::string call = Call(i);
  const std::vector<std::string> lines = {kTypes[i % 3],
                                          "C:\\UPLOAD\\" + call,
                                          "PA3XYZ",
                                          "JA",
                                          "\\INCOMING\\",
                                          "NEE",
                                          "-",
                                          "7",
                                          "C:\\KX\\CAPTURE",
                                          "3",
                                          "NEE",
                                          "-",
                                          "-",
                                          "-",
                                          "-",
                                          "-",
                                          call + ">",
                                          "NEE",
                                          "0",
                                          "-",
                                          std::string(8, '\xCD'),
                                          "\\FILES\\"};
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

void Generate(const TestWorld& w, long n) {
  const auto& t = w.tree;
  t.mkdir("KX/CAPTURE");
  t.mkdir("SEND");
  t.write("KX/AT.KX", "# operator\r\n07:30:*!!C:\\TOOLS\\BACKUP.BAT\r\n");
  for (long i = 0; i < n; ++i) {
    const std::string call = Call(i);
    t.write("HAULER/" + call + ".KXM", Profile(i));
    t.write("UPLOAD/" + call + "/REPORT.TXT", std::string(300, 'x'));
    t.write("UPLOAD/" + call + "/qsl.txt", std::string(200, 'y'));
    t.write("SEND/" + call + ".TXT", std::string(100, 'z'));
    t.write("HAULER/" + call + ".EFC", "B\\FILES\\F" + call +
                                           ".ZIP|1234\r\n"
                                           "CC:\\SEND\\" +
                                           call +
                                           ".TXT|\\INCOMING\\|N\r\n"
                                           "CC:\\SEND\\" +
                                           UpperText(call) +
                                           ".txt|\\INCOMING\\|N\r\n"
                                           "CC:\\SEND\\GONE" +
                                           call +
                                           ".TXT|\\INCOMING\\|N\r\n"
                                           "A" +
                                           IntToText(100 + i) + "|2000\r\n");
    t.write("HAULER/" + call + ".DAY", "0101\xFF\r\n");
  }
}

double CpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct Figures {
  double seconds = 0;
  double cpuSeconds = 0;  // without the waits for the disk
  double looksPerStation = 0;
  double listingsPerStation = 0;
};

std::map<long, Figures> results;

void Pass(benchmark::State& state, long n) {
  double total = 0, cpu = 0;
  long looks = 0, listings = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto w = std::make_unique<TestWorld>("", Date{2026, 3, 5}, 10);
    Generate(*w, n);
    w->con.windows.sound = false;
    w->unattended();
    looks = listings = 0;
    w->fs.SetLookHook([&](LookOp op, const std::string&) {
      ++looks;
      if (op == LookOp::kList) ++listings;
      return 0;
    });
    state.ResumeTiming();
    auto t0 = std::chrono::steady_clock::now();
    const double c0 = CpuSeconds();
    try {
      ForwardingPass(w->ctx);
    } catch (const ExitRequest&) {
    }
    total +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0)
            .count();
    cpu += CpuSeconds() - c0;
    state.PauseTiming();
    w->fs.SetLookHook(nullptr);
    w.reset();
    state.ResumeTiming();
  }
  Figures& f = results[n];
  f.seconds = total / double(state.iterations());
  f.cpuSeconds = cpu / double(state.iterations());
  f.looksPerStation = double(looks) / double(n);
  f.listingsPerStation = double(listings) / double(n);
  state.counters["stations"] = double(n);
  state.counters["us_per_station"] = f.seconds * 1e6 / double(n);
  state.counters["looks_per_station"] = f.looksPerStation;
}

}  // namespace
}  // namespace hauler

int main(int argc, char** argv) {
  using namespace hauler;
  const std::vector<long> sizes = {100, 1000, 10000};
  for (long n : sizes)
    benchmark::RegisterBenchmark(
        ("ForwardingPass/" + std::to_string(n)).c_str(),
        [n](benchmark::State& s) { Pass(s, n); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(n >= 10000  ? 2
                     : n >= 1000 ? 5
                                 : 20);

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  // The time of the pass and its processor time, each with its ratio to
  // the size before (10 is linear).
  std::printf("\n%9s %10s %12s %10s %12s %14s %17s\n", "stations", "pass ms",
              "x previous", "cpu ms", "x previous", "looks/station",
              "listings/station");
  double before = 0, cpuBefore = 0;
  long prev = 0;
  for (long n : sizes) {
    if (!results.count(n)) continue;
    const Figures& f = results[n];
    char ratio[32] = "-", cpuRatio[32] = "-";
    if (before > 0) {
      std::snprintf(ratio, sizeof ratio, "%.1f (x%ld)", f.seconds / before,
                    n / prev);
      std::snprintf(cpuRatio, sizeof cpuRatio, "%.1f (x%ld)",
                    f.cpuSeconds / cpuBefore, n / prev);
    }
    std::printf("%9ld %10.1f %12s %10.1f %12s %14.1f %17.2f\n", n,
                f.seconds * 1e3, ratio, f.cpuSeconds * 1e3, cpuRatio,
                f.looksPerStation, f.listingsPerStation);
    before = f.seconds;
    cpuBefore = f.cpuSeconds;
    prev = n;
  }
  return 0;
}
