// SPDX-License-Identifier: GPL-2.0-or-later
// Whether a file of a test tree is one of the temporaries HAULER writes
// through, for any call: the names come from StationFiles and
// MessageTempOf themselves, so a new temporary is known here at once.
#pragma once

#include <string>
#include <vector>

#include "profiles/station_files.h"

namespace hauler::testing {

// rel: a path relative to the tree's root, "/" or "\\" between its parts.
inline bool IsTemporary(std::string rel) {
  static const std::vector<std::string> ends = [] {
    const std::string call = "CALL";
    const HomeDirs home{"C:\\K\\", "C:\\R\\", "C:\\H\\"};
    std::vector<std::string> temps = StationFiles(home, call).Temporaries();
    temps.push_back(MessageTempOf(home.remDir + call));
    std::vector<std::string> out;
    for (const std::string& t : temps) {
      const std::string name = t.substr(t.find_last_of('\\') + 1);
      // A station's own temporaries carry its call; AT.KX's is one name.
      out.push_back(name.starts_with(call) ? name.substr(call.size())
                                           : "/" + name);
    }
    return out;
  }();
  for (char& c : rel)
    if (c == '\\') c = '/';
  rel.insert(0, "/");
  for (const std::string& e : ends)
    if (rel.ends_with(e)) return true;
  return false;
}

}  // namespace hauler::testing
