// SPDX-License-Identifier: GPL-2.0-or-later
// Start-up, run modes and home directories.
#pragma once

#include <string>

#include "profiles/context.h"

namespace hauler {

// First argument cut to 8, upper-cased; "X" without arguments.
std::string ModeArgumentOf(const Process& proc);

// True for the check and queue-pop modes (first character C, or "EFC").
bool IsUnattendedMode(const std::string& modeArgument);

// Sets modeArgument and runMode.
void ChooseRunMode(Context& ctx);

void DrawLogo(Context& ctx);
void ReadHomeDirs(Context& ctx);

// The whole run after the layers are up: mode choice, home directories,
// the driver. Ends by throwing ExitRequest (or IoError).
[[noreturn]] void RunHauler(Context& ctx);

}  // namespace hauler
