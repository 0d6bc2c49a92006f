// SPDX-License-Identifier: GPL-2.0-or-later
// CP437 to Unicode and back.
#include "ui/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace hauler {
namespace {

// Starts at 1 because byte 0 shows as a blank, and a blank converts back to 0x20, so 0 cannot
// round trip.
TEST(Cp437Test, EveryByteRoundTrips) {
  std::string all;
  for (int b = 1; b < 256; ++b) {
    const char32_t cp = Cp437ToUnicode(static_cast<std::uint8_t>(b));
    EXPECT_EQ(UnicodeToCp437(cp), std::optional<std::uint8_t>(b)) << b;
    all.push_back(static_cast<char>(b));
  }
  EXPECT_EQ(Utf8ToCp437(Cp437ToUtf8(all)), all);
}

TEST(Cp437Test, Glyphs) {
  struct Case {
    std::uint8_t ch;
    char32_t cp;
  };
  const Case cases[] = {{0x00, U' '},      {0x01, U'\u263A'}, {0x07, U'\u2022'},
                        {0x1F, U'\u25BC'}, {'A', U'A'},       {0x7F, U'\u2302'},
                        {0x82, U'\u00E9'}, {0xB0, U'\u2591'}, {0xC9, U'\u2554'},
                        {0xDB, U'\u2588'}, {0xE1, U'\u00DF'}, {0xFE, U'\u25A0'},
                        {0xFF, U'\u00A0'}};
  // The plus prints the byte as a number in a failure message, not as a character.
  for (const auto& c : cases) EXPECT_EQ(Cp437ToUnicode(c.ch), c.cp) << +c.ch;
  EXPECT_EQ(Cp437ToUtf8("\xC9\xCD\xBB"), "\u2554\u2550\u2557");
}

TEST(Cp437Test, Utf8Input) {
  EXPECT_EQ(Utf8ToCp437("caf\xC3\xA9"), "caf\x82");
  EXPECT_EQ(Utf8ToCp437("\xE2\x82\xAC"), "?");  // euro: no CP437 glyph
  // 0x82 only continues a UTF-8 character and cannot start one.
  EXPECT_EQ(Utf8ToCp437("a\x82z"), "a\x82z");   // no UTF-8: kept as bytes
  EXPECT_EQ(Utf8ToCp437("\xC3"), "\xC3");       // cut short: kept
  // These two bytes would spell "/", which has a one-byte form.
  EXPECT_FALSE(DecodeUtf8("\xC0\xAF"));         // overlong
  EXPECT_FALSE(DecodeUtf8("\xED\xA0\x80"));     // surrogate
  EXPECT_EQ(DecodeUtf8("\xF0\x9F\x98\x80"), std::optional<char32_t>(0x1F600));
  // Beta shares 0xE1 with the sharp s. The way back gives U+00DF, as the table above shows, so
  // this mapping goes one way only.
  EXPECT_EQ(UnicodeToCp437(U'\u03B2'), std::optional<std::uint8_t>(0xE1));
}

}  // namespace
}  // namespace hauler
