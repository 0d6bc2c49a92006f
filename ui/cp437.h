// SPDX-License-Identifier: GPL-2.0-or-later
// Code page 437 and Unicode: the terminal shows the screen's CP437 cells
// as Unicode, typed UTF-8 comes back as CP437, and the screen log is UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hauler {

// The glyph of a CP437 byte (0..31 and 127 as the text-mode glyphs).
char32_t Cp437ToUnicode(std::uint8_t ch);
// The CP437 byte of a code point; code points below 32 map to themselves.
std::optional<std::uint8_t> UnicodeToCp437(char32_t cp);

void AppendUtf8(std::string& out, char32_t cp);
std::string Cp437ToUtf8(std::string_view text);
// UTF-8 to CP437: characters without a CP437 glyph become '?', bytes that
// are no UTF-8 are kept as they are.
std::string Utf8ToCp437(std::string_view text);

// Length of the UTF-8 sequence a lead byte opens (0 for no lead byte).
int Utf8SequenceLength(std::uint8_t lead);
// One complete UTF-8 sequence; nullopt when malformed.
std::optional<char32_t> DecodeUtf8(std::string_view seq);

}  // namespace hauler
