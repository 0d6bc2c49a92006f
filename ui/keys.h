// SPDX-License-Identifier: GPL-2.0-or-later
// BIOS key codes: scan code * 256 + character.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace hauler {

enum : std::uint16_t {
  kKeyEnter = 0x1C0D,
  kKeyEsc = 0x011B,
  kKeyBackspace = 0x0E08,
  kKeyTab = 0x0F09,
  kKeySpace = 0x3920,
  kKeyUp = 0x4800,
  kKeyDown = 0x5000,
  kKeyLeft = 0x4B00,
  kKeyRight = 0x4D00,
  kKeyHome = 0x4700,
  kKeyEnd = 0x4F00,
  kKeyPgUp = 0x4900,
  kKeyPgDn = 0x5100,
  kKeyIns = 0x5200,
  kKeyDel = 0x5300,
  kKeyF1 = 0x3B00,  // F1..F10 = 0x3B00..0x4400
  kKeyF10 = 0x4400,
  kKeyShiftTab = 0x0F00,
  kKeyCtrlAt = 0x0300,  // Ctrl-@ (character 0)
  kKeyCtrlY = 0x1519,
};

// F1..F10 by number.
constexpr std::uint16_t FunctionKey(int n) {
  return static_cast<std::uint16_t>(kKeyF1 + (n - 1) * 0x100);
}

// The character and the scan code of a BIOS key code; an extended key has
// character 0.
constexpr std::uint8_t CharOf(std::uint16_t key) {
  return static_cast<std::uint8_t>(key & 0xFF);
}
constexpr std::uint8_t ScanOf(std::uint16_t key) {
  return static_cast<std::uint8_t>(key >> 8);
}

// Scan code of a key on the US layout for a character (0 when none).
std::uint8_t ScanCodeOf(std::uint8_t ch);
// BIOS code of a typed CP437 character.
std::uint16_t KeyOfChar(std::uint8_t ch);
// Alt + letter (A..Z, any case): character 0 and the letter's scan code.
std::uint16_t AltKey(char letter);
// Ctrl + letter: character 1..26 and the letter's scan code.
std::uint16_t CtrlKey(char letter);
// The key named as in key scripts ("Enter", "F1", "Alt-X", "Ctrl-Y", ...).
std::optional<std::uint16_t> KeyByName(std::string_view name);

}  // namespace hauler
