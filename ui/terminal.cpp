// SPDX-License-Identifier: GPL-2.0-or-later
// The terminal backend: shows the Screen through ncursesw and reads the
// terminal's input bytes for the decoder of term_input.h; the signal
// handlers are in terminal_signals.cpp.
#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include "ui/terminal.h"

#include <langinfo.h>
#include <ncursesw/curses.h>
#include <ncursesw/term.h>
#undef buttons  // a terminfo name, and a MouseEvent member
#include <poll.h>
#include <termios.h>  // tcflush
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "ui/cp437.h"
#include "ui/keys.h"
#include "ui/term_input.h"
#include "ui/terminal_signals.h"

namespace hauler {

namespace {

constexpr const char* kMouseOn = "\x1b[?1002h\x1b[?1006h";
constexpr const char* kMouseOff = "\x1b[?1006l\x1b[?1002l";
constexpr int kEscWaitMs = 25;  // ESC followed by nothing this long is Esc
// A look for input that finds nothing waits this long for some to come:
// briefly right after input was taken, as a program reads what was typed
// ahead; a few tens of milliseconds once a look found nothing, as a
// program that shows its progress may look for a key between its steps;
// and once a look found nothing and the screen has not changed since, the
// program only waits for input, and so does the look: until input, a
// resize or a signal comes, or a second has passed (a wake that costs one
// poll, so that a program that looks for keys while it works without
// showing anything still goes on). Input ends every wait at once, so a key
// or click is taken as soon as it comes.
constexpr int kBriefWaitMs = 5;
constexpr int kIdleWaitMs = 30;
constexpr int kRestWaitMs = 1000;

std::string TooSmallMessage(int rows, int cols) {
  return "Niet in een TekstMode!\nHAULER heeft een terminal van minstens "
         "80x25 nodig (nu " +
         std::to_string(cols) + "x" + std::to_string(rows) + ").";
}

// Output needs a UTF-8 locale; take the user's, else a UTF-8 one.
void UseUtf8Locale() {
  std::setlocale(LC_ALL, "");
  const char* cs = nl_langinfo(CODESET);
  if (cs && std::strcmp(cs, "UTF-8") == 0) return;
  for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"})
    if (std::setlocale(LC_CTYPE, name)) return;
}

const char* TermString(const char* cap) {
  char* s = tigetstr(const_cast<char*>(cap));
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return nullptr;
  return s;
}

// DOS colour number (0..7) to the curses colour.
constexpr short kCursesColour[8] = {COLOR_BLACK,  COLOR_BLUE, COLOR_GREEN,
                                    COLOR_CYAN,   COLOR_RED,  COLOR_MAGENTA,
                                    COLOR_YELLOW, COLOR_WHITE};

class TerminalBackend : public ConsoleBackend {
 public:
  TerminalBackend(Clock& clock, bool delays) : clock_(clock), delays_(delays) {}
  ~TerminalBackend() override { Restore(); }

  void Take();

  void Present(const Screen& screen) override;
  bool KeyWaiting() override;
  std::uint16_t ReadKey() override;
  std::optional<MouseEvent> PollMouse() override;
  void Delay(int ms) override {
    if (delays_ && ms > 0) clock_.SleepMs(ms);
  }
  void Sound(int hz) override {
    if (hz > 0 && active_) beep();
  }
  void Restore() override;
  void PrintAfterRestore(const std::string& line) override;

 private:
  void InitColours();
  void DrawCell(int row, int col, Cell c);
  void ShowTooSmall();
  void CheckSize();
  void DropInput();
  bool Fill(int timeoutMs);
  void Pump(int timeoutMs);
  int WaitMs() const {
    return !idle_ ? kBriefWaitMs : drew_ ? kIdleWaitMs : kRestWaitMs;
  }
  // A look for input has been made.
  void Looked() {
    idle_ = keys_.empty() && mouse_.empty();
    drew_ = false;
  }

  Clock& clock_;
  bool delays_;
  SCREEN* scr_ = nullptr;
  bool active_ = false;
  TerminalSignals signals_;
  int rows_ = 0, cols_ = 0;
  bool small_ = false, noticeShown_ = false;
  bool colours16_ = false, colours_ = false;
  Cell shown_[Screen::kRows][Screen::kCols];
  bool valid_ = false;  // shown_ is what the terminal shows
  int cursorState_ = -1;
  int cursorRow_ = -1, cursorCol_ = -1;  // where the terminal's cursor is
  int lastBells_ = 0;
  const Screen* last_ = nullptr;
  TerminalInput input_;
  std::deque<std::uint16_t>& keys_ = input_.keys;
  std::deque<MouseEvent>& mouse_ = input_.mouse;
  bool eof_ = false;
  bool idle_ = false;  // the last look for input found nothing
  bool drew_ = false;  // the terminal was updated since that look
};

void TerminalBackend::Take() {
  UseUtf8Locale();
  int rows = 0, cols = 0;
  if (TerminalSize(rows, cols) &&
      (rows < Screen::kRows || cols < Screen::kCols))
    throw ExitRequest{1, TooSmallMessage(rows, cols)};

  signals_.Watch();

  // A terminal without cursor addressing shows no text screen.
  int err = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &err) == OK) {
    const bool addressable = TermString("cup") != nullptr;
    del_curterm(cur_term);
    if (!addressable) {
      signals_.Release();
      const char* term = std::getenv("TERM");
      throw ExitRequest{1, std::string("Niet in een TekstMode!\nHAULER kan "
                                       "deze terminal niet gebruiken (TERM=") +
                               (term ? term : "") + ")."};
    }
  }
  scr_ = newterm(nullptr, stdout, stdin);
  if (scr_ == nullptr) {
    signals_.Release();
    const char* term = std::getenv("TERM");
    throw ExitRequest{1, std::string("Niet in een TekstMode!\nHAULER kent de "
                                     "terminal niet (TERM=") +
                             (term ? term : "") + ")."};
  }
  set_term(scr_);
  active_ = true;

  // The sequence that gives the terminal back, for the signal handler.
  std::string seq = kMouseOff;
  for (const char* cap : {"sgr0", "cnorm", "rmcup"})
    if (const char* s = TermString(cap)) seq += s;
  if (!TermString("rmcup")) seq += "\x1b[?1049l";
  signals_.Arm(seq);

  raw();
  noecho();
  nonl();
  keypad(stdscr, FALSE);
  nodelay(stdscr, TRUE);
  meta(stdscr, TRUE);
  scrollok(stdscr, FALSE);
  leaveok(stdscr, FALSE);

  getmaxyx(stdscr, rows_, cols_);
  if (TerminalSize(rows, cols)) {
    rows_ = rows;
    cols_ = cols;
  }
  if (rows_ < Screen::kRows || cols_ < Screen::kCols) {
    const std::string msg = TooSmallMessage(rows_, cols_);
    Restore();
    throw ExitRequest{1, msg};
  }
  InitColours();
  std::fflush(stdout);
  ssize_t ignored = write(STDOUT_FILENO, kMouseOn, std::strlen(kMouseOn));
  (void)ignored;
}

void TerminalBackend::InitColours() {
  if (!has_colors()) return;
  start_color();
  colours_ = true;
  colours16_ = COLORS >= 16 && COLOR_PAIRS > 8 * 16;
  const int fgCount = colours16_ ? 16 : 8;
  for (int bg = 0; bg < 8; ++bg)
    for (int fg = 0; fg < fgCount; ++fg) {
      const int pair = 1 + bg * fgCount + fg;
      if (pair >= COLOR_PAIRS) continue;
      const short f =
          static_cast<short>(kCursesColour[fg & 7] + ((fg & 8) ? 8 : 0));
      init_pair(static_cast<short>(pair), f, kCursesColour[bg]);
    }
}

void TerminalBackend::DrawCell(int row, int col, Cell c) {
  wchar_t wc[2] = {static_cast<wchar_t>(Cp437ToUnicode(c.ch)), 0};
  attr_t a = A_NORMAL;
  int pair = 0;
  const int fg = c.attr & 0x0F, bg = (c.attr >> 4) & 0x07;
  if (colours_) {
    if (colours16_) {
      pair = 1 + bg * 16 + fg;
    } else {
      pair = 1 + bg * 8 + (fg & 7);
      if (fg & 8) a |= A_BOLD;
    }
    if (pair >= COLOR_PAIRS) pair = 0;
  } else if (bg != 0) {
    a |= A_REVERSE;
  }
  if (c.attr & 0x80) a |= A_BLINK;
  cchar_t cc;
  setcchar(&cc, wc, a, static_cast<short>(pair), nullptr);
  // The bottom-right cell of the terminal may report ERR; it is drawn.
  mvadd_wch(row, col, &cc);
}

void TerminalBackend::ShowTooSmall() {
  if (noticeShown_) return;
  erase();
  attrset(A_NORMAL);
  mvaddstr(0, 0, "Terminal te klein: minstens 80x25 nodig");
  const std::string now =
      "(nu " + std::to_string(cols_) + "x" + std::to_string(rows_) + ")";
  if (rows_ > 1) mvaddstr(1, 0, now.c_str());
  curs_set(0);
  cursorState_ = -1;
  refresh();
  noticeShown_ = true;
  drew_ = true;
}

// A new size, or a size too small for a while since the last look. While
// the terminal is too small the notice stands instead of the screen, and
// no input reaches the program: what was typed before and not yet taken is
// dropped when the notice appears, and what was typed while it stood is
// dropped when the terminal grows back, so that nothing acts unseen.
void TerminalBackend::CheckSize() {
  // Without a resize signal the size is the one last read: no look.
  if (!active_ || !TerminalSignals::TakeResized()) return;
  int rows = 0, cols = 0;
  if (!TerminalSize(rows, cols)) return;
  const bool sawSmall = TerminalSignals::TakeSawSmall();
  const bool resized = rows != rows_ || cols != cols_;
  if (!resized && !(sawSmall && !small_)) return;
  const bool wasSmall = small_ || sawSmall;
  rows_ = rows;
  cols_ = cols;
  if (resized) resizeterm(rows, cols);
  small_ = rows < Screen::kRows || cols < Screen::kCols;
  noticeShown_ = false;
  valid_ = false;
  cursorRow_ = cursorCol_ = -1;
  if (small_ || wasSmall) DropInput();
  if (small_) {
    ShowTooSmall();
  } else {
    clear();  // repaint everything, the terminal's contents are unknown
    if (last_) Present(*last_);
  }
}

void TerminalBackend::DropInput() {
  tcflush(STDIN_FILENO, TCIFLUSH);
  input_.DropUnfinished();
  keys_.clear();
  mouse_.clear();
}

void TerminalBackend::Present(const Screen& screen) {
  if (!active_) return;
  last_ = &screen;
  CheckSize();
  if (small_) {
    ShowTooSmall();
    return;
  }
  bool changed = false;
  if (screen.bells > lastBells_) {
    beep();
    changed = true;
  }
  lastBells_ = screen.bells;
  for (int r = 0; r < Screen::kRows; ++r)
    for (int c = 0; c < Screen::kCols; ++c) {
      const Cell cell = screen.At(c + 1, r + 1);
      if (valid_ && shown_[r][c] == cell) continue;
      DrawCell(r, c, cell);
      shown_[r][c] = cell;
      changed = true;
    }
  valid_ = true;
  const int visible = screen.cursorVisible ? 1 : 0;
  if (visible != cursorState_) {
    curs_set(visible);
    cursorState_ = visible;
    changed = true;
  }
  const Rect clip = screen.ClipWindow();
  const int row = clip.y1 + screen.WhereY() - 2;
  const int col = clip.x1 + screen.WhereX() - 2;
  // An unchanged screen costs no update: a waiting menu presents it many
  // times a second.
  if (!changed && row == cursorRow_ && col == cursorCol_) return;
  move(row, col);
  cursorRow_ = row;
  cursorCol_ = col;
  refresh();
  drew_ = true;
}

void TerminalBackend::Restore() {
  if (!active_) return;
  active_ = false;
  signals_.Disarm();
  curs_set(1);
  attrset(A_NORMAL);
  refresh();
  endwin();
  std::fflush(stdout);
  ssize_t ignored = write(STDOUT_FILENO, kMouseOff, std::strlen(kMouseOff));
  (void)ignored;
  delscreen(scr_);
  scr_ = nullptr;
  signals_.Release();
}

void TerminalBackend::PrintAfterRestore(const std::string& line) {
  Restore();
  std::string out;
  for (unsigned char c : line) {
    if (c == '\n' || c == '\r' || c == '\t')
      out.push_back(static_cast<char>(c));
    else
      AppendUtf8(out, Cp437ToUnicode(c));
  }
  out += '\n';
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
}

// Reads what the terminal sent within timeoutMs; true when bytes came.
bool TerminalBackend::Fill(int timeoutMs) {
  // A resize wakes the wait too; CheckSize then reads the new size.
  struct pollfd p[2] = {{STDIN_FILENO, POLLIN, 0},
                        {TerminalSignals::ResizeFd(), POLLIN, 0}};
  const int r = poll(p, p[1].fd >= 0 ? 2 : 1, timeoutMs);
  if (r <= 0) return false;
  if (p[1].fd >= 0 && p[1].revents != 0) TerminalSignals::DrainResizeFd();
  if (p[0].revents == 0) return false;
  char buf[4096];
  const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
  if (n > 0) {
    input_.Feed(std::string_view(buf, static_cast<size_t>(n)));
    return true;
  }
  if (n == 0 || (errno != EINTR && errno != EAGAIN)) eof_ = true;
  return false;
}

void TerminalBackend::Pump(int timeoutMs) {
  CheckSize();
  if (eof_) throw ExitRequest{1, ""};
  Fill(input_.Unfinished() ? 0 : timeoutMs);
  // An unfinished sequence: wait a moment for its rest, else take it as
  // it stands (a lone ESC is the Esc key).
  while (input_.Unfinished())
    if (!Fill(kEscWaitMs)) input_.Flush();
  CheckSize();
  if (small_) {  // typed while the notice stands: dropped
    keys_.clear();
    mouse_.clear();
  }
}

bool TerminalBackend::KeyWaiting() {
  Pump(keys_.empty() && mouse_.empty() ? WaitMs() : 0);
  Looked();
  return !keys_.empty();
}

std::uint16_t TerminalBackend::ReadKey() {
  // Until a key comes; a resize or a signal ends the poll for a look at
  // the size and at the end of the input.
  while (keys_.empty()) Pump(-1);
  idle_ = false;
  const std::uint16_t key = keys_.front();
  keys_.pop_front();
  return key;
}

std::optional<MouseEvent> TerminalBackend::PollMouse() {
  Pump(keys_.empty() && mouse_.empty() ? WaitMs() : 0);
  Looked();
  if (mouse_.empty()) return std::nullopt;
  const MouseEvent e = mouse_.front();
  mouse_.pop_front();
  return e;
}

}  // namespace

std::unique_ptr<ConsoleBackend> MakeTerminalBackend(Clock& clock, bool delays) {
  auto backend = std::make_unique<TerminalBackend>(clock, delays);
  backend->Take();
  return backend;
}

}  // namespace hauler
