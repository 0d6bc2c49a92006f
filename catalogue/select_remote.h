// SPDX-License-Identifier: GPL-2.0-or-later
// Selection of remote files for download.
#pragma once

#include "profiles/context.h"

namespace hauler {

void SelectRemoteFiles(Context& ctx, bool showAll);

}  // namespace hauler
