// SPDX-License-Identifier: GPL-2.0-or-later
// Terminal console backend on ncursesw.
#pragma once

#include <memory>

#include "ui/console.h"

namespace hauler {

class Clock;

// Takes the terminal (alternate screen, raw keys, mouse reporting).
// Throws ExitRequest{1, ...} when the terminal is smaller than 80x25.
// delays: false when HAULER_DELAYS=off.
std::unique_ptr<ConsoleBackend> MakeTerminalBackend(Clock& clock, bool delays);

}  // namespace hauler
