// SPDX-License-Identifier: GPL-2.0-or-later
#include "util/crc32.h"

#include <gtest/gtest.h>

namespace hauler {
namespace {

// Known values of zlib's crc32(): the check value of the standard, the
// empty text, and bytes above 127 (queue records are CP437).
TEST(Crc32, MatchesZlib) {
  EXPECT_EQ(Crc32(""), 0u);
  EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
  EXPECT_EQ(Crc32Text("123456789"), "CBF43926");
  EXPECT_EQ(Crc32Text("The quick brown fox jumps over the lazy dog"),
            "414FA339");
  EXPECT_EQ(Crc32Text(std::string("\xCD\xFF\x00\x80", 4)), "F6435E0A");
  EXPECT_EQ(Crc32Text("a"), "E8B7BE43");
}

}  // namespace
}  // namespace hauler
