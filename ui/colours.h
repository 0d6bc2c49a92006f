// SPDX-License-Identifier: GPL-2.0-or-later
// The text colours by name, as TextColor and TextBackground take them. An
// attribute byte holds the foreground (0..15) in bits 0-3, the background
// (0..7) in bits 4-6 and blinking in bit 7; TextBackground keeps only the
// low three bits of its colour, so a light colour given as background
// shows as its dark half (White as Light grey).
#pragma once

#include <cstdint>

namespace hauler {

enum Colour : int {
  kBlack = 0,
  kBlue = 1,
  kGreen = 2,
  kCyan = 3,
  kRed = 4,
  kMagenta = 5,
  kBrown = 6,
  kLightGray = 7,
  kDarkGray = 8,
  kLightBlue = 9,
  kLightGreen = 10,
  kLightCyan = 11,
  kLightRed = 12,
  kLightMagenta = 13,
  kYellow = 14,
  kWhite = 15,
};

// Added to a foreground colour for TextColor: the text blinks.
inline constexpr int kBlink = 128;

// The attribute byte of a foreground and a background colour.
constexpr std::uint8_t ColourAttr(int foreground, int background) {
  return static_cast<std::uint8_t>((background & 0x07) << 4 |
                                   (foreground & 0x0F) |
                                   (foreground > 15 ? 0x80 : 0));
}

// OpenWindow's colour word: the background in the high byte, the
// foreground in the low byte.
constexpr std::uint16_t WindowColours(int foreground, int background) {
  return static_cast<std::uint16_t>(background << 8 | foreground);
}

}  // namespace hauler
