// SPDX-License-Identifier: GPL-2.0-or-later
// Queue-pop over any call argument and queue: input is the call, a NUL,
// the queue <CALL>.EFC (written as NOCALL.EFC; another call finds it
// only when it names the same file).
#include "core/drivers.h"
#include "fuzz_world.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace hauler;
  const auto parts = fuzz::Parts(data, size, 2);
  fuzz::TestWorld w;
  w.unattended();
  w.proc.args = {"hauler", "EFC", parts[0]};
  w.tree.write("HAULER/NOCALL.EFC", parts[1]);
  QueuePop(w.ctx);
  return 0;
}
