// SPDX-License-Identifier: GPL-2.0-or-later
// The terminal's input bytes as BIOS key codes and mouse events. Pure: it
// reads no terminal and keeps no clock; the backend feeds it what it read
// and says when nothing more came.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "ui/console.h"

namespace hauler {

// Turns the bytes a terminal sends into BIOS key codes and mouse events:
// arrows, Home/End, PgUp/PgDn, Ins/Del and F1-F10 in their xterm and linux
// console forms, ESC letter as Alt+letter, Enter (CR or LF), Backspace
// (127 or 8), Tab, Ctrl+letter, UTF-8 back to CP437, SGR mouse reports
// (ESC [ < b ; col ; row M or m) with the buttons held. The escape
// sequences it knows stand in the tables of term_input.cpp.
class TerminalInput {
 public:
  // Decodes what is complete; an unfinished sequence waits for more.
  void Feed(std::string_view bytes);
  // Nothing more came: an unfinished sequence is taken as it stands (a
  // lone ESC is the Esc key).
  void Flush();
  bool Unfinished() const { return !pending_.empty(); }
  // Forgets an unfinished sequence (input that is thrown away).
  void DropUnfinished() { pending_.clear(); }

  std::deque<std::uint16_t> keys;
  std::deque<MouseEvent> mouse;

 private:
  void Decode(bool final);
  std::size_t DecodeOne(std::string_view s, bool final);
  std::size_t DecodeEscape(std::string_view s, bool final);
  std::size_t DecodeCsi(std::string_view s, bool final);
  std::size_t DecodeSs3(std::string_view s, bool final);
  void Key(std::uint16_t key) {
    if (key) keys.push_back(key);
  }
  void Mouse(int b, int x, int y, bool release);
  std::string pending_;
  std::uint8_t held_ = 0;
};

}  // namespace hauler
