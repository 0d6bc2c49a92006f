// SPDX-License-Identifier: GPL-2.0-or-later
// The terminal backend's signals: a fatal signal gives the terminal back
// before the program ends; a resize interrupts a waiting poll(2) and notes
// a size too small for the screen.
#pragma once

#include <signal.h>

#include <string_view>

namespace hauler {

// The terminal's size in cells; false when it cannot be read.
bool TerminalSize(int& rows, int& cols);

class TerminalSignals {
 public:
  // Saves the terminal's modes and installs the resize handler.
  void Watch();
  // From now on SIGTERM, SIGHUP, SIGINT and SIGQUIT write restore to
  // stdout, give the saved modes back and end with 128 + the signal.
  void Arm(std::string_view restore);
  // A fatal signal now only ends the program (the terminal is being given
  // back in order).
  void Disarm();
  // Puts back the handlers that were there before (idempotent).
  void Release();
  // True once after a resize to a size below 80x25, also when the
  // terminal has grown back since.
  static bool TakeSawSmall();

 private:
  bool watching_ = false, armed_ = false;
  struct sigaction oldFatal_[4] = {};
  struct sigaction oldWinch_ {};
};

}  // namespace hauler
