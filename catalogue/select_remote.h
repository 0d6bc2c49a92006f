// SPDX-License-Identifier: GPL-2.0-or-later
// Selection of remote files for download.
#pragma once

#include "profiles/context.h"

namespace hauler {

// Offers the station's DirList entries (the new ones, or all with showAll)
// and queues a download for each one chosen (or each one, with AutoSelect
// when nothing is shown). Returns how many downloads it queued; under a plan
// it records them instead and returns how many it would queue.
int SelectRemoteFiles(Context& ctx, bool showAll);

}  // namespace hauler
