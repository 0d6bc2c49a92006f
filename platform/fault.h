// SPDX-License-Identifier: GPL-2.0-or-later
// A fault point in the file layer, for tests: every mutating operation
// (create, write, sync, rename, delete, truncate) passes through Point(),
// which counts it and, when armed, makes the chosen one fail with an I/O
// error or cut the power: the run ends at once and nothing after it
// happens, no clean-up included. Unarmed, Point() only counts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace hauler::fault {

enum class Mode {
  kError,     // the operation fails with IoError (101), nothing is changed
  kPowerCut,  // PowerCut is thrown, and every later operation is refused
};

// Thrown by a simulated power cut. Deliberately no std::exception: no
// handler of the program catches it, so it unwinds straight to the test.
struct PowerCut {
  long operation;  // 1-based number of the operation that was cut
};

// Make the nth mutating operation from now (1-based) fail as mode says;
// n = 0 arms nothing and only records. Resets the count and the log.
void Arm(long n, Mode mode);

// Back to counting only: no fault armed, power on, count and log reset.
void Disarm();

// Mutating operations since the last Arm or Disarm.
long Operations();

// "op path" of every operation since the last Arm or Disarm.
const std::vector<std::string>& Log();

// True after a simulated power cut, until Disarm: writers then leave
// everything as it lies (no flush, no removal of temporaries).
bool PoweredOff();

// Called by the file layer right before a mutating system call.
void Point(std::string_view op, std::string_view path);

}  // namespace hauler::fault
