// Writers of the do-file <CALL>.KXD and of the scheduler file AT.KX.
#pragma once

#include <string>

#include "profiles/context.h"

namespace hauler {

// Create (truncate) ctx.doFile and write the preamble block.
void WritePreamble(Context& ctx);

// Upload block for ctx.currentUpload (the upload walk's search record).
void WriteUploadBlock(Context& ctx);

// "!!D" + own path + " EFC " + call.
std::string QueuePopLine(const Context& ctx);

// Mode 0: start, 1: add the current station, 2: finish AT.KX.
void UpdateSchedulerFile(Context& ctx, int mode);

}  // namespace hauler
