// SPDX-License-Identifier: GPL-2.0-or-later
// A radio channel for tests: joins the audio of two or more software TNCs
// on one machine in real time. Every 10 ms each station gets the mix of
// what the others transmit, and silence when nobody does: the steady
// stream of samples keeps the receivers' carrier detect and clock going,
// where a plain cross-connect of the pipes stalls a half-duplex station.
// It can drop a whole transmission with a seeded probability, cut the
// channel after a given time (or on SIGUSR1), and log every transmission.
//
//   radio_channel [--rate HZ] [--drop P] [--seed N] [--cut-after SECONDS]
//                 [--log FILE] TX_FIFO:RX_FIFO TX_FIFO:RX_FIFO ...
//
// TX_FIFO is what a station writes (its transmitter audio: raw signed
// 16-bit mono samples), RX_FIFO what it reads as its receiver audio.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <random>
#include <string>
#include <vector>

namespace {

std::atomic<bool> gStop{false};
std::atomic<bool> gCut{false};

void OnStop(int) { gStop = true; }
void OnCut(int) { gCut = true; }

struct Station {
  std::string txPath, rxPath;
  int tx = -1, rx = -1;
  std::deque<int16_t> queue;     // transmitted samples not yet played out
  std::vector<uint8_t> partial;  // an odd byte left from the last read
  bool sending = false;          // inside a transmission
  bool dropped = false;          // this transmission does not arrive
  int quietTicks = 0;            // ticks without samples while sending
  double startedAt = 0;
  long long samples = 0;
};

double Now() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

int Usage(const char* why) {
  std::fprintf(stderr,
               "radio_channel: %s\n"
               "usage: radio_channel [--rate HZ] [--drop P] [--seed N] "
               "[--cut-after SECONDS] [--log FILE] TX:RX TX:RX...\n",
               why);
  return 64;
}

// Opens a FIFO without waiting for the other side: read and write both, so
// that neither end ever sees an end of file while the other restarts.
int OpenFifo(const std::string& path) {
  if (mkfifo(path.c_str(), 0600) != 0 && errno != EEXIST) return -1;
  int fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  return fd;
}

// Reads every sample waiting in the station's transmitter FIFO.
void Drain(Station& s) {
  uint8_t buf[8192];
  for (;;) {
    ssize_t n = read(s.tx, buf, sizeof buf);
    if (n <= 0) return;
    s.partial.insert(s.partial.end(), buf, buf + n);
    std::size_t whole = s.partial.size() / 2 * 2;
    for (std::size_t i = 0; i < whole; i += 2)
      s.queue.push_back(
          static_cast<int16_t>(s.partial[i] | (s.partial[i + 1] << 8)));
    s.partial.erase(s.partial.begin(), s.partial.begin() + whole);
  }
}

}  // namespace

int main(int argc, char** argv) {
  int rate = 48000;
  double drop = 0, cutAfter = -1;
  unsigned seed = 1;
  std::string logPath;
  std::vector<Station> st;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&]() -> const char* {
      return i + 1 < argc ? argv[++i] : nullptr;
    };
    const char* v = nullptr;
    if (a == "--help") {
      std::printf(
          "usage: radio_channel [--rate HZ] [--drop P] [--seed N] "
          "[--cut-after SECONDS] [--log FILE] TX:RX TX:RX...\n");
      return 0;
    } else if (a == "--rate") {
      if (!(v = next()) || (rate = std::atoi(v)) < 8000)
        return Usage("--rate HZ");
    } else if (a == "--drop") {
      if (!(v = next()) || (drop = std::atof(v)) < 0 || drop > 1)
        return Usage("--drop needs a probability from 0 to 1");
    } else if (a == "--seed") {
      if (!(v = next())) return Usage("--seed N");
      seed = static_cast<unsigned>(std::strtoul(v, nullptr, 10));
    } else if (a == "--cut-after") {
      if (!(v = next()) || (cutAfter = std::atof(v)) < 0)
        return Usage("--cut-after SECONDS");
    } else if (a == "--log") {
      if (!(v = next())) return Usage("--log FILE");
      logPath = v;
    } else if (a.rfind("--", 0) == 0) {
      return Usage(("unknown option " + a).c_str());
    } else {
      std::size_t c = a.find(':');
      if (c == std::string::npos) return Usage("a station is TX_FIFO:RX_FIFO");
      Station s;
      s.txPath = a.substr(0, c);
      s.rxPath = a.substr(c + 1);
      st.push_back(s);
    }
  }
  if (st.size() < 2) return Usage("two stations or more");
  for (Station& s : st) {
    s.tx = OpenFifo(s.txPath);
    s.rx = OpenFifo(s.rxPath);
    if (s.tx < 0 || s.rx < 0) {
      std::fprintf(stderr, "radio_channel: cannot open %s or %s: %s\n",
                   s.txPath.c_str(), s.rxPath.c_str(), std::strerror(errno));
      return 2;
    }
    // The receiver side never blocks us; a full pipe loses samples, which
    // only happens when a station stopped reading.
  }
  FILE* log = logPath.empty() ? nullptr : std::fopen(logPath.c_str(), "a");
  std::signal(SIGTERM, OnStop);
  std::signal(SIGINT, OnStop);
  std::signal(SIGUSR1, OnCut);
  std::signal(SIGPIPE, SIG_IGN);

  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> uni(0.0, 1.0);
  const int tick = rate / 100;  // samples per 10 ms
  const double t0 = Now();
  timespec next;
  clock_gettime(CLOCK_MONOTONIC, &next);
  std::vector<int32_t> mix(tick);
  std::vector<uint8_t> out(2 * tick);
  long long ticks = 0;
  bool cutNoted = false;
  while (!gStop) {
    next.tv_nsec += 10 * 1000 * 1000;
    if (next.tv_nsec >= 1000000000) {
      next.tv_nsec -= 1000000000;
      ++next.tv_sec;
    }
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
    ++ticks;
    double t = Now() - t0;
    bool cut = gCut || (cutAfter >= 0 && t >= cutAfter);
    if (cut && !cutNoted && log) {
      std::fprintf(log, "%.3f cut\n", t);
      std::fflush(log);
    }
    cutNoted = cutNoted || cut;
    // Each station's next 10 ms: what it transmits in that time.
    std::vector<std::vector<int16_t>> chunk(st.size());
    for (std::size_t j = 0; j < st.size(); ++j) {
      Station& s = st[j];
      Drain(s);
      std::size_t n = std::min<std::size_t>(tick, s.queue.size());
      if (n > 0) {
        if (!s.sending) {
          s.sending = true;
          s.dropped = cut || (drop > 0 && uni(rng) < drop);
          s.startedAt = t;
          s.samples = 0;
        }
        s.quietTicks = 0;
        chunk[j].assign(s.queue.begin(), s.queue.begin() + n);
        s.queue.erase(s.queue.begin(), s.queue.begin() + n);
        s.samples += n;
        if (s.dropped || cut) chunk[j].clear();
      } else if (s.sending && ++s.quietTicks >= 3) {
        // 30 ms without a sample: the transmission is over.
        if (log) {
          std::fprintf(log, "%.3f station %zu sent %.3f s%s\n", s.startedAt, j,
                       static_cast<double>(s.samples) / rate,
                       s.dropped ? " (dropped)" : "");
          std::fflush(log);
        }
        s.sending = false;
      }
    }
    for (std::size_t i = 0; i < st.size(); ++i) {
      std::fill(mix.begin(), mix.end(), 0);
      for (std::size_t j = 0; j < st.size(); ++j) {
        if (j == i) continue;
        for (std::size_t k = 0; k < chunk[j].size(); ++k) mix[k] += chunk[j][k];
      }
      for (int k = 0; k < tick; ++k) {
        int32_t v = std::clamp<int32_t>(mix[k], -32768, 32767);
        out[2 * k] = static_cast<uint8_t>(v & 0xff);
        out[2 * k + 1] = static_cast<uint8_t>((v >> 8) & 0xff);
      }
      ssize_t w = write(st[i].rx, out.data(), out.size());
      (void)w;
    }
  }
  if (log) std::fclose(log);
  for (Station& s : st) {
    close(s.tx);
    close(s.rx);
  }
  return 0;
}
