// SPDX-License-Identifier: GPL-2.0-or-later
// The blocks HAULER writes into the scheduler file AT.KX, as tests expect
// them.
#pragma once

#include <string>
#include <vector>

namespace hauler::testing {

// "#", byte 0xFF and a blank: the start of HAULER's comment lines.
inline const std::string kMark = "#\xFF ";

// The comment block and the twelve two-hourly check lines.
inline std::vector<std::string> CheckBlock(
    const std::string& path = "C:\\HAULER\\HAULER.EXE") {
  std::vector<std::string> l = {
      kMark,
      kMark + "HAULER 3.00 instellingen",
      kMark,
      kMark +
          "De volgende 6 regels zorgen er voor dat iedere 2 uur de "
          "directories",
      kMark + "worden gecontroleerd.",
      kMark};
  for (int h = 0; h <= 22; h += 2) {
    std::string hh = (h < 10 ? "0" : "") + std::to_string(h);
    l.push_back(hh + ":55:*!!" + path + " C");
  }
  return l;
}

// One station's block with its forwarding hours ("01", "13", ...).
inline std::vector<std::string> StationBlock(
    const std::string& call, const std::vector<std::string>& hours) {
  std::vector<std::string> l = {
      kMark, kMark + "De Volgende Regels starten de forwarding naar " + call,
      kMark};
  for (const auto& h : hours) l.push_back(h + ":00:" + call + ".KXD");
  return l;
}

inline const std::vector<std::string> kEndBlock = {
    kMark, kMark + "Einde HAULER 3.00 instellingen."};

}  // namespace hauler::testing
