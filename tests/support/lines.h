// Lines of a text file in tests: one part after the other, and the whole
// as the bytes of a file.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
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

}  // namespace hauler::testing
