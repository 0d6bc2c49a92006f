// SPDX-License-Identifier: GPL-2.0-or-later
// The clock: today's date, the hour, a monotonic count for bounds, and
// real waits.
#pragma once

#include <atomic>

namespace hauler {

struct TimeOfDay {
  int hour = 0;  // 0..23
  int minute = 0;
  int second = 0;
};

struct Date {
  int year = 1980;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual Date Today() const = 0;
  virtual int Hour() const = 0;  // 0..23
  // The time of day; a clock that knows only the hour gives HH:00:00.
  virtual TimeOfDay Now() const { return {Hour(), 0, 0}; }
  // Milliseconds from an arbitrary start that never go back (the bound of
  // a wait), unaffected by changes of the time of day.
  virtual long long MonotonicMs() const = 0;
  virtual void SleepMs(int ms) = 0;
};

// The system's local time; sleeps for real.
class SystemClock : public Clock {
 public:
  Date Today() const override;
  int Hour() const override;
  TimeOfDay Now() const override;
  long long MonotonicMs() const override;
  void SleepMs(int ms) override;
};

// A clock that stands still; waits take no time (tests). Its monotonic
// count is the time slept, so a bounded wait runs out at once.
class FixedClock : public Clock {
 public:
  FixedClock(Date d, int hour) : date(d), hour(hour) {}
  Date Today() const override { return date; }
  int Hour() const override { return hour; }
  long long MonotonicMs() const override { return slept; }
  void SleepMs(int ms) override { slept += ms; }
  Date date;
  int hour;
  long long slept = 0;
};

}  // namespace hauler
