// SPDX-License-Identifier: GPL-2.0-or-later
// Text and path helpers shared by every part of HAULER.
// Texts are byte strings in code page 437; nothing here knows about Unicode.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace hauler {

// Longest text the program keeps in one string (DOS strings hold 255 bytes).
inline constexpr std::size_t kMaxText = 255;

// The text cut to at most n characters.
std::string Cut(std::string_view text, std::size_t n = kMaxText);

// Decimal digits of n, "-" in front when negative, no blanks or leading zeros.
std::string IntToText(std::int64_t n);

// "~" and the last n-1 characters when text is longer than n, else the text.
std::string ShortenLeft(std::string_view text, int n);

// Decimal digits of n, with a leading "0" when that is one digit.
std::string TwoDigitText(unsigned n);

// The text without any blank (character 32).
std::string StripSpaces(std::string_view text);

// a..z upper-cased, every other byte unchanged.
std::string UpperText(std::string_view text);

// First 8 characters, cut before the last dot among them.
std::string BaseName8(std::string_view name);

// Characters after the last backslash, or the whole path.
std::string FileNameOf(std::string_view path);

// Backslash appended when the last character is not one, blanks removed,
// upper-cased (in this order).
std::string NormaliseDir(std::string_view path);

// 21-column listing line: base name, extension at column 10, size
// right-aligned ending in column 21.
std::string ListingLine(std::string_view name, std::int64_t size);
// ListingLine(name, size) appended to out.
void AppendListingLine(std::string& out, std::string_view name,
                       std::int64_t size);

// How a number may be written for the number reader.
struct NumberForm {
  bool blanks = true;  // leading blanks are skipped
  bool sign = true;    // an optional "+" or "-"
  bool hex = true;     // "$" and hexadecimal digits after the sign
  std::int32_t min = std::numeric_limits<std::int32_t>::min();
  std::int32_t max = std::numeric_limits<std::int32_t>::max();
};

// The one number reader of the program: in its full form leading blanks
// skipped, optional sign, decimal digits, or "$" and hexadecimal digits
// after the sign. Anything else (a trailing blank too), or a value outside
// [min, max], is no number. A magnitude beyond 2^31 is none in any form.
std::optional<std::int32_t> ReadNumber(std::string_view text,
                                       const NumberForm& form = {});

// Blanks, a sign and decimal digits, within 16 bits.
inline constexpr NumberForm kDecimal16{
    .hex = false, .min = -32768, .max = 32767};
// Blanks, a sign and decimal digits.
inline constexpr NumberForm kDecimal{.hex = false};
// Decimal digits and nothing else.
inline constexpr NumberForm kDigits{
    .blanks = false, .sign = false, .hex = false, .min = 0};

// The full reader with 0 for no number.
std::int32_t TextToNumber(std::string_view text);

// The same reader for 16-bit fields: a value outside the signed 16-bit
// range gives 0.
std::int16_t TextToNumber16(std::string_view text);

// A file name that may stand in a DOS command line: not empty, not "." or
// "..", no blank or control character, none of " * + , ; < = > ? [ ] |,
// and no "/" or "\".
bool IsValidDosName(std::string_view name);

// A path that may stand in a DOS command line: the same characters are
// forbidden as in a name, but "\", "/" and ":" may separate its parts.
// Not empty, and its file name part (after the last separator) is a valid
// name.
bool IsValidDosPath(std::string_view path);

// A path that names its drive, "X:..." (X a letter in either case): a DOS
// path, as opposed to a host path.
bool HasDriveLetter(std::string_view path);

}  // namespace hauler
