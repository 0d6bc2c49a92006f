// Terminal console backend on ncursesw.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "ui/console.h"

namespace hauler {

class Clock;

// Turns the bytes a terminal sends into BIOS key codes and mouse events:
// arrows, Home/End, PgUp/PgDn, Ins/Del and F1-F10 in their xterm and linux
// console forms, ESC letter as Alt+letter, Enter (CR or LF), Backspace
// (127 or 8), Tab, Ctrl+letter, UTF-8 back to CP437, SGR mouse reports
// (ESC [ < b ; col ; row M or m) with the buttons held.
class TerminalInput {
 public:
  // Decodes what is complete; an unfinished sequence waits for more.
  void Feed(std::string_view bytes);
  // Nothing more came: an unfinished sequence is taken as it stands (a
  // lone ESC is the Esc key).
  void Flush();
  bool Unfinished() const { return !pending_.empty(); }

  std::deque<std::uint16_t> keys;
  std::deque<MouseEvent> mouse;

 private:
  void Decode(bool final);
  size_t DecodeOne(std::string_view s, bool final);
  size_t DecodeCsi(std::string_view s, bool final);
  void Mouse(int b, int x, int y, bool release);
  std::string pending_;
  std::uint8_t held_ = 0;
};

// Takes the terminal (alternate screen, raw keys, mouse reporting).
// Throws ExitRequest{1, ...} when the terminal is smaller than 80x25.
// delays: false when HAULER_DELAYS=off.
std::unique_ptr<ConsoleBackend> MakeTerminalBackend(Clock& clock, bool delays);

}  // namespace hauler
