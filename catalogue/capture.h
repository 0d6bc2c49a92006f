// Capture processing: the save file <CALL>.STP into the DirList.
#pragma once

#include <string_view>

#include "profiles/context.h"

namespace hauler {

void ProcessCapture(Context& ctx, bool sysop, std::string_view haulerDir,
                    std::string_view remDir, std::string_view addressee,
                    std::string_view call, bool interactive);

}  // namespace hauler
