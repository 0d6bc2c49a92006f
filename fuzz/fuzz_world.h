// SPDX-License-Identifier: GPL-2.0-or-later
// Shared pieces of the fuzz targets: the input cut into parts, and the
// test world (drive C: on a fresh temporary tree, headless console, fixed
// clock) that the unit tests use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/fixture.h"

namespace hauler::fuzz {

// The input as text, cut at every NUL byte into at most n parts (the last
// part keeps any further NUL bytes). Missing parts are empty.
inline std::vector<std::string> Parts(const std::uint8_t* data,
                                      std::size_t size, std::size_t n) {
  std::string_view s(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> out;
  while (out.size() + 1 < n) {
    const std::size_t cut = s.find('\0');
    if (cut == std::string_view::npos) break;
    out.emplace_back(s.substr(0, cut));
    s.remove_prefix(cut + 1);
  }
  out.emplace_back(s);
  out.resize(n);
  return out;
}

// The first byte as a small choice, and the rest.
inline std::uint8_t TakeByte(const std::uint8_t*& data, std::size_t& size) {
  if (size == 0) return 0;
  --size;
  return *data++;
}

using testing::TestWorld;

}  // namespace hauler::fuzz
