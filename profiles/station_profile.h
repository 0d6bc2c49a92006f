// The station profile: the one record of the current station.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace hauler {

enum class ProgramType { KX, GP, QZBOX };

struct StationProfile {
  std::string call;                  // from the file name, at most 8
  std::array<std::string, 21> slot;  // settings slots 1..20 (0 unused)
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
  const std::string& programText() const { return slot[1]; }
  const std::string& uploadDir() const { return slot[2]; }
  const std::string& mycall() const { return slot[3]; }
  const std::string& sysopText() const { return slot[4]; }
  const std::string& downloadDir() const { return slot[5]; }
  const std::string& reverse() const { return slot[6]; }
  const std::string& captureDir() const { return slot[9]; }
  const std::string& preambleLine() const { return slot[11]; }
  const std::string& bbsWaitText() const { return slot[12]; }
  const std::string& reverseText() const { return slot[13]; }
  const std::string& sendWaitText() const { return slot[14]; }
  const std::string& titleWaitText() const { return slot[15]; }
  const std::string& titleText() const { return slot[16]; }
  const std::string& uploadWaitText() const { return slot[17]; }
  const std::string& autoSelectText() const { return slot[18]; }
  const std::string& listTemplate() const { return slot[20]; }
  int catalogCount() const { return static_cast<int>(catalogs.size()); }
};

}  // namespace hauler
