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

// Mode 0: start, 1: add the current station, 2: finish AT.KX.
void UpdateSchedulerFile(Context& ctx, int mode);

}  // namespace hauler
