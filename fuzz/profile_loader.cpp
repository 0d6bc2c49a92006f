// SPDX-License-Identifier: GPL-2.0-or-later
// The station profile loader, the profile panel and the operator's check
// over any <CALL>.KXM.
#include "fuzz_world.h"
#include "profiles/config_error.h"
#include "profiles/profile.h"
#include "profiles/station_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace hauler;
  fuzz::TestWorld w;
  w.unattended();
  w.tree.write("HAULER/NOCALL.KXM",
               std::string(reinterpret_cast<const char*>(data), size));
  // The check reads every profile, also one the loader refuses.
  for (const Finding& f : CheckStation(w.ctx, "NOCALL.KXM").findings)
    if (FindingText(f).empty()) __builtin_trap();
  try {
    LoadStationProfile(w.ctx, "C:\\HAULER\\NOCALL.KXM");
    ShowStationProfile(w.ctx);
  } catch (const ExitRequest&) {  // interactive: after the error box
  } catch (const ConfigError&) {  // unattended: a structure or type error
  } catch (const InputExhausted&) {
  }
  return 0;
}
