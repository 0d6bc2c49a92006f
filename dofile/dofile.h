// SPDX-License-Identifier: GPL-2.0-or-later
// Writers of the do-file <CALL>.KXD and of the scheduler file AT.KX.
#pragma once

#include <string>

#include "profiles/context.h"

namespace hauler {

// Open ctx.doFile on its temporary sibling and write the preamble block.
void WritePreamble(Context& ctx);

// Upload block for ctx.currentUpload (the upload walk's search record).
void WriteUploadBlock(Context& ctx);

// The upload walk: every ordinary file of the upload directory, in
// directory order, within the byte limit, gets its upload block and is
// counted. The same walk makes the plan's upload items.
void UploadWalk(Context& ctx);

// "!!D" + own path + " EFC " + call + " " + the record's tag: the CRC-32
// of the record as it stands in the queue, 8 upper-case hexadecimal
// digits. Queue-pop removes the first record with that tag.
std::string QueuePopLine(const Context& ctx, std::string_view record);

// The pass's three steps on AT.KX: start the new file with the operator's
// lines and the check lines, add the current station's forwarding hours,
// finish the file and put it in place.
enum class SchedulerMode { kStart, kAddStation, kFinish };

void UpdateSchedulerFile(Context& ctx, SchedulerMode mode);

}  // namespace hauler
