// SPDX-License-Identifier: GPL-2.0-or-later
// The local file selector.
#pragma once

#include <string>

#include "profiles/context.h"

namespace hauler {

// Full DOS path of the chosen file, empty on Esc.
std::string PickLocalFile(Context& ctx);

}  // namespace hauler
