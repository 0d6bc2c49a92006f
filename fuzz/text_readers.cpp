// SPDX-License-Identifier: GPL-2.0-or-later
// The text-line reader and the number reader. The first byte picks the
// line limit; the rest is a DOS text file. Every line read must keep to
// the limit and hold no line end or Ctrl-Z; every line also goes through
// the number reader in each of its forms, which must agree.
#include <cstdlib>

#include "fuzz_world.h"
#include "util/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace hauler;
  const std::size_t limit = 1 + fuzz::TakeByte(data, size);
  static fuzz::TestWorld world;  // one tree for the whole run
  fuzz::TestWorld* w = &world;
  w->tree.write("KX/TEXT.TXT",
                std::string(reinterpret_cast<const char*>(data), size));
  for (const std::string& line : w->fs.ReadLines("C:\\KX\\TEXT.TXT", limit)) {
    if (line.size() > limit) std::abort();
    if (line.find_first_of("\r\n\x1A") != std::string::npos) std::abort();
    const std::int32_t n = TextToNumber(line);
    const std::int16_t n16 = TextToNumber16(line);
    if (n >= -32768 && n <= 32767 ? n16 != n : n16 != 0) std::abort();
    // Every narrower form reads a subset of what the full form reads, to
    // the same value.
    const auto full = ReadNumber(line);
    if (full.value_or(0) != n) std::abort();
    for (const NumberForm& form : {kDecimal, kDecimal16, kDigits}) {
      const auto v = ReadNumber(line, form);
      if (v && v != full) std::abort();
    }
    (void)IsValidDosName(line);
    (void)IsValidDosPath(line);
    (void)NormaliseDir(line);
    (void)ListingLine(line, n);
  }
  return 0;
}
