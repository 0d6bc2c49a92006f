// SPDX-License-Identifier: GPL-2.0-or-later
// The queue reader and the queue conversion: input is the queue
// <CALL>.EFC, a NUL, the mailbox message list <CALL>.LST. The first bytes
// pick the program type, sysop rights, the byte limit and the list
// columns; every queue line also goes through the record split alone.
#include "dofile/convert.h"
#include "dofile/efc_queue.h"
#include "fuzz_world.h"
#include "platform/atomic_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace hauler;
  const std::uint8_t type = fuzz::TakeByte(data, size);
  const std::uint8_t limit = fuzz::TakeByte(data, size);
  const std::uint8_t columns = fuzz::TakeByte(data, size);
  const auto parts = fuzz::Parts(data, size, 2);
  for (std::size_t at = 0; at <= parts[0].size();) {
    std::size_t end = parts[0].find('\n', at);
    if (end == std::string::npos) end = parts[0].size();
    (void)SplitQueueRecord(std::string_view(parts[0]).substr(at, end - at));
    at = end + 1;
  }

  fuzz::TestWorld w;
  w.unattended();
  StationProfile& p = w.ctx.profile;
  p.call = "NOCALL";
  p.programType = type % 3 == 0   ? ProgramType::KX
                  : type % 3 == 1 ? ProgramType::GP
                                  : ProgramType::QZBOX;
  p.sysop = type & 4;
  p.maxBytes = (limit & 0x80) ? 0 : std::int32_t(limit) * 100;
  p.numberColumn = columns % 8;
  p.callColumn = 8 + (columns >> 3) % 8;
  p.sizeColumn = 15 + (columns >> 6);
  p.slot[kSlotMycall] = "PA0ME";
  p.slot[kSlotCaptureDir] = "C:\\CAP\\";
  p.catalogs = {"C:", "\\FILES"};
  w.tree.write("SEND/LOG.TXT", std::string(100, 'x'));
  w.tree.write("HAULER/NOCALL.EFC", parts[0]);
  if (!parts[1].empty()) w.tree.write("HAULER/NOCALL.LST", parts[1]);
  if (type & 8) w.tree.write("HAULER/NOCALL.GO!", "");
  w.ctx.doFile.path = "C:\\KX\\NOCALL.KXD";
  w.ctx.doFile.out = AtomicFile(w.fs, w.ctx.doFile.path, "C:\\KX\\NOCALL.KD$");
  ConvertQueue(w.ctx);
  w.ctx.doFile.out.Commit();
  return 0;
}
