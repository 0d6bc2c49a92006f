// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/terminal_signals.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>

#include "ui/screen.h"

namespace hauler {

namespace {

constexpr int kFatalSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

// What the handlers need. A handler can reach no object, so this one
// record is file-wide; it is written only while the terminal is being
// taken or given back (and g_state.sawSmall and g_state.resized by the
// resize handler), and read by the handlers with async-signal-safe calls
// only: write(2), tcsetattr(3), _exit(2), and TIOCGWINSZ, one plain
// system call.
struct HandlerState {
  volatile sig_atomic_t active = 0;
  volatile sig_atomic_t sawSmall = 0;
  volatile sig_atomic_t resized = 0;
  int wakeRead = -1, wakeWrite = -1;  // the resize pipe
  bool haveTermios = false;
  struct termios termios {};
  char seq[256] = {};
  size_t seqLen = 0;
};
HandlerState g_state;

extern "C" void OnFatalSignal(int sig) {
  HandlerState& g = g_state;
  if (g.active) {
    ssize_t ignored = write(STDOUT_FILENO, g.seq, g.seqLen);
    (void)ignored;
    if (g.haveTermios) tcsetattr(STDIN_FILENO, TCSAFLUSH, &g.termios);
  }
  _exit(128 + sig);
}

// Wakes a waiting poll(2) so that a new size is seen at once (the pipe
// also wakes one that only begins after the signal), and notes a size too
// small for the screen, which the backend may not see itself when the
// terminal grows back during a delay. errno is kept for the code the
// signal interrupted.
extern "C" void OnWinch(int) {
  const int savedErrno = errno;
  int rows = 0, cols = 0;
  if (TerminalSize(rows, cols) &&
      (rows < Screen::kRows || cols < Screen::kCols))
    g_state.sawSmall = 1;
  g_state.resized = 1;
  if (g_state.wakeWrite >= 0) {
    ssize_t ignored = write(g_state.wakeWrite, "", 1);  // full: awake anyway
    (void)ignored;
  }
  errno = savedErrno;
}

}  // namespace

bool TerminalSize(int& rows, int& cols) {
  struct winsize ws {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 ||
      ws.ws_col == 0)
    return false;
  rows = ws.ws_row;
  cols = ws.ws_col;
  return true;
}

void TerminalSignals::Watch() {
  g_state.haveTermios = tcgetattr(STDIN_FILENO, &g_state.termios) == 0;
  g_state.sawSmall = 0;
  g_state.resized = 0;
  int wake[2];
  if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) == 0) {
    g_state.wakeRead = wake[0];
    g_state.wakeWrite = wake[1];
  }
  struct sigaction winch {};
  winch.sa_handler = OnWinch;
  sigemptyset(&winch.sa_mask);
  sigaction(SIGWINCH, &winch, &oldWinch_);
  watching_ = true;
}

void TerminalSignals::Arm(std::string_view restore) {
  HandlerState& g = g_state;
  g.seqLen = std::min(restore.size(), sizeof g.seq);
  std::memcpy(g.seq, restore.data(), g.seqLen);
  g.active = 1;
  struct sigaction fatal {};
  fatal.sa_handler = OnFatalSignal;
  sigemptyset(&fatal.sa_mask);
  for (size_t i = 0; i < std::size(kFatalSignals); ++i)
    sigaction(kFatalSignals[i], &fatal, &oldFatal_[i]);
  armed_ = true;
}

void TerminalSignals::Disarm() { g_state.active = 0; }

void TerminalSignals::Release() {
  Disarm();
  if (armed_)
    for (size_t i = 0; i < std::size(kFatalSignals); ++i)
      sigaction(kFatalSignals[i], &oldFatal_[i], nullptr);
  if (watching_) {
    sigaction(SIGWINCH, &oldWinch_, nullptr);
    for (int* fd : {&g_state.wakeRead, &g_state.wakeWrite})
      if (*fd >= 0) {
        ::close(*fd);
        *fd = -1;
      }
  }
  armed_ = watching_ = false;
}

bool TerminalSignals::TakeSawSmall() {
  const bool saw = g_state.sawSmall != 0;
  g_state.sawSmall = 0;
  return saw;
}

bool TerminalSignals::TakeResized() {
  const bool resized = g_state.resized != 0;
  g_state.resized = 0;
  return resized;
}

int TerminalSignals::ResizeFd() { return g_state.wakeRead; }

void TerminalSignals::DrainResizeFd() {
  char buf[64];
  if (g_state.wakeRead >= 0)
    while (read(g_state.wakeRead, buf, sizeof buf) > 0) {
    }
}

}  // namespace hauler
