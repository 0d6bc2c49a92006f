// SPDX-License-Identifier: GPL-2.0-or-later
// The selection of remote files over any DirList: input is the DirList
// <CALL>.DIR, a NUL, the answers (S and V select and pass by, any other
// byte is Esc). The first byte picks showing the seen entries too.
#include "catalogue/select_remote.h"

#include "fuzz_world.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace hauler;
  const bool showAll = fuzz::TakeByte(data, size) & 1;
  const auto parts = fuzz::Parts(data, size, 2);
  std::string keys;
  for (char c : parts[1].substr(0, 64))
    keys += (c == 'S' || c == 's' || c == 'V' || c == 'v')
                ? std::string("\"") + c + "\n"
                : std::string("Esc\n");
  fuzz::TestWorld w(keys);
  w.interactive();
  w.ctx.profile.call = "NOCALL";
  w.ctx.profile.programType = ProgramType::KX;
  w.tree.write("HAULER/NOCALL.DIR", parts[0]);
  try {
    SelectRemoteFiles(w.ctx, showAll);
  } catch (const InputExhausted&) {
  }
  return 0;
}
