// SPDX-License-Identifier: GPL-2.0-or-later
// Queue and list conversion, catalogue request and closing block.
#pragma once

#include "profiles/context.h"

namespace hauler {

// The last step of a station's turn: QZBOX list conversion, the queue
// blocks, the catalogue request block and the closing block.
void ConvertQueue(Context& ctx);

}  // namespace hauler
