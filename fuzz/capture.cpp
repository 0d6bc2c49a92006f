// SPDX-License-Identifier: GPL-2.0-or-later
// Capture processing over any save file and DirList: input is the save
// file <CALL>.STP, a NUL, the DirList <CALL>.DIR; its first byte picks
// sysop rights (bit 0) and the interactive panes (bit 1).
#include "catalogue/capture.h"

#include "fuzz_world.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace hauler;
  const std::uint8_t flags = fuzz::TakeByte(data, size);
  const auto parts = fuzz::Parts(data, size, 2);
  const bool sysop = flags & 1, interactive = flags & 2;
  fuzz::TestWorld w;
  w.ctx.profile.call = "NOCALL";
  w.ctx.profile.sysop = sysop;
  w.ctx.profile.slot[kSlotMycall] = "MYCALL";
  w.ctx.profile.slot[kSlotReverse] = "NEE";
  w.proc.args = {"hauler", "C"};
  const std::string sep(8, '\xCD');
  w.tree.writeLines("HAULER/NOCALL.KXM",
                    {"KX", "C:\\UP\\", sep, "\\", "FILES", sep});
  w.tree.write("HAULER/NOCALL.STP", parts[0]);
  if (!parts[1].empty()) w.tree.write("HAULER/NOCALL.DIR", parts[1]);
  if (interactive)
    w.interactive();
  else
    w.unattended();
  try {
    ProcessCapture(w.ctx);
  } catch (const InputExhausted&) {
  }
  return 0;
}
