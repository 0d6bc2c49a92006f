// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace hauler {

namespace {

std::tm LocalNow() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  // Fills the caller's own tm, where localtime would share one static buffer between threads.
  localtime_r(&t, &tm);
  return tm;
}

}  // namespace

Date SystemClock::Today() const {
  std::tm tm = LocalNow();
  // tm_year counts from 1900 and tm_mon from 0, so 99 and 11 become 1999 and 12.
  return Date{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

int SystemClock::Hour() const { return LocalNow().tm_hour; }

TimeOfDay SystemClock::Now() const {
  // One reading serves all three fields; separate ones could straddle a change of minute or hour.
  std::tm tm = LocalNow();
  return TimeOfDay{tm.tm_hour, tm.tm_min, tm.tm_sec};
}

long long SystemClock::MonotonicMs() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void SystemClock::SleepMs(int ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace hauler
