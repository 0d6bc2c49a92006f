// Capture processing: the save file <CALL>.STP into the DirList.
#pragma once

#include <string>
#include <string_view>

#include "profiles/context.h"

namespace hauler {

// A normalised remote directory as the profile lists it: one trailing and
// one leading backslash removed; empty becomes "\"; "." and ".." entries
// (ending in ".") become empty.
std::string TrimPath(std::string_view path);

// Reads haulerDir + call + ".STP" (when it exists) into the station's
// DirList, shows known and new files in two panes, checks every remote
// directory against the profile, deletes the save file and reports the
// number of new files.
void ProcessCapture(Context& ctx, bool sysop, std::string_view haulerDir,
                    std::string_view remDir, std::string_view addressee,
                    std::string_view call, bool interactive);

}  // namespace hauler
