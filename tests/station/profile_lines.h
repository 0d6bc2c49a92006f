// SPDX-License-Identifier: GPL-2.0-or-later
// Station profiles for tests: the twenty settings of a type, with
// overrides, written in layout A or B into the test world's HAULER dir.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "support/fixture.h"

namespace hauler::testing {

inline const std::string kSeparator(8, '\xCD');

// Twenty settings lines of a plausible station of the given type.
inline std::vector<std::string> Settings(const std::string& type,
                                         std::map<int, std::string> over = {}) {
  std::vector<std::string> s = {
      type,                  // 1 program
      "C:\\UPLOAD\\PD0ABC",  // 2 UploadDir
      "pa3xyz",              // 3 Mycall
      "NEE",                 // 4 Sysop
      "\\INCOMING\\",        // 5 DownloadDir
      "NEE",                 // 6 Reverse
      "-",                   // 7 reserved
      "0",                   // 8 CatalogDays
      "C:\\KX\\CAPTURE",     // 9 CaptureDir
      "0",                   // 10 FwdInterval
      "NEE",                 // 11 PreambleLine
      "PA3XYZ de QZBOX>",    // 12 BbsWaitText
      "RevWait",             // 13 ReverseText
      "SendWait",            // 14 SendWaitText
      "TitleWait",           // 15 TitleWaitText
      "Bestand ",            // 16 TitleText
      "UpWait",              // 17 UploadWaitText
      "NEE",                 // 18 AutoSelect
      "0",                   // 19 MaxBytes
      "@     %        +",    // 20 ListTemplate
  };
  for (auto& [slot, text] : over) s.at(slot - 1) = text;
  return s;
}

// Layout A: twenty settings, a separator, the catalogue lines.
inline std::vector<std::string> LayoutA(std::vector<std::string> settings,
                                        const std::vector<std::string>& cats) {
  settings.push_back(kSeparator);
  settings.insert(settings.end(), cats.begin(), cats.end());
  return settings;
}

// Layout B: nineteen settings, a separator, the catalogue lines, a closing
// separator (the twentieth setting).
inline std::vector<std::string> LayoutB(std::vector<std::string> settings,
                                        const std::vector<std::string>& cats) {
  settings.resize(19);
  settings.push_back(kSeparator);
  settings.insert(settings.end(), cats.begin(), cats.end());
  settings.push_back(kSeparator);
  return settings;
}

inline void WriteProfile(TestWorld& w, const std::string& fileName,
                         const std::vector<std::string>& lines) {
  w.tree.writeLines("HAULER/" + fileName, lines);
}

}  // namespace hauler::testing
