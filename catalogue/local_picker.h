// SPDX-License-Identifier: GPL-2.0-or-later
// The local file selector.
#pragma once

#include <string>
#include <string_view>

#include "profiles/context.h"

namespace hauler {

// Full path of the chosen file, empty on Esc. It starts in the current
// directory; when that lies on no mapped drive (a host directory the
// terminal cannot see), in `startDir` (the station's upload directory) when
// that is a directory on a mapped drive, else at the root of drive C:.
// Only where neither is mapped does it list the host directory, and the
// path it then returns is a host path.
std::string PickLocalFile(Context& ctx, std::string_view startDir = {});

}  // namespace hauler
