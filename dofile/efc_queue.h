// The EFC queue <CALL>.EFC: one job a line.
#pragma once

#include <string>
#include <string_view>

#include "platform/dosfs.h"

namespace hauler {

// Append one record to the queue at queuePath, creating the queue when it
// is missing.
void AppendQueueRecord(const DosFs& fs, std::string_view queuePath,
                       std::string_view record);

}  // namespace hauler
