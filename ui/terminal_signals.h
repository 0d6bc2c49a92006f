// SPDX-License-Identifier: GPL-2.0-or-later
// The terminal backend's signals: a fatal signal gives the terminal back
// before the program ends; a resize wakes a waiting poll(2), notes that
// the size is worth a look and notes a size too small for the screen.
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
  // True once after a resize of any kind: only then can the size differ
  // from the last one read.
  static bool TakeResized();
  // The read end of a pipe that each resize writes a byte to, for a
  // poll(2) to watch beside the input: the resize then ends the wait
  // however shortly before it the wait began. -1 while not watching.
  static int ResizeFd();
  // Empties that pipe.
  static void DrainResizeFd();

 private:
  bool watching_ = false, armed_ = false;
  struct sigaction oldFatal_[4] = {};
  struct sigaction oldWinch_ {};
};

}  // namespace hauler
