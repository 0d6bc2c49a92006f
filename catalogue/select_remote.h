// SPDX-License-Identifier: GPL-2.0-or-later
// Selection of remote files for download.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "profiles/context.h"

namespace hauler {

// What a selection queues: the download records of the chosen entries,
// and the DirList as it is written back, every walked entry marked seen.
struct RemoteSelection {
  std::vector<std::string> records;
  std::vector<std::string> dirList;
};

// The interactive or the pass's selection, queued at once. Returns how many
// downloads it queued.
int SelectRemoteFiles(Context& ctx, bool showAll);

// The unattended pass's selection with AutoSelect set: every new entry of
// the DirList chosen, nothing shown, nothing written; nullopt when the
// station has nothing to select from (no DirList, a GP station). A
// download that already waits in the queue is not chosen again (see
// NotYetQueued), so that a selection repeated after an interrupted run
// queues nothing twice.
std::optional<RemoteSelection> AutoSelection(Context& ctx);

// A selection put in place: the queue made, the records appended to it,
// then the DirList replaced.
void QueueSelection(Context& ctx, const RemoteSelection& selection);

}  // namespace hauler
