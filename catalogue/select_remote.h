// Selection of remote files for download.
#pragma once

#include "profiles/context.h"

namespace hauler {

void SelectRemoteFiles(Context& ctx, bool showAll);

}  // namespace hauler
