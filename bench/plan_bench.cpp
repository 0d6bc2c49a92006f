// SPDX-License-Identifier: GPL-2.0-or-later
// The prediction of the queue view over 100 and 1,000 stations: every
// profile loaded and its turn planned (upload walk and queue conversion with
// nothing written), as hauler-jobs does it. Each station has three uploads,
// a queue of six jobs and a DirList of twenty entries in one data
// directory, so the cost of looking up a station's files in a directory of
// 3 * N files shows.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "dofile/plan.h"
#include "profiles/profile.h"
#include "support/fixture.h"
#include "util/text.h"

namespace hauler {
namespace {

using testing::TestWorld;

std::string Call(int i) {
  std::string n = IntToText(i);
  return "S" + std::string(5 - n.size(), '0') + n;
}

void BuildStations(TestWorld& w, int n) {
  const std::string sep(8, '\xCD');
  for (int i = 0; i < n; ++i) {
    const std::string call = Call(i);
    const char* type = i % 3 == 0 ? "KX" : i % 3 == 1 ? "GP" : "QZBOX";
    w.tree.writeLines("HAULER/" + call + ".KXM", {type,     "C:\\UP\\" + call,
                                                  "pa3xyz", "NEE",
                                                  "\\IN\\", "NEE",
                                                  "-",      "7",
                                                  "C:\\KX", "3",
                                                  "NEE",    "x",
                                                  "x",      "x",
                                                  "x",      "x",
                                                  "UpWait", "NEE",
                                                  "5000",   "@     %        +",
                                                  sep,      "\\FILES"});
    for (int k = 0; k < 3; ++k)
      w.tree.write("UP/" + call + "/F" + IntToText(k) + ".TXT",
                   std::string(std::size_t(1000 * (k + 1)), 'x'));
    std::vector<std::string> queue;
    for (int k = 0; k < 5; ++k)
      queue.push_back("B\\FILES\\A" + IntToText(k) + ".ZIP|" +
                      IntToText(300 * k));
    queue.push_back("D//PAR|C:\\P.TXT");
    w.tree.writeLines("HAULER/" + call + ".EFC", queue);
    std::vector<std::string> dir;
    for (int k = 0; k < 20; ++k)
      dir.push_back("+\\FILES\\X" + IntToText(k) + ".ZIP " + IntToText(k));
    w.tree.writeLines("HAULER/" + call + ".DIR", dir);
  }
}

void BM_PlanEveryStation(benchmark::State& state) {
  TestWorld w;
  w.unattended();
  const int n = static_cast<int>(state.range(0));
  BuildStations(w, n);
  std::size_t items = 0;
  for (auto _ : state) {
    for (const DirEntry& e :
         w.fs.Search(w.ctx.home.haulerDir + "*.KXM", kAttrArchive)) {
      w.ctx.profile = StationProfile{};
      LoadStationProfile(w.ctx, w.ctx.home.haulerDir + e.name);
      const Plan plan = PlanTurn(w.ctx);
      items += plan.items.size();
    }
  }
  benchmark::DoNotOptimize(items);
  state.counters["stations"] = n;
}
BENCHMARK(BM_PlanEveryStation)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
}  // namespace hauler
