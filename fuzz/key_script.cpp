// SPDX-License-Identifier: GPL-2.0-or-later
// The key script parser over any text, and the headless console reading
// the tokens it gives until they are used up.
#include <stdexcept>

#include "fuzz_world.h"
#include "ui/headless.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace hauler;
  std::vector<ScriptToken> tokens;
  try {
    tokens =
        ParseKeyScript(std::string(reinterpret_cast<const char*>(data), size));
  } catch (const std::runtime_error&) {  // an unknown token
    return 0;
  }
  Console con(std::make_unique<HeadlessBackend>(std::move(tokens)));
  try {
    for (;;) {
      con.PollMouse();
      if (con.KeyPressed()) con.ReadKey();
    }
  } catch (const InputExhausted&) {
  }
  return 0;
}
