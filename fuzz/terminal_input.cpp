// SPDX-License-Identifier: GPL-2.0-or-later
// The terminal input decoder over any bytes, fed in the pieces that the
// NUL bytes of the input mark (a sequence may be cut between two reads),
// then flushed: nothing may stay unfinished.
#include <cstdlib>

#include "fuzz_world.h"
#include "ui/term_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace hauler;
  TerminalInput in;
  std::string_view s(reinterpret_cast<const char*>(data), size);
  while (!s.empty()) {
    const std::size_t cut = s.find('\0');
    in.Feed(s.substr(0, cut));
    if (cut == std::string_view::npos) break;
    s.remove_prefix(cut + 1);
  }
  in.Flush();
  if (in.Unfinished()) std::abort();
  for (const MouseEvent& m : in.mouse)
    if (m.col < 0 || m.row < 0) std::abort();
  return 0;
}
