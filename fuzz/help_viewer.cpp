// SPDX-License-Identifier: GPL-2.0-or-later
// The help viewer over any help file: the first two bytes pick the menu
// level and the item, the rest is HAULER.HLP (whole records or not).
#include "fuzz_world.h"
#include "ui/menu.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace hauler;
  const int level = fuzz::TakeByte(data, size) % 8;
  const int item = fuzz::TakeByte(data, size) % 16;
  fuzz::TestWorld w;
  w.tree.write("HAULER/HAULER.HLP",
               std::string(reinterpret_cast<const char*>(data), size));
  w.con.helpFile = w.tree.host("HAULER/hauler.hlp");
  try {
    ShowHelp(w.con, level, item);
  } catch (const IoError&) {  // not a whole number of records
  }
  return 0;
}
