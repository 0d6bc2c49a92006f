// SPDX-License-Identifier: GPL-2.0-or-later
// Small text helpers of the benchmarks' generated listings.
#pragma once

#include <cstddef>
#include <string>

#include "util/text.h"

namespace hauler::bench {

// n in decimal, with leading zeros up to width.
inline std::string Num(long n, int width) {
  std::string s = IntToText(n);
  if (static_cast<int>(s.size()) < width)
    s.insert(0, std::size_t(width) - s.size(), '0');
  return s;
}

// line with text from its 1-based column col, blank-padded as needed.
inline std::string Place(std::string line, int col, const std::string& text) {
  std::size_t from = std::size_t(col - 1);
  if (line.size() < from + text.size()) line.resize(from + text.size(), ' ');
  line.replace(from, text.size(), text);
  return line;
}

}  // namespace hauler::bench
