// SPDX-License-Identifier: GPL-2.0-or-later
// The text-line reader and the number reader. The first byte picks the
// line limit; the rest is a DOS text file. Every line read must keep to
// the limit and hold no line end or Ctrl-Z, and the splitters of bytes
// in memory (whole, and in pieces of 1 to 8 bytes) must give the same
// lines; every line also goes through the number reader in each of its
// forms, which must agree.
#include <cstdlib>
#include <string_view>
#include <vector>

#include "catalogue/dirlist.h"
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
  const std::vector<std::string> lines =
      w->fs.ReadLines("C:\\KX\\TEXT.TXT", limit);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> whole, pieces;
  ForEachTextLine(text, limit,
                  [&](std::string_view l) { whole.emplace_back(l); });
  TextLineSplitter splitter(limit);
  auto take = [&](std::string_view l) { pieces.emplace_back(l); };
  for (std::size_t at = 0, n = 1; at < size; at += n, n = n % 8 + 1)
    splitter.Feed(text.substr(at, n), take);
  splitter.Finish(take);
  if (whole != lines || pieces != lines) std::abort();
  for (const std::string& line : lines) {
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
