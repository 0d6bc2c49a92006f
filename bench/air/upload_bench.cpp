// SPDX-License-Identifier: GPL-2.0-or-later
// An upload's payload throughput over the simulated 9600-baud radio
// channel, against the channel's raw rate of 1200 bytes a second: the
// terminal's AGW link sends a file in #BIN# to a station of "kxsim serve
// --agw" (here in a thread of the same process), through two direwolf
// instances and the test channel. The time runs from the #BIN# header to
// the station's confirmation. It needs root for a network namespace of its
// own and direwolf; without them it says so and measures nothing.
//   hauler_air_bench [--benchmark_...]
#include <benchmark/benchmark.h>
#include <sched.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "platform/dosfs.h"
#include "standin/agw_link.h"
#include "standin/agw_serve.h"

namespace {

namespace fs = std::filesystem;
constexpr double kRawBytesPerSecond = 9600.0 / 8;

// The server's output, written by its thread and read by the main one.
class SharedText : public std::stringbuf {
 public:
  std::string Text() {
    std::lock_guard<std::recursive_mutex> l(m_);
    return str();
  }

 protected:
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    std::lock_guard<std::recursive_mutex> l(m_);
    return std::stringbuf::xsputn(s, n);
  }
  int_type overflow(int_type c) override {
    std::lock_guard<std::recursive_mutex> l(m_);
    return std::stringbuf::overflow(c);
  }

 private:
  std::recursive_mutex m_;
};

struct Air {
  fs::path dir;
  std::unique_ptr<hauler::DosFs> dos;
  std::thread server;
  SharedText serverText;
  std::ostream serverOut{&serverText};
  bool up = false;
} gAir;

bool Run(const std::string& command) {
  return std::system(command.c_str()) == 0;
}

bool StartAir() {
  if (unshare(CLONE_NEWNET) != 0) {
    std::cerr << "hauler_air_bench: no network namespace (needs root): "
                 "nothing measured\n";
    return false;
  }
  if (!Run("ip link set lo up") || !Run("command -v direwolf >/dev/null")) {
    std::cerr << "hauler_air_bench: no loopback or no direwolf: nothing "
                 "measured\n";
    return false;
  }
  char tmpl[] = "/tmp/hauler-air-bench-XXXXXX";
  if (!mkdtemp(tmpl)) return false;
  gAir.dir = tmpl;
  fs::create_directories(gAir.dir / "world" / "PI8KX");
  fs::create_directories(gAir.dir / "C" / "HAULER");
  if (!Run("bash " HAULER_AIR_SCRIPT " start " + (gAir.dir / "ch").string() +
           " --bin " HAULER_BIN_DIR " PA3XYZ PI8KX >/dev/null"))
    return false;
  gAir.up = true;
  gAir.dos = std::make_unique<hauler::DosFs>(
      std::map<char, std::string>{{'C', (gAir.dir / "C").string()}});
  gAir.server = std::thread([] {
    kxsim::ServeAgw(*gAir.dos, (gAir.dir / "world").string(), "C:\\HAULER\\",
                    "127.0.0.1:8001", 3, 10, gAir.serverOut);
  });
  // The stations are on the air once the server registered them.
  for (int i = 0; i < 100 && gAir.serverText.Text().find("on the air") ==
                                 std::string::npos;
       ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return true;
}

void StopAir() {
  if (gAir.server.joinable()) gAir.server.join();  // ends when idle
  if (gAir.up)
    Run("bash " HAULER_AIR_SCRIPT " stop " + (gAir.dir / "ch").string());
  if (!gAir.dir.empty()) fs::remove_all(gAir.dir);
}

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

void BM_UploadOverTheAir(benchmark::State& state) {
  std::string file;
  for (std::int64_t i = 0; i < state.range(0); ++i)
    file += static_cast<char>((i * 7 + i / 256) & 0xff);
  double bytes = 0, seconds = 0;
  for (auto _ : state) {
    kxsim::AgwOptions o;
    o.address = "127.0.0.1:8000";
    kxsim::AgwLink link(o);
    std::string text = link.Connect("PI8KX", "PA3XYZ").text;
    auto until = [&](const std::string& part) {
      return
          [&text, part](const std::string& t) { return Has(text + t, part); };
    };
    text += link.More(kxsim::Until::kText, until("PI8KX>")).text;
    text = link.Line("//WP \\BENCH.BIN").text;
    text += link.More(kxsim::Until::kText, until("OK, klaar")).text;
    auto start = std::chrono::steady_clock::now();
    text = link.SendNamedFile("BENCH.BIN", file).text;
    text += link.More(kxsim::Until::kText, until("BIN-RX OK")).text;
    double s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
            .count();
    if (!Has(text, "BIN-RX OK"))
      state.SkipWithError("the upload was not confirmed");
    state.SetIterationTime(s);
    bytes += static_cast<double>(file.size());
    seconds += s;
    link.Line("//D");
    link.Close();
  }
  double rate = seconds > 0 ? bytes / seconds : 0;
  state.counters["payload_B/s"] = rate;
  state.counters["ratio_to_raw"] = rate / kRawBytesPerSecond;
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_UploadOverTheAir)
    ->Arg(4 * 1024)
    ->Arg(16 * 1024)
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (!StartAir()) {
    StopAir();
    return 0;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  StopAir();
  return 0;
}
