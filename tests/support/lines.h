// SPDX-License-Identifier: GPL-2.0-or-later
// Lines of a text file in tests: one part after the other, the whole as
// the bytes of a file, and a line of texts at given columns.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hauler::testing {

using Lines = std::vector<std::string>;

// The parts one after the other.
inline Lines Cat(std::initializer_list<Lines> parts) {
  Lines out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Every line followed by end: the bytes of a file of these lines.
inline std::string Joined(const Lines& lines, std::string_view end = "\r\n") {
  std::string s;
  for (const auto& l : lines) {
    s += l;
    s += end;
  }
  return s;
}

// The lines of a file's bytes split at CR LF, without their line ends; a
// last line without one counts too.
inline Lines SplitCrLf(std::string_view s) {
  Lines out;
  std::string cur;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') {
      out.push_back(cur);
      cur.clear();
      ++i;
    } else {
      cur += s[i];
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

// A line with each text starting at its 1-based column, blanks between.
inline std::string At(
    std::initializer_list<std::pair<int, std::string>> parts) {
  std::string s;
  for (const auto& [col, text] : parts) {
    const std::size_t from = std::size_t(col - 1);
    if (s.size() < from + text.size()) s.resize(from + text.size(), ' ');
    s.replace(from, text.size(), text);
  }
  return s;
}

}  // namespace hauler::testing
