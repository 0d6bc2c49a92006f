// SPDX-License-Identifier: GPL-2.0-or-later
#include "util/crc32.h"

#include <array>

namespace hauler {

namespace {

// Computes the checksum a byte at a time through a table built at compile time, which Crc32 reads
// and Crc32Text relies on through Crc32.
constexpr std::array<std::uint32_t, 256> MakeTable() {
  std::array<std::uint32_t, 256> t{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[i] = c;
  }
  return t;
}

constexpr std::array<std::uint32_t, 256> kTable = MakeTable();

}  // namespace

std::uint32_t Crc32(std::string_view bytes) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (char ch : bytes)
    c = kTable[(c ^ static_cast<unsigned char>(ch)) & 0xFF] ^ (c >> 8);
  // For empty input the two inversions cancel and the result is 0.
  return c ^ 0xFFFFFFFFu;
}

std::string Crc32Text(std::string_view bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::uint32_t c = Crc32(bytes);
  std::string out(8, '0');
  // Filled from the right, lowest four bits first, so small values keep their leading zeros.
  for (int i = 7; i >= 0; --i, c >>= 4) out[std::size_t(i)] = kHex[c & 0xF];
  return out;
}

}  // namespace hauler
