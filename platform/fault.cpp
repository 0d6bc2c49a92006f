// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/fault.h"

#include "platform/dosfs.h"

namespace hauler::fault {

namespace {

// One process-wide state, replaced whole by Arm and Disarm, numbers the operations that reach
// Point and holds the number that is to fail.
struct State {
  long count = 0;
  long armed = 0;  // 0: none
  Mode mode = Mode::kError;
  bool off = false;
  bool recording = false;
  std::vector<std::string> log;
};

State& S() {
  static State s;
  return s;
}

}  // namespace

void Arm(long n, Mode mode) {
  State& s = S();
  s = State{};
  s.armed = n;
  s.recording = true;
  s.mode = mode;
}

void Disarm() { S() = State{}; }

long Operations() { return S().count; }

const std::vector<std::string>& Log() { return S().log; }

bool PoweredOff() { return S().off; }

void Point(std::string_view op, std::string_view path) {
  State& s = S();
  // An operation refused after the cut is neither counted nor logged, so PowerCut keeps carrying
  // the number of the one cut.
  if (s.off) throw PowerCut{s.count};
  ++s.count;
  if (s.recording) s.log.push_back(std::string(op) + " " + std::string(path));
  // Equality makes an injected error strike once: armed at 3, operation 4 passes again. An armed 0
  // never matches, as count is at least 1 here.
  if (s.count != s.armed) return;
  if (s.mode == Mode::kPowerCut) {
    s.off = true;
    throw PowerCut{s.count};
  }
  throw IoError(kDosWriteError, std::string(path),
                std::string("cannot ") + std::string(op) + " " +
                    std::string(path) + ": injected I/O error");
}

}  // namespace hauler::fault
