// SPDX-License-Identifier: GPL-2.0-or-later
// The station profile: the one record of the current station.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "profiles/profile_form.h"

namespace hauler {

// Holds a station twice over: as the numbered text slots, and as typed fields such as flags,
// limits and columns. Nothing in the struct ties the two together, so code that changes a slot
// must also set the matching field. The named views read the slots in place and hold no copy.
enum class ProgramType { KX, GP, QZBOX };

struct StationProfile {
  std::string call;  // from the file name, at most 8
  // One element longer than the number of slots, so that slot n sits at index n with no
  // subtraction.
  std::array<std::string, kSettingsSlots + 1> slot;  // 1..20 (0 unused)
  ProgramType programType = ProgramType::KX;
  bool sysop = false;
  bool reverseOn = false;
  bool autoSelect = false;
  std::string reverseCall;
  std::int16_t catalogDays = 0;
  std::int16_t fwdInterval = 0;
  std::int32_t maxBytes = 0;
  int numberColumn = 1, callColumn = 31, sizeColumn = 0;
  std::vector<std::string> catalogs;  // CatalogCount = catalogs.size()

  // Views of the slots, by the names of the profile display.
  const std::string& programText() const { return slot[kSlotProgram]; }
  // Like the other views, this returns a reference into slot: it shows later changes and must not
  // outlive the profile.
  const std::string& uploadDir() const { return slot[kSlotUploadDir]; }
  const std::string& mycall() const { return slot[kSlotMycall]; }
  const std::string& sysopText() const { return slot[kSlotSysop]; }
  const std::string& downloadDir() const { return slot[kSlotDownloadDir]; }
  const std::string& reverse() const { return slot[kSlotReverse]; }
  const std::string& captureDir() const { return slot[kSlotCaptureDir]; }
  const std::string& preambleLine() const { return slot[kSlotPreambleLine]; }
  const std::string& bbsWaitText() const { return slot[kSlotBbsWaitText]; }
  const std::string& reverseText() const { return slot[kSlotReverseText]; }
  const std::string& sendWaitText() const { return slot[kSlotSendWaitText]; }
  const std::string& titleWaitText() const { return slot[kSlotTitleWaitText]; }
  const std::string& titleText() const { return slot[kSlotTitleText]; }
  const std::string& uploadWaitText() const {
    return slot[kSlotUploadWaitText];
  }
  const std::string& autoSelectText() const { return slot[kSlotAutoSelect]; }
  const std::string& listTemplate() const { return slot[kSlotListTemplate]; }
  // Counted from the list at each call, so it can't fall out of step with catalogs.
  int catalogCount() const { return static_cast<int>(catalogs.size()); }
};

}  // namespace hauler
