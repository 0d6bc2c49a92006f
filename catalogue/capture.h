// SPDX-License-Identifier: GPL-2.0-or-later
// Capture processing: the save file <CALL>.STP into the DirList.
#pragma once

#include <string>
#include <string_view>

#include "profiles/context.h"
#include "ui/screen.h"

namespace hauler {

// A normalised remote directory as the profile lists it: one trailing and
// one leading backslash removed; empty becomes "\"; "." and ".." entries
// (ending in ".") become empty.
std::string TrimPath(std::string_view path);

// The two panes of capture processing: the new files, and the save file's
// lines as they are read.
inline constexpr Rect kNewFilesFrame{3, 4, 28, 22};
inline constexpr Rect kSaveFileFrame{30, 4, 74, 22};

// Reads HAULERDIR + call + ".STP" (when it exists) into the station's
// DirList, shows known and new files in two panes, checks every remote
// directory against the profile, reports the number of new files to the
// station's message addressee and deletes the save file. Works on the
// loaded profile (its call and sysop flag) and the run's home directories.
void ProcessCapture(Context& ctx);

}  // namespace hauler
